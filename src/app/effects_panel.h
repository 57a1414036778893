// Frame > Effects…: the Effects panel (made when first opened) with its preview, Frame > Reverse
// frames and Ping-pong, and Text > Font…, the font the text buttons write in.
#pragma once

#include <string>

int Effe_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Effects_Control(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The Effects panel's handle, loading it first if needed; negative when it cannot be loaded.
int Effects_Panel();
// Discards the panel if it was made (shutdown).
void Effects_Discard();
// The menu items of this file; false for any other.
bool Effects_Menu(int menuItem);

// Text > Font…: the built-in font, the bitmap fonts found in the font folders, or a file; the
// choice is remembered. Puts the remembered font in place at start-up (the built-in one when it
// cannot be read any more, with a line in the Log).
void Choose_Text_Font();
void Restore_Text_Font();
// The label of the font text is written in: "Built-in font", or the font's family, size and file.
std::string Text_Font_Label();
