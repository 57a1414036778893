// The onion skin, the current frame's facts, the pen swatch highlight and the frame strip.
#include "display/frame_view.h"

#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

namespace {

int g_shownPen = -1;   // the swatch framed as the pen's (-1: none framed yet)
int g_stripFrame = -1; // the current frame when the strip was last drawn

} // namespace

void Frame_View_Forget() {
    g_shownPen = -1;
    g_stripFrame = -1;
    Frame_Strip_Forget();
}

void Show_Pen_Swatch() {
    int& shownPen = g_shownPen;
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

void Show_Onion_Skin() {
    Play_Shown shown;
    shown.drawn = true;
    shown.frame = iFrame;
    shown.labelFrame = iFrame;
    Draw_Onion(shown);
}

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
    Show_Pen_Swatch();
    if (!ucPlayFlag || g_stripFrame != shown.labelFrame) {
        // While playing, the fade steps of one frame leave the strip as it is.
        Frame_Strip_Draw(shown.labelFrame);
        g_stripFrame = shown.labelFrame;
    }
    if (!shown.drawn) return;
    const int ticks = Frame_Ticks(Play_Source_Now(), shown.frame);
    if (ticks < 0)
        Fmt(text, "%s", Words::tr("end").c_str());
    else
        Fmt(text, "%s", Words::arg(Words::tr("%1 ms"), {std::to_string(ticks * Tick_Interval())}).c_str());
    SetCtrlAttribute(iPanelMain, MAIN_FRAME_TIME, ATTR_LABEL_TEXT, text);
    if (iHardwareTyp == 1)
        Fmt(text, "%s", Words::arg(Words::tr("Palette %1"), {std::to_string(ucPalette[shown.labelFrame])}).c_str());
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

namespace {

// What one thumbnail slot shows, everything its pixels come from. A slot is drawn again only when
// this changes; the current frame's frame around it is kept apart, as a move to the next frame
// changes only that on two slots.
struct Strip_Slot {
    int frame = -1; // -1: the slot has to be drawn
    int left = 0;
    int thumb = 0;
    int scale = 0;
    int width = 0;
    unsigned char transition = 0;
    int colours[8] = {};
    unsigned char pixels[FRAME_BYTES] = {};

    bool operator==(const Strip_Slot& o) const {
        return frame == o.frame && left == o.left && thumb == o.thumb && scale == o.scale && width == o.width &&
               transition == o.transition && std::memcmp(colours, o.colours, sizeof colours) == 0 &&
               std::memcmp(pixels, o.pixels, sizeof pixels) == 0;
    }
};

// The narrowest thumbnail is 8 LEDs of 4 pixels.
constexpr int STRIP_SLOTS = (STRIP_WIDTH - STRIP_GAP) / (8 * 4 + STRIP_GAP);

// What the strip canvas shows now: each slot, whether it is framed as the current one, and the
// left edge of the background after the last slot (-1: not drawn).
struct Strip_Shown {
    Strip_Slot slots[STRIP_SLOTS];
    bool framed[STRIP_SLOTS] = {};
    int restLeft = -1;
};
Strip_Shown g_stripShown;

void Strip_Fill(int top, int left, int height, int width, int colour) {
    if (height > 0 && width > 0) CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP, MakeRect(top, left, height, width), colour);
}

// The frame around a thumbnail, 3 pixels wide, in the highlight colour or the background.
void Strip_Frame(const Strip_Slot& slot, bool framed) {
    const int colour = framed ? STRIP_CURRENT : STRIP_BACKGROUND;
    const int height = 8 * slot.scale;
    Strip_Fill(STRIP_TOP - 3, slot.left - 3, 3, slot.thumb + 6, colour);
    Strip_Fill(STRIP_TOP + height, slot.left - 3, 3, slot.thumb + 6, colour);
    Strip_Fill(STRIP_TOP, slot.left - 3, height, 3, colour);
    Strip_Fill(STRIP_TOP, slot.left + slot.thumb, height, 3, colour);
}

// A whole slot, from pitch / 2 left of its thumbnail to pitch / 2 right of it: each pixel once.
void Strip_Slot_Draw(const Strip_Slot& slot, bool framed, int pitch) {
    const int x0 = slot.left - STRIP_GAP / 2;
    const int height = 8 * slot.scale;
    // The background around the frame: above it (where the fade marks go), below it (the end
    // marker's row), and the gaps beside it.
    Strip_Fill(0, x0, STRIP_TOP - 3, pitch, STRIP_BACKGROUND);
    Strip_Fill(STRIP_TOP + height + 3, x0, STRIP_HEIGHT - (STRIP_TOP + height + 3), pitch, STRIP_BACKGROUND);
    Strip_Fill(STRIP_TOP - 3, x0, height + 6, slot.left - 3 - x0, STRIP_BACKGROUND);
    Strip_Fill(STRIP_TOP - 3, slot.left + slot.thumb + 3, height + 6, x0 + pitch - (slot.left + slot.thumb + 3),
               STRIP_BACKGROUND);
    Strip_Frame(slot, framed);
    // Each LED an s x s square of its full-brightness colour, the colour its LED image has.
    int cells[8 * 64];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < slot.width; ++c) cells[r * slot.width + c] = slot.colours[Frame_Get_Pixel(slot.pixels, c, r) & 7];
    CanvasFillCells(iPanelMain, MAIN_FRAME_STRIP, MakePoint(slot.left, STRIP_TOP), slot.scale, slot.scale, slot.width, 8,
                    cells);
    const int hold = slot.transition & HOLD_MASK;
    const int fade = (slot.transition >> FADE_SHIFT) & 3;
    const int half = slot.thumb / 2;
    if (fade & 1) // fade in: a mark over the left half
        Strip_Fill(1, slot.left, 3, half - 1, STRIP_FADE_MARK);
    if (fade & 2) // fade out: over the right half
        Strip_Fill(1, slot.left + half + 1, 3, slot.thumb - half - 1, STRIP_FADE_MARK);
    if (hold == END_MARKER) Strip_Fill(STRIP_TOP + height + 4, slot.left, 4, slot.thumb, STRIP_END_MARK);
}

} // namespace

