// Effects generated from the current frame, and the reversal and ping-pong of a run of frames.
#include "exchange/effects.h"

#include "document/undo.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Builds a series of frames from one picture and inserts it behind the current frame, and reverses
// or mirrors runs of frames already in the animation. Effect_Apply copies the picture, lets
// Effect_Frames compute the whole series in separate buffers, then makes room with Insert_At and
// copies the series in. Pixels, transition and palette bytes lie in three shared arrays under the
// same frame number, so code that moves a frame has to move all three. The undo snapshot is taken
// before the first change to them, which makes each command one undo step.
constexpr struct {
    Effect_Kind kind;
    const char* name;
} KIND_NAMES[] = {
    {EFFECT_SCROLL_OUT, "scroll-out"},     {EFFECT_SCROLL_IN, "scroll-in"},   {EFFECT_WIPE_ON, "wipe-on"},
    {EFFECT_WIPE_OFF, "wipe-off"},         {EFFECT_DISSOLVE_IN, "dissolve-in"}, {EFFECT_DISSOLVE_OUT, "dissolve-out"},
    {EFFECT_BLINK, "blink"},               {EFFECT_CYCLE, "cycle"},
};

// Indexed by the value of Effect_Direction, so the order here has to follow the enum.
constexpr const char* DIRECTION_NAMES[] = {"left", "right", "up", "down"};

bool Vertical(Effect_Direction d) {
    return d == EFFECT_UP || d == EFFECT_DOWN;
}

Effect_Frame Copy_Of(const unsigned char* picture) {
    Effect_Frame f;
    std::memcpy(f.data(), picture, FRAME_BYTES);
    return f;
}

// The picture with every active LED off; the columns beyond the chain keep their bits.
Effect_Frame Blank_Of(const unsigned char* picture, int width) {
    Effect_Frame f = Copy_Of(picture);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) Frame_Set_Pixel(f.data(), x, y, 0);
    return f;
}

// The picture moved k LEDs the way d points: across the active columns for left and right, whole
// rows for up and down; what leaves is lost and empty comes in.
Effect_Frame Shifted(const unsigned char* picture, int width, Effect_Direction d, int k) {
    // Starting from a copy keeps the columns beyond the chain on a sideways shift; an up or down
    // shift moves them along, since it copies whole rows.
    Effect_Frame f = Copy_Of(picture);
    if (Vertical(d)) {
        for (int r = 0; r < 8; ++r) {
            // Up by 2, row 0 takes row 2 and rows 6 and 7 have no source, so they are cleared.
            // Reading from picture rather than f keeps a row already written from being used as a
            // source.
            const int from = d == EFFECT_UP ? r + k : r - k;
            unsigned char* row = f.data() + r * ROW_BYTES;
            if (from >= 0 && from < 8)
                std::memcpy(row, picture + from * ROW_BYTES, ROW_BYTES);
            else
                std::memset(row, 0, ROW_BYTES);
        }
        return f;
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) {
            const int from = d == EFFECT_LEFT ? x + k : x - k;
            Frame_Set_Pixel(f.data(), x, y, from >= 0 && from < width ? Frame_Get_Pixel(picture, from, y) : 0);
        }
    return f;
}

// Whether column x, row y is among the first k columns (or rows) that an edge travelling the way d
// points passes: from the right edge for left, from the left edge for right, from the bottom for
// up, from the top for down.
bool Passed(int x, int y, int width, Effect_Direction d, int k) {
    // With a width of 16 and k = 3, left covers columns 13 to 15 and right columns 0 to 2.
    switch (d) {
    case EFFECT_LEFT: return x >= width - k;
    case EFFECT_RIGHT: return x < k;
    case EFFECT_UP: return y >= 8 - k;
    case EFFECT_DOWN: return y < k;
    }
    return false;
}

// One test serves both wipes: wiping on clears the LEDs the edge has not passed yet, wiping off
// clears those it has. At k equal to the full travel the result is the whole picture or a blank
// one.
Effect_Frame Wiped(const unsigned char* picture, int width, Effect_Direction d, int k, bool on) {
    Effect_Frame f = Copy_Of(picture);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            if (Passed(x, y, width, d, k) != on) Frame_Set_Pixel(f.data(), x, y, 0);
    return f;
}

