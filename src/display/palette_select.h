// Choosing the palette of the current frame from the palette picture (hardware type 1).
#pragma once

// Palette number under a point of the palette picture, relative to its panel's client area.
int Palette_At(int x, int y);

int Palette_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Palette_Select_Color(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