void Frame_Strip_Forget() { g_stripShown = Strip_Shown(); }

void Frame_Strip_Draw(int current) {
    const int width = Active_Width();
    const int s = std::clamp(128 / width, 1, 4); // screen pixels per LED
    Strip_Layout layout;
    layout.thumb = width * s;
    layout.pitch = layout.thumb + STRIP_GAP;
    layout.count = std::min({iMaxFrames, (STRIP_WIDTH - STRIP_GAP) / layout.pitch, STRIP_SLOTS});
    layout.first = std::clamp(current - layout.count / 2, 0, std::max(0, iMaxFrames - layout.count));
    g_strip = layout;

    // The slots tile the strip from its left edge, and nothing drawn for one reaches into another,
    // so each is drawn or left alone on its own.
    CanvasStartBatchDraw(iPanelMain, MAIN_FRAME_STRIP);
    for (int i = 0; i < layout.count; ++i) {
        const int f = layout.first + i;
        Strip_Slot slot;
        slot.frame = f;
        slot.left = STRIP_GAP / 2 + i * layout.pitch;
        slot.thumb = layout.thumb;
        slot.scale = s;
        slot.width = width;
        slot.transition = ucTransition[f];
        const int palette = Palette_Of(f);
        for (int c = 0; c < 8; ++c) slot.colours[c] = Pen_Colour(palette, c);
        std::memcpy(slot.pixels, ucWorkspace + f * FRAME_BYTES, FRAME_BYTES);
        const bool framed = f == current;
        if (!(slot == g_stripShown.slots[i])) {
            Strip_Slot_Draw(slot, framed, layout.pitch);
            g_stripShown.slots[i] = slot;
        } else if (framed != g_stripShown.framed[i]) {
            Strip_Frame(slot, framed);
        }
        g_stripShown.framed[i] = framed;
    }
    // Each thumbnail numbered, over its top-left corner (on screen only).
    std::vector<UiCanvasText> numbers;
    for (int i = 0; i < layout.count; ++i)
        numbers.push_back({STRIP_GAP / 2 + i * layout.pitch, STRIP_TOP, std::to_string(layout.first + i)});
    CanvasSetTexts(iPanelMain, MAIN_FRAME_STRIP, numbers);
    // The slots not in view now must be drawn again when they come back.
    for (int i = layout.count; i < STRIP_SLOTS; ++i) g_stripShown.slots[i].frame = -1;
    const int restLeft = layout.count * layout.pitch;
    if (restLeft != g_stripShown.restLeft) {
        Strip_Fill(0, restLeft, STRIP_HEIGHT, STRIP_WIDTH - restLeft, STRIP_BACKGROUND);
        g_stripShown.restLeft = restLeft;
    }
    CanvasEndBatchDraw(iPanelMain, MAIN_FRAME_STRIP);
}