// One step per LED along the direction, so an effect of this many frames ends exactly at the far
// edge.
int Travel(const Effect_Request& r, int width) {
    return Vertical(r.direction) ? 8 : width;
}

// Frame bytes of n frames from first, with their transition and palette bytes.
struct Run {
    // Entry k of transition and palette belongs to the pixels that start at k * FRAME_BYTES.
    std::vector<unsigned char> pixels, transition, palette;
};

Run Take(int first, int n) {
    Run run;
    run.pixels.assign(ucWorkspace + first * FRAME_BYTES, ucWorkspace + (first + n) * FRAME_BYTES);
    run.transition.assign(ucTransition + first, ucTransition + first + n);
    run.palette.assign(ucPalette + first, ucPalette + first + n);
    return run;
}

// Whether the last n frames of the capacity hold pixels: what an insert of n frames pushes off.
bool Pushed_Off_Content(int n) {
    const unsigned char* first = ucWorkspace + (iMaxFrames - n) * FRAME_BYTES;
    const unsigned char* end = ucWorkspace + iMaxFrames * FRAME_BYTES;
    return std::any_of(first, end, [](unsigned char b) { return b != 0; });
}

// The insert of n empty frames at position, as the insert button makes them, leaving the insert
// count field as the user set it.
bool Insert_At(int position, int n) {
    // The question comes before the snapshot, so a refusal leaves both the animation and the undo
    // state as they were. With n = 0 nothing is asked or inserted, but the snapshot is still
    // taken.
    if (n > 0 && Pushed_Off_Content(n) && !ConfirmPopup("WARNING!", "Last frames are not empty!\n\nAre you sure?"))
        return false;
    Undo();
    int insertCount = 0;
    const bool haveCount = GetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, &insertCount) >= 0;
    const int current = iFrame;
    // Frame_Insert takes no position, so iFrame is set to it for the call and put back afterwards.
    iFrame = position;
    if (n > 0) Frame_Insert(n);
    iFrame = current;
    if (haveCount) SetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, insertCount);
    return true;
}

} // namespace

const char* Effect_Kind_Name(Effect_Kind kind) {
    for (const auto& k : KIND_NAMES)
        if (k.kind == kind) return k.name;
    return "";
}

// Needs an exact match, case included; -1 stands for an unknown name and must be checked before
// the result is used as an Effect_Kind.
int Effect_Kind_From_Name(const std::string& name) {
    for (const auto& k : KIND_NAMES)
        if (name == k.name) return k.kind;
    return -1;
}

// The clamp keeps a value outside the enum from reading past the table.
const char* Effect_Direction_Name(Effect_Direction direction) {
    return DIRECTION_NAMES[std::clamp(static_cast<int>(direction), 0, 3)];
}

int Effect_Direction_From_Name(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == DIRECTION_NAMES[i]) return i;
    return -1;
}

bool Effect_Has_Direction(Effect_Kind kind) {
    return kind == EFFECT_SCROLL_OUT || kind == EFFECT_SCROLL_IN || kind == EFFECT_WIPE_ON || kind == EFFECT_WIPE_OFF;
}

// Exact complement of Effect_Has_Direction: a kind added to the enum counts as having a count
// until it is listed there.
bool Effect_Has_Count(Effect_Kind kind) {
    return !Effect_Has_Direction(kind);
}

int Effect_Frame_Count(const Effect_Request& r, int width) {
    // A count of zero or less gives the shortest effect, not an empty one.
    const int count = std::max(r.count, 1);
    switch (r.kind) {
    case EFFECT_SCROLL_OUT:
    case EFFECT_SCROLL_IN:
    case EFFECT_WIPE_ON:
    case EFFECT_WIPE_OFF: return Travel(r, width);
    case EFFECT_BLINK: return 2 * count;
    case EFFECT_DISSOLVE_IN:
    case EFFECT_DISSOLVE_OUT:
    case EFFECT_CYCLE: return count;
    }
    return 0;
}

