// The redraw of the current frame, its fields, the swatches and the pen colour LED, and the pen
// colour choice. Every LED on screen is a 12 x 12 copy from the sheet of the palette in effect.
#include "display/renderer.h"

#include "display/palette_sheet.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

namespace {

constexpr int CELL = 16;      // one LED cell on a module canvas and on the sheet
constexpr int LED_OFFSET = 2; // the LED image inside its cell
constexpr int LED_SIZE = 12;
constexpr int SWATCH_OFFSET = 3;

} // namespace

int Sheet_Index(int paletteNumber) {
    // A palette number without a sheet (a byte from a file or an entry field) shows the default palette.
    return (paletteNumber >= 0 && paletteNumber < PALETTE_COUNT) ? paletteNumber : 0;
}

void Show_Display(int level) {
    static char label[32];

    // 1. Frame controls.
    Fmt(label, "FRAME: %d", iFrame);
    SetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_LABEL_TEXT, label);
    SetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_VALUE, iFrame);

    // 2. Palette in effect.
    iPaletteNum = ucPalette[iFrame];
    if (iHardwareTyp == 0) iPaletteNum = 0;
    const int sheet = iPaletteFade[Sheet_Index(iPaletteNum)];

    // 3. Swatches, level 0 cells.
    for (int i = 0; i < 8; ++i)
        CanvasDrawBitmap(iPanelMain, iColor[i], sheet, MakeRect(0, CELL * i, CELL, CELL),
                         MakeRect(SWATCH_OFFSET, SWATCH_OFFSET, CELL, CELL));

    // 4. Pen colour LED follows the swatch of the current pen colour.
    Select_Color(0, iColor[ucPenColor & 7], EV_LEFT_CLICK, nullptr, 0, 0);

    // 5. Transition byte; during playback the end marker sends playback back to frame 0.
    int hold = ucTransition[iFrame] & HOLD_MASK;
    if (hold == END_MARKER && ucPlayFlag) {
        iFrame = 0;
        hold = ucTransition[0] & HOLD_MASK;
    }
    iHoldTime = hold * 3;
    const int fade = ucTransition[iFrame] >> FADE_SHIFT;

    // 6. Fade arming; a fade-in leaves drawing to the timer's first fade step.
    if (!ucFadeInAnim && !ucFadeOutAnim && ucPlayFlag) {
        switch (fade) {
        case 0:
            iFadeIn = 0;
            iFadeOut = 0;
            break;
        case 1:
            iFadeIn = 16;
            iFadeOut = 0;
            ucFadeInAnim = 1;
            return;
        case 2:
            iFadeIn = 0;
            iFadeOut = 16;
            ucFadeOutAnim = 1;
            break;
        default:
            iFadeIn = 16;
            iFadeOut = 16;
            ucFadeInAnim = 1;
            ucFadeOutAnim = 1;
            return;
        }
    }

    // 7. Fields of the current frame.
    SetCtrlAttribute(iPanelMain, MAIN_FADE, ATTR_VALUE, fade);
    SetCtrlAttribute(iPanelMain, MAIN_HOLD, ATTR_VALUE, hold);

    // 8-10. The modules, each canvas updated on screen once.
    for (int m = 0; m < 8; ++m) CanvasStartBatchDraw(iPanelMain, iModule[m]);
    const int levelY = CELL * (level & 3) + LED_OFFSET;
    for (int m = 0; m <= iModuleCount && m < 8; ++m) {
        for (int j = 0; j < 8; ++j) {
            unsigned char column[8];
            for (int r = 0; r < 8; ++r) column[r] = Get_Pixel(8 * m + j, r);
            for (int r = 0; r < 8; ++r)
                CanvasDrawBitmap(iPanelMain, iModule[m], sheet,
                                 MakeRect(levelY, CELL * column[r] + LED_OFFSET, LED_SIZE, LED_SIZE),
                                 MakeRect(CELL * r + LED_OFFSET, CELL * j + LED_OFFSET, LED_SIZE, LED_SIZE));
        }
    }
    for (int m = 0; m < 8; ++m) CanvasEndBatchDraw(iPanelMain, iModule[m]);
}

int Select_Color(int, int control, int event, void*, int, int) {
    if (event != EV_LEFT_CLICK) return 0;
    if (control >= MAIN_COLOR_7 && control <= MAIN_COLOR_0) {
        int colour = 0;
        CanvasGetPixel(iPanelMain, control, MakePoint(8, 8), &colour);
        SetCtrlAttribute(iPanelMain, MAIN_PEN_COLOR, ATTR_ON_COLOR, colour);
        ucPenColor = static_cast<unsigned char>(MAIN_COLOR_0 - control);
    } else if (control == MAIN_PEN_COLOR) {
        SetCtrlVal(iPanelMain, MAIN_PEN_COLOR, 1);
        DisplayPanel(iPanelEdit);
    }
    return 0;
}
