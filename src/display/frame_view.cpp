// The onion skin, the current frame's facts, the pen swatch highlight and the frame strip.
#include "display/frame_view.h"

#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>

unsigned char ucOnionSkin = 0;

namespace {

constexpr int CELL = 16; // one LED cell on a module canvas and on a sheet
constexpr int LED_OFFSET = 2;
constexpr int LED_SIZE = 12;
constexpr int DARKEST = LEVEL_COUNT - 1;

constexpr int SWATCH_SIZE = 22;
constexpr int SWATCH_BACKGROUND = 0x2b2b2b;
constexpr int SWATCH_HIGHLIGHT = 0xffd200;

// Frame strip geometry.
constexpr int STRIP_WIDTH = 584; // MAIN_FRAME_STRIP's width: under the slider, beside it the memory meter
constexpr int STRIP_HEIGHT = 48;
constexpr int STRIP_GAP = 8;
constexpr int STRIP_TOP = 7; // thumbnails' top row, below the fade marks and the current frame's frame
constexpr int STRIP_BACKGROUND = 0x202020;
constexpr int STRIP_CURRENT = 0xffd200;
constexpr int STRIP_END_MARK = 0xe03030;
constexpr int STRIP_FADE_MARK = 0x4090ff;

struct Strip_Layout {
    int first = 0; // frame of the leftmost thumbnail
    int count = 0; // thumbnails in view
    int pitch = 1; // thumbnail width plus the gap
    int thumb = 0; // thumbnail width
};
Strip_Layout g_strip;

int Tick_Interval() {
    int interval = 20;
    GetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_INTERVAL, &interval);
    return interval;
}

// The palette a frame shows: its own on type 1, one without a sheet shown as palette 0.
int Palette_Of(int frame) {
    return Sheet_Index(iHardwareTyp == 1 ? ucPalette[frame] : 0);
}

} // namespace

void Show_Pen_Swatch() {
    static int shownPen = -1;
    const int pen = ucPenColor & 7;
    if (pen == shownPen) return;
    for (int i = 0; i < 8; ++i) {
        if (shownPen >= 0 && i != shownPen && i != pen) continue;
        const int colour = i == pen ? SWATCH_HIGHLIGHT : SWATCH_BACKGROUND;
        CanvasStartBatchDraw(iPanelMain, iColor[i]);
        CanvasFillRect(iPanelMain, iColor[i], MakeRect(0, 0, 2, SWATCH_SIZE), colour);
        CanvasFillRect(iPanelMain, iColor[i], MakeRect(SWATCH_SIZE - 2, 0, 2, SWATCH_SIZE), colour);
        CanvasFillRect(iPanelMain, iColor[i], MakeRect(0, 0, SWATCH_SIZE, 2), colour);
        CanvasFillRect(iPanelMain, iColor[i], MakeRect(0, SWATCH_SIZE - 2, SWATCH_SIZE, 2), colour);
        CanvasEndBatchDraw(iPanelMain, iColor[i]);
    }
    shownPen = pen;
}

namespace {

void Draw_Onion(const Play_Shown& shown) {
    if (!ucOnionSkin || ucPlayFlag || !shown.drawn || shown.frame <= 0) return;
    static Onion_Cell cells[8 * 64];
    const int count = Onion_Cells(ucWorkspace + (shown.frame - 1) * FRAME_BYTES, ucWorkspace + shown.frame * FRAME_BYTES,
                                  Active_Width(), cells);
    if (count == 0) return;
    const int sheet = iPaletteFade[Sheet_Index(iPaletteNum)];
    const int levelY = CELL * DARKEST + LED_OFFSET;
    for (int m = 0; m <= iModuleCount; ++m) CanvasStartBatchDraw(iPanelMain, iModule[m]);
    for (int i = 0; i < count; ++i) {
        const Onion_Cell& cell = cells[i];
        CanvasDrawBitmap(iPanelMain, iModule[cell.column / 8], sheet,
                         MakeRect(levelY, CELL * cell.colour + LED_OFFSET, LED_SIZE, LED_SIZE),
                         MakeRect(CELL * cell.row + LED_OFFSET, CELL * (cell.column % 8) + LED_OFFSET, LED_SIZE, LED_SIZE));
    }
    for (int m = 0; m <= iModuleCount; ++m) CanvasEndBatchDraw(iPanelMain, iModule[m]);
}

} // namespace

int Frame_Ticks(const Play_Source& source, int frame) {
    if (frame < 0 || frame >= source.maxFrames) return -1;
    if ((source.transition[frame] & HOLD_MASK) == END_MARKER) return -1;
    Play_State state;
    state.frame = frame;
    state.playing = 1;
    Play_Show(state, source, 0); // entering the frame arms its hold and fades
    // The longest frame (hold 62 with both fades) lasts a few hundred ticks; the bound only guards
    // against a state machine that never advances.
    for (int ticks = 1; ticks <= 100000; ++ticks)
        if (Play_Tick(state, source).advanced) return ticks;
    return -1;
}

