// The editing, set, macro, mode and program buttons, and the menu bar.
#pragma once

int Command(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void Menu_Select(int menuBar, int menuItem, void* callbackData, int panel);
