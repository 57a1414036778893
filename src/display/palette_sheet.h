// The LED image sheets: one bitmap per palette number with every pen colour at every brightness level.
#pragma once

constexpr int PALETTE_COUNT = 64;
constexpr int LEVEL_COUNT = 4;

extern int iPaletteFade[PALETTE_COUNT]; // bitmap handle of the sheet of each palette number

// A 0xRRGGBB colour at brightness level 0..3 (factor 1 - 0.2 x level, truncated per channel).
int Scale_Color(int colour, int level);
// Pixel of the palette picture that holds pen colour c (1..7) of palette p.
int Palette_Sample_X(int p, int c);
int Palette_Sample_Y(int p);

void Make_Palette();
