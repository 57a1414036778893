// The one redraw of the editor, and the pen colour choice from the swatches.
#pragma once

// Palette number whose sheet shows the current frame; numbers without a sheet show palette 0.
int Sheet_Index(int paletteNumber);

void Show_Display(int level);
int Select_Color(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
