// The LED image sheets: one bitmap per palette number with every pen colour at every brightness level.
#pragma once

constexpr int PALETTE_COUNT = 64;
constexpr int LEVEL_COUNT = 4;

// The sheet of each palette number, made from the colours that Make_Palette read the first time
// it is asked for: start-up makes only sheet 0, and the renderer asks for the sheet of the palette
// in effect. Every sheet shows exactly what it would have shown had all been made at start-up,
// because each is drawn alone from its own colours over the same never-cleared surface.
class Sheet_Table {
  public:
    // Bitmap handle of the sheet of palette p (0..63), made now if needed; 0 for other numbers.
    int operator[](int p);
    // Whether the sheet of palette p has been made since the last Make_Palette.
    bool Made(int p) const;
    // Forgets every sheet (the bitmaps stay until exit, as all bitmaps do).
    void Forget();

  private:
    int handles_[PALETTE_COUNT] = {};
};
extern Sheet_Table iPaletteFade;

// A 0xRRGGBB colour at brightness level 0..3 (factor 1 - 0.2 x level, truncated per channel).
int Scale_Color(int colour, int level);
// Pixel of the palette picture that holds pen colour c (1..7) of palette p.
int Palette_Sample_X(int p, int c);
int Palette_Sample_Y(int p);

// Colour (0xRRGGBB) of pen colour c (0..7) of palette p (0..63) at full brightness, as Make_Palette
// read it for the sheets: pen colour 0 is black, and so is anything out of range. No sheet is made
// for it.
int Pen_Colour(int p, int c);

// Reads the colours of every palette from the palette picture (the only time it is read), forgets
// the sheets made before and makes the sheet of palette 0.
void Make_Palette();