// Lit LEDs are stored as y * width + x and then shuffled from the back. The order depends only on
// picture, width and seed, because the mt19937 sequence is fixed by the C++ standard and the
// remainder is taken here rather than by a library distribution. With no LED lit the loop starts
// at -1 and does not run.
std::vector<int> Dissolve_Order(const unsigned char* picture, int width, unsigned seed) {
    std::vector<int> lit;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            if (Frame_Get_Pixel(picture, x, y) != 0) lit.push_back(y * width + x);
    std::mt19937 draw(seed);
    for (int i = static_cast<int>(lit.size()) - 1; i > 0; --i) {
        const int j = static_cast<int>(draw() % static_cast<unsigned>(i + 1));
        std::swap(lit[static_cast<std::size_t>(i)], lit[static_cast<std::size_t>(j)]);
    }
    return lit;
}

std::vector<Effect_Frame> Effect_Frames(const unsigned char* picture, int width, const Effect_Request& r) {
    width = std::clamp(width, 8, 64);
    const int n = Effect_Frame_Count(r, width);
    std::vector<Effect_Frame> frames;
    frames.reserve(static_cast<std::size_t>(n));
    const Effect_Direction d = r.direction;
    const int travel = Travel(r, width);
    switch (r.kind) {
    case EFFECT_SCROLL_OUT:
        // Starts at 1 because the unshifted picture is already the frame before the insert; the
        // last step leaves the active area blank.
        for (int k = 1; k <= n; ++k) frames.push_back(Shifted(picture, width, d, k));
        break;
    case EFFECT_SCROLL_IN: {
        // Coming in the way d points means starting as far back the other way.
        const Effect_Direction back = d == EFFECT_LEFT ? EFFECT_RIGHT : d == EFFECT_RIGHT ? EFFECT_LEFT
                                                          : d == EFFECT_UP          ? EFFECT_DOWN
                                                                                    : EFFECT_UP;
        // At width 8 the first frame is shifted back by 7, so a single column shows at the edge,
        // and the last by 0, which is the picture itself.
        for (int k = 1; k <= n; ++k) frames.push_back(Shifted(picture, width, back, travel - k));
        break;
    }
    case EFFECT_WIPE_ON:
    case EFFECT_WIPE_OFF:
        for (int k = 1; k <= n; ++k) frames.push_back(Wiped(picture, width, d, k, r.kind == EFFECT_WIPE_ON));
        break;
    case EFFECT_DISSOLVE_IN:
    case EFFECT_DISSOLVE_OUT: {
        const std::vector<int> order = Dissolve_Order(picture, width, r.seed);
        const long long lit = static_cast<long long>(order.size());
        for (int k = 1; k <= n; ++k) {
            // Spreads the LEDs evenly over the frames: 10 lit over 4 frames gives 2, 5, 7 and 10.
            // The last frame takes them all, even when there are fewer LEDs than frames. Each
            // frame is rebuilt from the start of the same order, so an LED once changed stays
            // changed.
            const auto taken = static_cast<std::size_t>(k * lit / n);
            Effect_Frame f = r.kind == EFFECT_DISSOLVE_IN ? Blank_Of(picture, width) : Copy_Of(picture);
            for (std::size_t i = 0; i < taken; ++i) {
                const int x = order[i] % width;
                const int y = order[i] / width;
                Frame_Set_Pixel(f.data(), x, y, r.kind == EFFECT_DISSOLVE_IN ? Frame_Get_Pixel(picture, x, y) : 0);
            }
            frames.push_back(f);
        }
        break;
    }
    case EFFECT_BLINK:
        // n is twice the count: 3 blinks give 6 frames, picture first and blank last.
        for (int k = 0; k < n / 2; ++k) {
            frames.push_back(Copy_Of(picture));
            frames.push_back(Blank_Of(picture, width));
        }
        break;
    case EFFECT_CYCLE:
        // Lit colours step round 1 to 7 and dark LEDs stay dark: colour 7 at k = 1 becomes (7 - 1
        // + 1) % 7 + 1 = 1. At k = 7 every colour is back where it began.
        for (int k = 1; k <= n; ++k) {
            Effect_Frame f = Copy_Of(picture);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < width; ++x)
                    if (const int c = Frame_Get_Pixel(picture, x, y))
                        Frame_Set_Pixel(f.data(), x, y, static_cast<unsigned char>((c - 1 + k) % 7 + 1));
            frames.push_back(f);
        }
        break;
    }
    return frames;
}

