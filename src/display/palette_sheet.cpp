// The LED image sheets, built once at start-up from the palette picture; every redraw copies from them.
#include "display/palette_sheet.h"

#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

int iPaletteFade[PALETTE_COUNT];

namespace {

// One LED image: twelve horizontal lines, both end points included, inside a 16 x 16 cell.
struct LedLine {
    int x0, x1, y;
};
constexpr LedLine LED_DISC[12] = {
    {5, 10, 2}, {4, 11, 3}, {3, 12, 4}, {2, 13, 5},  {2, 13, 6},  {2, 13, 7},
    {2, 13, 8}, {2, 13, 9}, {2, 13, 10}, {3, 12, 11}, {4, 11, 12}, {5, 10, 13},
};

} // namespace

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

void Make_Palette() {
    for (int k = 0; k < 2; ++k) {
        for (int s = 0; s < 32; ++s) {
            const int p = 32 * k + s;
            CanvasStartBatchDraw(iPanelMain, MAIN_PALETTE_VIEW);
            for (int level = 0; level < LEVEL_COUNT; ++level) {
                for (int c = 0; c < 8; ++c) {
                    int colour = 0x000000;
                    if (c > 0)
                        CanvasGetPixel(iPanelPalette, PALETTE_PICTURE,
                                       MakePoint(Palette_Sample_X(p, c), Palette_Sample_Y(p)), &colour);
                    SetCtrlAttribute(iPanelMain, MAIN_PALETTE_VIEW, ATTR_PEN_COLOR, Scale_Color(colour, level));
                    for (const LedLine& line : LED_DISC)
                        CanvasDrawLine(iPanelMain, MAIN_PALETTE_VIEW, MakePoint(16 * c + line.x0, 16 * level + line.y),
                                       MakePoint(16 * c + line.x1, 16 * level + line.y));
                }
            }
            CanvasEndBatchDraw(iPanelMain, MAIN_PALETTE_VIEW);
            GetCtrlBitmap(iPanelMain, MAIN_PALETTE_VIEW, 0, &iPaletteFade[p]);
        }
    }
}
