// Choosing the palette of the current frame from the palette picture (hardware type 1).
#pragma once

#include "platform/ui/ui.h"

// The strip of a palette number on the palette picture.
UiRect Palette_Strip(int palette);
// Frames the strip of the palette in effect on the Palette panel (on screen only: the picture's
// pixels stay as read); numbers without a strip change nothing.
void Show_Palette_Mark(int palette);
constexpr int PALETTE_MARK_COLOUR = 0xFFD000;
// The next Show_Palette_Mark draws its frame whatever it showed before: for panels made anew.
void Palette_Mark_Forget();

// Palette number under a point of the palette picture, relative to its panel's client area.
int Palette_At(int x, int y);

int Palette_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Palette_Select_Color(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
