// The History panel: the edit history's entries, newest first, with a marker at the state shown; a
// click goes to an entry. Edit > History…, Step back and Step forward.
#pragma once

#include <string>

int Hist_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
// The list's click: eventData1 is the row, 0 the newest entry.
int History_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// MENU_HISTORY, MENU_STEP_BACK, MENU_STEP_FORWARD.
void History_Menu(int menuItem);
// Brings the panel up to date with the history (an entry more, the marker moved, old entries gone),
// row by row while it is shown; a hidden panel is filled when it is next shown.
void History_Panel_Follow();
// The row texts: "▶ Fill in frame 4\t4\t14:22:05" for the entry at the marker, without the ▶ (two
// spaces) for the others; and the line that says how far back the list reaches.
std::string History_Row_Text(const std::string& name, int frame, long long timeMs, bool marked);
std::string History_Reach_Text(int entries, long long dropped, long long oldestTimeMs);