int Onion_Cells(const unsigned char* previous, const unsigned char* current, int width, Onion_Cell* cells) {
    int count = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < width; ++c) {
            const unsigned char before = Frame_Get_Pixel(previous, c, r);
            if (before != 0 && Frame_Get_Pixel(current, c, r) == 0) cells[count++] = {c, r, before};
        }
    return count;
}

void Show_Frame_View(const Play_Shown& shown) {
    static char text[32];
    static int stripFrame = -1;
    Show_Pen_Swatch();
    if (!ucPlayFlag || stripFrame != shown.labelFrame) {
        // While playing, the fade steps of one frame leave the strip as it is.
        Frame_Strip_Draw(shown.labelFrame);
        stripFrame = shown.labelFrame;
    }
    if (!shown.drawn) return;
    const int ticks = Frame_Ticks(Play_Source_Now(), shown.frame);
    if (ticks < 0)
        Fmt(text, "end");
    else
        Fmt(text, "%d ms", ticks * Tick_Interval());
    SetCtrlAttribute(iPanelMain, MAIN_FRAME_TIME, ATTR_LABEL_TEXT, text);
    if (iHardwareTyp == 1)
        Fmt(text, "Palette %d", ucPalette[shown.labelFrame]);
    else
        text[0] = 0;
    SetCtrlAttribute(iPanelMain, MAIN_FRAME_PALETTE, ATTR_LABEL_TEXT, text);
    Draw_Onion(shown);
}

int Frame_Strip_Frame_At(int x) {
    x -= STRIP_GAP / 2; // the first thumbnail's left edge
    if (x < 0 || g_strip.pitch <= 0) return -1;
    const int index = x / g_strip.pitch;
    if (index >= g_strip.count || x % g_strip.pitch >= g_strip.thumb) return -1;
    const int frame = g_strip.first + index;
    return frame < iMaxFrames ? frame : -1;
}

void Frame_Strip_Draw(int current) {
    const int width = Active_Width();
    const int s = std::clamp(128 / width, 1, 4); // screen pixels per LED
    Strip_Layout layout;
    layout.thumb = width * s;
    layout.pitch = layout.thumb + STRIP_GAP;
    layout.count = std::min(iMaxFrames, (STRIP_WIDTH - STRIP_GAP) / layout.pitch);
    layout.first = std::clamp(current - layout.count / 2, 0, std::max(0, iMaxFrames - layout.count));
    g_strip = layout;

    CanvasStartBatchDraw(iPanelMain, MAIN_FRAME_STRIP);
    CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP, MakeRect(0, 0, STRIP_HEIGHT, STRIP_WIDTH), STRIP_BACKGROUND);
    const int thumbHeight = 8 * s;
    for (int i = 0; i < layout.count; ++i) {
        const int f = layout.first + i;
        const int left = STRIP_GAP / 2 + i * layout.pitch;
        if (f == current)
            CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP, MakeRect(STRIP_TOP - 3, left - 3, thumbHeight + 6, layout.thumb + 6),
                           STRIP_CURRENT);
        // Each LED an s x s square of its full-brightness colour, the colour its LED image has.
        const int palette = Palette_Of(f);
        int colours[8];
        for (int c = 0; c < 8; ++c) colours[c] = Palette_Colour(palette, c);
        const unsigned char* frame = ucWorkspace + f * FRAME_BYTES;
        int cells[8 * 64];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < width; ++c) cells[r * width + c] = colours[Frame_Get_Pixel(frame, c, r) & 7];
        CanvasFillCells(iPanelMain, MAIN_FRAME_STRIP, MakePoint(left, STRIP_TOP), s, s, width, 8, cells);
        const int hold = ucTransition[f] & HOLD_MASK;
        const int fade = (ucTransition[f] >> FADE_SHIFT) & 3;
        const int half = layout.thumb / 2;
        if (fade & 1) // fade in: a mark over the left half
            CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP, MakeRect(1, left, 3, half - 1), STRIP_FADE_MARK);
        if (fade & 2) // fade out: over the right half
            CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP, MakeRect(1, left + half + 1, 3, layout.thumb - half - 1),
                           STRIP_FADE_MARK);
        if (hold == END_MARKER)
            CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP,
                           MakeRect(STRIP_TOP + thumbHeight + 4, left, 4, layout.thumb), STRIP_END_MARK);
    }
    CanvasEndBatchDraw(iPanelMain, MAIN_FRAME_STRIP);
}
