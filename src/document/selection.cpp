// The selection, its moves, the region clipboard's floating paste and the transforms of the
// selection, over the current frame of the store.
#include "document/selection.h"

#include "document/draw.h"
#include "document/history.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/os/os.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"
#include "wiring/hooks.h"

#include <algorithm>
#include <cstring>

Selection_State sSelection;
Region_Clip sRegionClip;
int iRegionClipX = 0, iRegionClipY = 0;

namespace {

// A run of arrow presses within this time of each other is one move: one snapshot.
constexpr std::int64_t NUDGE_RUN_MS = 1000;

enum Drag_Kind { DRAG_NONE, DRAG_SELECT, DRAG_MOVE };
struct Drag {
    Drag_Kind kind = DRAG_NONE;
    int startColumn = 0, startRow = 0;
    int frame = 0;
    Region from{}; // the selection as the move began
    unsigned char before[FRAME_BYTES] = {};
};
Drag g_drag;
std::int64_t g_lastNudge = -NUDGE_RUN_MS - 1;
int g_pasteFrames = 1;
int g_dragFloatX = 0, g_dragFloatY = 0; // the float's place at the press of a move       // frames a floating
                                        // paste goes into when placed, from its own
Region g_outline{};                     // the outline on the canvases now (w = 0: none)
constexpr int BACKGROUND = 0x2b2b2b;    // the module canvases' own colour between the LEDs

unsigned char* Current() {
    return ucWorkspace + iFrame * FRAME_BYTES;
}

bool Mix() {
    int mix = 0;
    GetCtrlVal(iPanelMain, MAIN_PASTE_MODE, &mix);
    return mix != 0;
}

void Changed() {
    Tell_Selection_Changed();
}

// The edit history's entry that the move under way (a drag, a run of arrow presses) or the
// floating paste records into; -1 when the next change starts a new one.
long long g_entry = -1;

std::string In_Frame(const char* what) {
    return std::string(what) + " in frame " + std::to_string(iFrame);
}

// The edit history's entry for a change of the current frame the selection made: one per move,
// paste, delete and cut. A move that goes on amends its entry.
void Record_Edit(const std::string& name, bool continuing) {
    if (continuing && g_entry >= 0)
        History_Amend_Frame(g_entry, name);
    else
        History_Record_Frame(name);
    g_entry = History_Serial();
}

std::string Transform_Name(const Transform& t) {
    switch (t.kind) {
    case TRANSFORM_FLIP_H:
        return "Flip horizontal";
    case TRANSFORM_FLIP_V:
        return "Flip vertical";
    case TRANSFORM_ROTATE_180:
        return t.eachModule ? "Rotate each module 180°" : "Rotate 180°";
    case TRANSFORM_ROTATE_CW:
        return t.eachModule ? "Rotate each module 90° clockwise" : "Rotate 90° clockwise";
    case TRANSFORM_ROTATE_CCW:
        return t.eachModule ? "Rotate each module 90° counter-clockwise" : "Rotate 90° counter-clockwise";
    case TRANSFORM_INVERT:
        return "Invert";
    case TRANSFORM_REPLACE:
        return "Replace colour " + std::to_string(t.from) + " by " + std::to_string(t.to);
    case TRANSFORM_SHIFT:
        return "Shift";
    }
    return "Transform";
}

// The part of a rectangle that lies on the chain; w = 0 when none does.
Region Clipped(int x, int y, int w, int h) {
    const int width = Active_Width();
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, 8);
    if (x1 <= x0 || y1 <= y0) return Region{};
    return Region{x0, y0, x1 - x0, y1 - y0};
}

bool Inside(int column, int row) {
    const Region& r = sSelection.region;
    return sSelection.active && column >= r.x && column < r.x + r.w && row >= r.y && row < r.y + r.h;
}

unsigned char g_floatShown[FRAME_BYTES]; // the frame as the floating paste last left it

// The floating paste shown over what lies under it, at its place.
void Show_Float() {
    unsigned char* frame = ucWorkspace + sSelection.frame * FRAME_BYTES;
    std::memcpy(frame, sSelection.under, FRAME_BYTES);
    Region_Paste(frame, Active_Width(), sSelection.clip, sSelection.floatX, sSelection.floatY, Mix());
    std::memcpy(g_floatShown, frame, FRAME_BYTES);
    sSelection.region = Clipped(sSelection.floatX, sSelection.floatY, sSelection.clip.w, sSelection.clip.h);
}