// The region is half open: x = 2 with w = 3 keeps columns 2, 3 and 4. LEDs outside it are turned
// off in the copy only, so the frame itself is unchanged and an empty region gives a dark picture.
Effect_Frame Effect_Picture(const unsigned char* frame, int width, const Effect_Request& request) {
    Effect_Frame picture = Copy_Of(frame);
    if (!request.fromRegion) return picture;
    const Region& r = request.region;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) Frame_Set_Pixel(picture.data(), x, y, 0);
    return picture;
}

Effect_Result Effect_Apply(const Effect_Request& request) {
    const int current = iFrame;
    // Copied out before the insert, so the series does not depend on what the insert does to the
    // workspace.
    const Effect_Frame picture = Effect_Picture(ucWorkspace + current * FRAME_BYTES, Active_Width(), request);
    const std::vector<Effect_Frame> frames = Effect_Frames(picture.data(), Active_Width(), request);
    // What fits between the current frame and the end of the capacity.
    const int n = std::clamp(static_cast<int>(frames.size()), 0, iMaxFrames - current - 1);
    if (!Insert_At(current + 1, n)) return {false, 0};
    // Hold and fade share one byte. Both are limited before they are combined, so an oversized
    // request cannot spill into the other field, and the hold stays below END_MARKER.
    const auto transition = static_cast<unsigned char>((std::clamp(request.hold, 0, END_MARKER - 1) & HOLD_MASK) |
                                                       (std::clamp(request.fade, 0, 3) << FADE_SHIFT));
    const unsigned char palette = ucPalette[current];
    for (int k = 0; k < n; ++k) {
        const int f = current + 1 + k;
        std::memcpy(ucWorkspace + f * FRAME_BYTES, frames[static_cast<std::size_t>(k)].data(), FRAME_BYTES);
        ucTransition[f] = transition;
        ucPalette[f] = palette;
    }
    return {true, n};
}

// Swaps pairs from the outside in: for 5 frames from 10, 10 changes with 14 and 11 with 13, and 12
// stays. Hold and palette travel with their frame. The return value is the run length after
// clamping to the capacity.
int Frames_Reverse(int first, int n) {
    first = std::clamp(first, 0, iMaxFrames - 1);
    n = std::clamp(n, 0, iMaxFrames - first);
    Undo();
    for (int a = first, b = first + n - 1; a < b; ++a, --b) {
        std::swap_ranges(ucWorkspace + a * FRAME_BYTES, ucWorkspace + (a + 1) * FRAME_BYTES, ucWorkspace + b * FRAME_BYTES);
        std::swap(ucTransition[a], ucTransition[b]);
        std::swap(ucPalette[a], ucPalette[b]);
    }
    return n;
}

// Appends the run backwards behind itself, including its last frame, which therefore shows twice:
// frames 4, 5, 6 are followed by 6, 5, 4. Returns the number of frames added, 0 when the question
// is refused or nothing fits.
int Frames_Ping_Pong(int first, int n) {
    first = std::clamp(first, 0, iMaxFrames - 1);
    n = std::clamp(n, 0, iMaxFrames - first);
    const int after = first + n;
    // When the room is short, the mirrored part is cut at its end: with space for 2, frames 4, 5,
    // 6 are followed by 6 and 5 only.
    const int m = std::clamp(n, 0, iMaxFrames - after);
    const Run run = Take(first, n);
    if (!Insert_At(after, m)) return 0;
    for (int k = 0; k < m; ++k) {
        const int from = n - 1 - k; // the run backwards
        std::memcpy(ucWorkspace + (after + k) * FRAME_BYTES, run.pixels.data() + from * FRAME_BYTES, FRAME_BYTES);
        ucTransition[after + k] = run.transition[static_cast<std::size_t>(from)];
        ucPalette[after + k] = run.palette[static_cast<std::size_t>(from)];
    }
    return m;
}
