// The one redraw of the editor, and the pen colour choice from the swatches.
#pragma once

#include "display/play_step.h"

// Palette number whose sheet shows the current frame; numbers without a sheet show palette 0.
int Sheet_Index(int paletteNumber);

// The playback globals as a state for the pure playback step, and back.
Play_State Play_State_Now();
void Play_State_Store(const Play_State& state);
Play_Source Play_Source_Now();

// Forgets what every cached part of the redraw (swatches, pen colour LED, pen highlight, frame
// strip) shows, so that the next redraw draws them whole: for panels loaded anew.
void Display_Forget();
// Redraws the current frame at brightness level 0..3: Play_Show on the globals, then Display_Shown.
void Show_Display(int level);
// Draws modules first..last as an empty frame at full brightness, whatever the module count, as a
// redraw of a cleared frame 0 would have drawn them.
void Show_Empty_Modules(int first, int last);
// The screen side of a redraw that Play_Show has worked out: frame label and slider, palette in
// effect, swatches, pen colour LED and, unless a fade-in was armed, the fields and the modules.
void Display_Shown(const Play_Shown& shown);
int Select_Color(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