// Whether the frame under a floating paste is still as the paste left it. Something else that
// changed it since (Undo, a load, drawing, a shift) ends the float where it shows, so that what lay
// under it is never written back over the newer frame.
bool Float_Intact() {
    if (!sSelection.floating) return false;
    if (sSelection.frame < iMaxFrames &&
        std::memcmp(ucWorkspace + sSelection.frame * FRAME_BYTES, g_floatShown, FRAME_BYTES) == 0)
        return true;
    sSelection.floating = false;
    g_pasteFrames = 1;
    g_entry = -1;
    return false;
}

// Moves the selection's LEDs by (dx, dy) on the current frame, or the floating paste.
void Move_By(int dx, int dy) {
    if (Float_Intact()) {
        sSelection.floatX += dx;
        sSelection.floatY += dy;
        Show_Float();
        return;
    }
    const Region r = sSelection.region;
    Region_Move(Current(), Active_Width(), r, dx, dy, Mix());
    sSelection.region = Clipped(r.x + dx, r.y + dy, r.w, r.h);
    sSelection.active = sSelection.region.w > 0;
}

// A dashed outline along the cells' edges of r, white and black by turns, drawn into each module's
// image (so it shows at every zoom) in the gaps between the LEDs; erase paints the gaps over.
void Draw_Outline(const Region& r, bool erase) {
    if (r.w <= 0) return;
    constexpr int CELL = 16;
    constexpr int DASH = 4;
    auto colour = [erase](int at) { return erase ? BACKGROUND : ((at / DASH) & 1) ? 0x000000 : 0xFFFFFF; };
    for (int m = r.x / 8; m <= (r.x + r.w - 1) / 8 && m <= iModuleCount; ++m) {
        const int canvas = iModule[m];
        const int left = (r.x - 8 * m) * CELL, right = (r.x + r.w - 8 * m) * CELL - 1;
        const int top = r.y * CELL, bottom = (r.y + r.h) * CELL - 1;
        const int x0 = std::max(left, 0), x1 = std::min(right, 127);
        CanvasStartBatchDraw(iPanelMain, canvas);
        for (int x = x0; x <= x1; x += DASH) {
            const int length = std::min(DASH, x1 - x + 1);
            CanvasFillRect(iPanelMain, canvas, MakeRect(top, x, 1, length), colour(x));
            CanvasFillRect(iPanelMain, canvas, MakeRect(bottom, x, 1, length), colour(x));
        }
        for (int y = top; y <= bottom; y += DASH) {
            const int length = std::min(DASH, bottom - y + 1);
            if (left >= 0) CanvasFillRect(iPanelMain, canvas, MakeRect(y, left, length, 1), colour(y));
            if (right <= 127) CanvasFillRect(iPanelMain, canvas, MakeRect(y, right, length, 1), colour(y));
        }
        CanvasEndBatchDraw(iPanelMain, canvas);
    }
}

// A selection made from the menu is moved with the Select tool, which it chooses.
void Use_Select_Tool() {
    if (iShapeTool == SHAPE_SELECT) return;
    iShapeTool = SHAPE_SELECT;
    Tell_Tool_Changed();
}

} // namespace

void Selection_Place() {
    if (!Float_Intact()) return;
    sSelection.floating = false;
    // The same region goes into the frames after the current one that the paste asked for.
    for (int f = sSelection.frame + 1; f < sSelection.frame + g_pasteFrames && f < iMaxFrames; ++f)
        Region_Paste(ucWorkspace + f * FRAME_BYTES, Active_Width(), sSelection.clip, sSelection.floatX,
                     sSelection.floatY, Mix());
    // The paste's own entry holds the current frame; one into more frames gets one for them all.
    if (g_pasteFrames > 1)
        History_Record("Paste region into " + std::to_string(g_pasteFrames) + " frames from " +
                       std::to_string(sSelection.frame));
    g_pasteFrames = 1;
    g_entry = -1;
    sSelection.active = sSelection.region.w > 0;
}

