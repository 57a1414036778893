// The LED image sheets, made from the colours read from the palette picture at start-up; every
// redraw copies from them. A sheet is drawn the first time it is needed.
#include "display/palette_sheet.h"

#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

Sheet_Table iPaletteFade;

namespace {

// One LED image: twelve horizontal lines, both end points included, inside a 16 x 16 cell.
struct LedLine {
    int x0, x1, y;
};
constexpr LedLine LED_DISC[12] = {
    {5, 10, 2}, {4, 11, 3}, {3, 12, 4}, {2, 13, 5},  {2, 13, 6},  {2, 13, 7},
    {2, 13, 8}, {2, 13, 9}, {2, 13, 10}, {3, 12, 11}, {4, 11, 12}, {5, 10, 13},
};

// Pen colours 0..7 of every palette as the picture gave them at start-up; pen colour 0 is black.
int g_colours[PALETTE_COUNT][8];

// Draws the sheet of palette p on the drawing surface and takes it as a new bitmap.
int Draw_Sheet(int p) {
    CanvasStartBatchDraw(iPanelMain, MAIN_PALETTE_VIEW);
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        for (int c = 0; c < 8; ++c) {
            SetCtrlAttribute(iPanelMain, MAIN_PALETTE_VIEW, ATTR_PEN_COLOR, Scale_Color(g_colours[p][c], level));
            for (const LedLine& line : LED_DISC)
                CanvasDrawLine(iPanelMain, MAIN_PALETTE_VIEW, MakePoint(16 * c + line.x0, 16 * level + line.y),
                               MakePoint(16 * c + line.x1, 16 * level + line.y));
        }
    }
    CanvasEndBatchDraw(iPanelMain, MAIN_PALETTE_VIEW);
    int bitmap = 0;
    GetCtrlBitmap(iPanelMain, MAIN_PALETTE_VIEW, 0, &bitmap);
    return bitmap;
}

} // namespace

int Sheet_Table::operator[](int p) {
    if (p < 0 || p >= PALETTE_COUNT) return 0;
    if (handles_[p] <= 0) handles_[p] = Draw_Sheet(p);
    return handles_[p];
}

bool Sheet_Table::Made(int p) const { return p >= 0 && p < PALETTE_COUNT && handles_[p] > 0; }

void Sheet_Table::Forget() {
    for (int& h : handles_) h = 0;
}

int Scale_Color(int colour, int level) {
    // Computed in double precision and truncated: at level 3 the factor lies just below 0.4.
    const double factor = 1.0 - 0.2 * level;
    int r = static_cast<int>(((colour >> 16) & 0xFF) * factor);
    int g = static_cast<int>(((colour >> 8) & 0xFF) * factor);
    int b = static_cast<int>((colour & 0xFF) * factor);
    return (r << 16) | (g << 8) | b;
}

int Palette_Sample_X(int p, int c) { return 128 * (p / 32) + 64 + 8 * c; }
int Palette_Sample_Y(int p) { return 16 * (p % 32) + 8; }

int Pen_Colour(int p, int c) {
    return (p >= 0 && p < PALETTE_COUNT && c >= 0 && c < 8) ? g_colours[p][c] : 0x000000;
}

void Make_Palette() {
    for (int p = 0; p < PALETTE_COUNT; ++p) {
        g_colours[p][0] = 0x000000;
        for (int c = 1; c < 8; ++c) {
            // Black unless the read succeeds, so a failed read gives a black LED.
            int colour = 0x000000;
            CanvasGetPixel(iPanelPalette, PALETTE_PICTURE, MakePoint(Palette_Sample_X(p, c), Palette_Sample_Y(p)),
                           &colour);
            g_colours[p][c] = colour;
        }
    }
    iPaletteFade.Forget();
    iPaletteFade[0];
}
