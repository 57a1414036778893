// The redraw of the current frame, its fields, the swatches and the pen colour LED, and the pen
// colour choice. Every LED on screen is a 12 x 12 copy from the sheet of the palette in effect.
#include "display/renderer.h"

#include "display/frame_view.h"
#include "display/palette_select.h"
#include "display/palette_sheet.h"
#include "display/play_step.h"
#include "document/selection.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"
#include "wiring/shell_state.h"

#include <algorithm>

namespace {

constexpr int CELL = 16;      // one LED cell on a module canvas and on the sheet
constexpr int LED_OFFSET = 2; // the LED image inside its cell
constexpr int LED_SIZE = 12;
constexpr int SWATCH_OFFSET = 3;

// The sheet and pen colour that the swatches and the pen colour LED show now. A sheet handle is
// never reused, so a sheet made anew (a new start-up, new panels) never matches an old one.
int g_swatchSheet = 0;
int g_swatchPen = -1;

} // namespace

int Sheet_Index(int paletteNumber) {
    // A palette number without a sheet (a byte from a file or an entry field) shows the default palette.
    return (paletteNumber >= 0 && paletteNumber < PALETTE_COUNT) ? paletteNumber : 0;
}

Play_State Play_State_Now() {
    Play_State s;
    s.frame = iFrame;
    s.holdTime = iHoldTime;
    s.fadeIn = iFadeIn;
    s.fadeOut = iFadeOut;
    s.fadeInAnim = ucFadeInAnim;
    s.fadeOutAnim = ucFadeOutAnim;
    s.playing = ucPlayFlag;
    return s;
}

void Play_State_Store(const Play_State& s) {
    iFrame = s.frame;
    iHoldTime = s.holdTime;
    iFadeIn = s.fadeIn;
    iFadeOut = s.fadeOut;
    ucFadeInAnim = s.fadeInAnim;
    ucFadeOutAnim = s.fadeOutAnim;
    ucPlayFlag = s.playing;
}

Play_Source Play_Source_Now() {
    Play_Source source;
    source.transition = ucTransition;
    source.palette = ucPalette;
    source.maxFrames = iMaxFrames;
    source.hardwareType = iHardwareTyp;
    return source;
}

void Display_Forget() {
    g_swatchSheet = 0;
    g_swatchPen = -1;
    Frame_View_Forget();
    Palette_Mark_Forget();
}

void Show_Display(int level) {
    Play_State state = Play_State_Now();
    const Play_Shown shown = Play_Show(state, Play_Source_Now(), level);
    Play_State_Store(state);
    Display_Shown(shown);
    Tell_Frame_Drawn();
}

void Display_Shown(const Play_Shown& shown) {
    static char label[32];

    // 1. Frame controls, of the frame current when the redraw began.
    Fmt(label, "FRAME: %d", shown.labelFrame);
    SetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_LABEL_TEXT, label);
    SetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_VALUE, shown.labelFrame);

    // 2. Palette in effect.
    iPaletteNum = shown.palette;
    Show_Palette_Mark(iPaletteNum);
    const int sheet = iPaletteFade[Sheet_Index(iPaletteNum)];

    // 3. Swatches, level 0 cells, and 4. the pen colour LED, which follows the swatch of the current
    // pen colour. Both only change with the sheet or the pen, so they are copied only then.
    if (sheet != g_swatchSheet) {
        for (int i = 0; i < 8; ++i)
            CanvasDrawBitmap(iPanelMain, iColor[i], sheet, MakeRect(0, CELL * i, CELL, CELL),
                             MakeRect(SWATCH_OFFSET, SWATCH_OFFSET, CELL, CELL));
    }
    if (sheet != g_swatchSheet || (ucPenColor & 7) != g_swatchPen)
        Select_Color(0, iColor[ucPenColor & 7], EV_LEFT_CLICK, nullptr, 0, 0);
    g_swatchSheet = sheet;
    g_swatchPen = ucPenColor & 7;

    // 5-6. The transition byte and the fade arming were done by Play_Show; a fade-in leaves
    // drawing to the timer's first fade step.
    if (!shown.drawn) return Show_Frame_View(shown);

    // 7. Fields of the frame now current.
    SetCtrlAttribute(iPanelMain, MAIN_FADE, ATTR_VALUE, shown.fade);
    SetCtrlAttribute(iPanelMain, MAIN_HOLD, ATTR_VALUE, shown.hold);

    // 8-10. The modules, each canvas updated on screen once: every LED the copy of its colour's
    // image at the level, of which only those that differ from what the canvas shows are written.
    const unsigned char* frame = ucWorkspace + shown.frame * FRAME_BYTES;
    const int levelY = CELL * (shown.level & 3) + LED_OFFSET;
    for (int m = 0; m <= iModuleCount && m < 8; ++m) {
        UiPoint leds[8 * 8]; // row r, column j at [r * 8 + j]
        for (int r = 0; r < 8; ++r)
            for (int j = 0; j < 8; ++j)
                leds[r * 8 + j] = UiPoint{CELL * Frame_Get_Pixel(frame, 8 * m + j, r) + LED_OFFSET, levelY};
        CanvasDrawTiles(iPanelMain, iModule[m], sheet, UiPoint{LED_OFFSET, LED_OFFSET}, CELL, CELL, LED_SIZE, LED_SIZE,
                        8, 8, leds);
    }
    if (shown.frame == iFrame) Selection_Show();
    Show_Frame_View(shown);
}

void Show_Empty_Modules(int first, int last) {
    // Pen colour 0 is the same black disc on every sheet and level, so sheet 0 serves any palette.
    const int sheet = iPaletteFade[0];
    for (int m = std::max(first, 0); m <= last && m < 8; ++m) {
        CanvasStartBatchDraw(iPanelMain, iModule[m]);
        for (int j = 0; j < 8; ++j)
            for (int r = 0; r < 8; ++r)
                CanvasDrawBitmap(iPanelMain, iModule[m], sheet, MakeRect(LED_OFFSET, LED_OFFSET, LED_SIZE, LED_SIZE),
                                 MakeRect(CELL * r + LED_OFFSET, CELL * j + LED_OFFSET, LED_SIZE, LED_SIZE));
        CanvasEndBatchDraw(iPanelMain, iModule[m]);
    }
}

int Select_Color(int, int control, int event, void*, int, int) {
    if (event != EV_LEFT_CLICK) return 0;
    if (control >= MAIN_COLOR_7 && control <= MAIN_COLOR_0) {
        int colour = 0;
        CanvasGetPixel(iPanelMain, control, MakePoint(8, 8), &colour);
        SetCtrlAttribute(iPanelMain, MAIN_PEN_COLOR, ATTR_ON_COLOR, colour);
        ucPenColor = static_cast<unsigned char>(MAIN_COLOR_0 - control);
        g_swatchPen = ucPenColor;
        Show_Pen_Swatch();
    } else if (control == MAIN_PEN_COLOR) {
        SetCtrlVal(iPanelMain, MAIN_PEN_COLOR, 1);
        DisplayPanel(iPanelEdit);
    }
    return 0;
}