void Selection_Press(int column, int row) {
    if (ucPlayFlag) return;
    Float_Intact();
    if (Inside(column, row)) {
        Undo(); // one snapshot for the whole move
        g_drag.kind = DRAG_MOVE;
        if (!sSelection.floating) g_entry = -1;
        g_drag.startColumn = column;
        g_drag.startRow = row;
        g_drag.from = sSelection.region;
        g_dragFloatX = sSelection.floatX;
        g_dragFloatY = sSelection.floatY;
        if (!sSelection.floating) std::memcpy(g_drag.before, Current(), FRAME_BYTES);
        return;
    }
    if (sSelection.floating) Selection_Place();
    const int width = Active_Width();
    g_drag.kind = DRAG_SELECT;
    g_drag.startColumn = std::clamp(column, 0, width - 1);
    g_drag.startRow = std::clamp(row, 0, 7);
    sSelection.active = true;
    sSelection.region = Region{g_drag.startColumn, g_drag.startRow, 1, 1};
    Request_Redraw(0);
    Changed();
}

void Selection_Drag(int column, int row) {
    if (g_drag.kind == DRAG_SELECT) {
        const int c = std::clamp(column, 0, Active_Width() - 1), r = std::clamp(row, 0, 7);
        const int x0 = std::min(c, g_drag.startColumn), y0 = std::min(r, g_drag.startRow);
        sSelection.region =
            Region{x0, y0, std::abs(c - g_drag.startColumn) + 1, std::abs(r - g_drag.startRow) + 1};
        Request_Redraw(0);
        Changed();
    } else if (g_drag.kind == DRAG_MOVE) {
        const int dx = column - g_drag.startColumn, dy = row - g_drag.startRow;
        if (sSelection.floating) {
            // The float's own place, which may lie off the chain, follows the pointer.
            sSelection.floatX = g_dragFloatX + dx;
            sSelection.floatY = g_dragFloatY + dy;
            Show_Float();
        } else {
            // Every step starts again from the frame as it was at the press.
            std::memcpy(Current(), g_drag.before, FRAME_BYTES);
            sSelection.region = g_drag.from;
            Move_By(dx, dy);
            sSelection.active = true;
        }
        if (dx != 0 || dy != 0 || g_entry >= 0)
            Record_Edit(In_Frame(sSelection.floating ? "Paste region" : "Move selection"), true);
        Request_Redraw(0);
    }
}

void Selection_Release(int column, int row) {
    if (g_drag.kind == DRAG_NONE) return;
    Selection_Drag(column, row);
    if (g_drag.kind == DRAG_MOVE) {
        if (!sSelection.floating) sSelection.active = sSelection.region.w > 0;
        Request_Redraw(0);
    }
    g_drag.kind = DRAG_NONE;
    Changed();
}

bool Selection_Key(int key, int modifiers) {
    if (ucPlayFlag || !sSelection.active) return false;
    Float_Intact();
    const int step = (modifiers & UI_KEY_SHIFT) ? 8 : 1;
    int dx = 0, dy = 0;
    switch (key) {
    case UI_KEY_LEFT:
        dx = -step;
        break;
    case UI_KEY_RIGHT:
        dx = step;
        break;
    case UI_KEY_UP:
        dy = -step;
        break;
    case UI_KEY_DOWN:
        dy = step;
        break;
    case UI_KEY_DELETE:
        Undo();
        if (sSelection.floating) {
            // What floats is dropped: the frame keeps what lay under it.
            std::memcpy(ucWorkspace + sSelection.frame * FRAME_BYTES, sSelection.under, FRAME_BYTES);
            sSelection.floating = false;
            sSelection.active = false;
        } else {
            Region_Clear(Current(), sSelection.region);
        }
        Record_Edit(In_Frame("Delete selection"), false);
        Request_Redraw(0);
        Changed();
        return true;
    case UI_KEY_ESCAPE:
        Selection_Clear();
        return true;
    case UI_KEY_ENTER:
        if (!sSelection.floating) return false;
        Selection_Place();
        Request_Redraw(0);
        Changed();
        return true;
    default:
        return false;
    }
    const std::int64_t now = Clock_Ms();
    if (!sSelection.floating && now - g_lastNudge > NUDGE_RUN_MS) {
        Undo();
        g_entry = -1; // a new run of presses: a new move
    }
    g_lastNudge = now;
    Move_By(dx, dy);
    Record_Edit(In_Frame(sSelection.floating ? "Paste region" : "Move selection"), true);
    Request_Redraw(0);
    Changed();
    return true;
}

void Selection_All() {
    if (ucPlayFlag) return;
    Selection_Place();
    Use_Select_Tool();
    sSelection.active = true;
    sSelection.region = Chain_Region(Active_Width());
    Request_Redraw(0);
    Changed();
}

