// Pen and fill drawing: the flood fill and the click handler of the module canvases.
#include "document/draw.h"

#include "display/renderer.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <cstring>

unsigned char ucFill = 0;
unsigned char ucFillInfo[8 * 64];
int iVisable = 0;
char sText[128];

void Flood_Fill(unsigned char* frame, int width, int c0, int r0, unsigned char pen, unsigned char* marks) {
    // Only three bits are stored: an unmasked pen could never differ from what it writes, and
    // the sweep would mark the same pixels for ever.
    pen &= 7;
    const unsigned char old = Frame_Get_Pixel(frame, c0, r0);
    Frame_Set_Pixel(frame, c0, r0, pen);
    for (int r = 0; r < 8; ++r)
        std::memset(marks + r * 64, 0, static_cast<std::size_t>(width));
    marks[r0 * 64 + c0] = 1;
    if (old == pen) return;

    // No queue: rescan the marks until a sweep reaches nothing new. Marks made ahead of the scan
    // are expanded in the same sweep.
    auto reach = [&](int c, int r) {
        unsigned char& mark = marks[r * 64 + c];
        if (mark || Frame_Get_Pixel(frame, c, r) != old) return false;
        mark = 1;
        Frame_Set_Pixel(frame, c, r, pen);
        return true;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < width; ++c) {
                if (!marks[r * 64 + c]) continue;
                if (c < width - 1 && reach(c + 1, r)) changed = true;
                if (c > 0 && reach(c - 1, r)) changed = true;
                if (r < 7 && reach(c, r + 1)) changed = true;
                if (r > 0 && reach(c, r - 1)) changed = true;
            }
        }
    }
}

bool Grid_Cell(int dx, int dy, int width, int* column, int* row) {
    // Arithmetic shift: a point just left of or above the grid gives -1, not 0.
    const int c = (dx - GRID_LEFT) >> GRID_CELL_SHIFT;
    const int r = (dy - GRID_TOP) >> GRID_CELL_SHIFT;
    *column = c;
    *row = r;
    return c >= 0 && r >= 0 && c < width && r < 8;
}

namespace {

bool Pointer_Cell(int* column, int* row) {
    int left = 0, top = 0, x = 0, y = 0;
    GetPanelAttribute(iPanelMain, ATTR_LEFT, &left);
    GetPanelAttribute(iPanelMain, ATTR_TOP, &top);
    GetGlobalMouseState(nullptr, &x, &y, nullptr, nullptr, nullptr);
    return Grid_Cell(x - left, y - top, Active_Width(), column, row);
}

// Appends "column, row, " to the Edit panel's log while that panel is shown.
void Log_Cell(int column, int row) {
    if (GetPanelAttribute(iPanelEdit, ATTR_VISIBLE, &iVisable) < 0) iVisable = 0;
    if (!iVisable) return;
    Fmt(sText, "%d, %d, ", column, row);
    SetCtrlVal(iPanelEdit, EDIT_LOG, sText);
}

} // namespace

int Module_Draw(int, int, int event, void*, int, int) {
    if (event != EV_LEFT_CLICK && event != EV_RIGHT_CLICK) return 0;
    if (ucPlayFlag) return 0;
    int column = 0, row = 0;
    if (event == EV_LEFT_CLICK) {
        Undo(); // taken even when the click then lands outside the grid
        if (!Pointer_Cell(&column, &row)) return 0;
        if (ucFill) {
            Flood_Fill(ucWorkspace + iFrame * FRAME_BYTES, Active_Width(), column, row, ucPenColor,
                       ucFillInfo);
            Show_Display(0);
            return 0;
        }
        Set_Pixel(column, row, ucPenColor);
    } else {
        // Erasing takes no snapshot and never fills.
        if (!Pointer_Cell(&column, &row)) return 0;
        Set_Pixel(column, row, 0);
    }
    Show_Display(0);
    Log_Cell(column, row);
    return 0;
}