void Selection_Clear() {
    Selection_Place();
    sSelection.active = false;
    g_drag.kind = DRAG_NONE;
    Request_Redraw(0);
    Changed();
}

bool Selection_Copy() {
    if (!sSelection.active) return false;
    Float_Intact();
    if (sSelection.floating) {
        sRegionClip = sSelection.clip;
        iRegionClipX = sSelection.floatX;
        iRegionClipY = sSelection.floatY;
        return true;
    }
    sRegionClip = Region_Copy(Current(), sSelection.region);
    iRegionClipX = sSelection.region.x;
    iRegionClipY = sSelection.region.y;
    return true;
}

bool Selection_Cut() {
    if (ucPlayFlag || !Selection_Copy()) return false;
    Undo();
    if (sSelection.floating) {
        std::memcpy(ucWorkspace + sSelection.frame * FRAME_BYTES, sSelection.under, FRAME_BYTES);
        sSelection.floating = false;
    } else {
        Region_Clear(Current(), sSelection.region);
    }
    sSelection.active = false;
    Record_Edit(In_Frame("Cut region"), false);
    Request_Redraw(0);
    Changed();
    return true;
}

void Selection_Paste(int x, int y, int frames) {
    if (ucPlayFlag || sRegionClip.w <= 0) return;
    Selection_Place();
    Undo(); // one snapshot for the paste, its moves and its placing
    sSelection.floating = true;
    sSelection.active = true;
    sSelection.clip = sRegionClip;
    sSelection.frame = iFrame;
    sSelection.floatX = x;
    sSelection.floatY = y;
    std::memcpy(sSelection.under, Current(), FRAME_BYTES);
    g_pasteFrames = std::max(frames, 1);
    Use_Select_Tool(); // the floating region is moved with the Select tool
    Show_Float();
    Record_Edit(In_Frame("Paste region"), false); // its moves amend this entry
    Request_Redraw(0);
    Changed();
}

bool Selection_Can_Quarter_Turn() {
    return !sSelection.active || sSelection.region.w == sSelection.region.h;
}

bool Selection_Transform(Transform t, int frames) {
    if (ucPlayFlag) return false;
    Selection_Place();
    const bool quarter = t.kind == TRANSFORM_ROTATE_CW || t.kind == TRANSFORM_ROTATE_CCW;
    const Region* region = sSelection.active ? &sSelection.region : nullptr;
    // Without a selection a quarter turn turns each module; the whole chain is square only with one.
    if (quarter && !region) t.eachModule = true;
    if (!Transform_Refusal(t, region, Active_Width()).empty()) return false;
    Undo();
    const int last = std::min(iFrame + std::max(frames, 1) - 1, iMaxFrames - 1);
    Transform_Store(t, region, iFrame, last);
    const std::string name = Transform_Name(t) + (region ? " of the selection" : "");
    if (last == iFrame)
        History_Record_Frame(name + " in frame " + std::to_string(iFrame));
    else
        History_Record(name + " in frames " + std::to_string(iFrame) + "–" + std::to_string(last));
    g_entry = -1;
    Request_Redraw(0);
    return true;
}

void Selection_Show() {
    if (ucPlayFlag) return;
    // A floating paste goes with the current frame: it leaves the frame it floated over as it was.
    if (sSelection.frame != iFrame && Float_Intact()) {
        std::memcpy(ucWorkspace + sSelection.frame * FRAME_BYTES, sSelection.under, FRAME_BYTES);
        sSelection.frame = iFrame;
        std::memcpy(sSelection.under, Current(), FRAME_BYTES);
        Show_Float();
        // Two frames changed: the one left and the one it floats over now.
        History_Record(In_Frame("Paste region"));
        g_entry = History_Serial();
        Request_Redraw(0); // draws the new frame with it, and comes back here for the outline
        return;
    }
    if (sSelection.active && !Region_Inside(sSelection.region, Active_Width())) {
        // A smaller chain: what is left of the selection on it.
        const Region r = sSelection.region;
        sSelection.region = Clipped(r.x, r.y, r.w, r.h);
        sSelection.active = sSelection.region.w > 0;
        Changed();
    }
    Draw_Outline(g_outline, true);
    g_outline = sSelection.active ? sSelection.region : Region{};
    Draw_Outline(g_outline, false);
}
