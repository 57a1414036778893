// Pen and fill drawing: the flood fill and the click handler of the module canvases.
#include "document/draw.h"

#include "display/renderer.h"
#include "document/history.h"
#include "document/selection.h"
#include "document/store.h"
#include "document/stroke.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <cstring>
#include <string>

unsigned char ucFill = 0;
int iShapeTool = SHAPE_NONE;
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

bool Grid_Cell_Zoomed(int dx, int dy, int width, int zoom, int* column, int* row) {
    if (zoom <= 1) return Grid_Cell(dx, dy, width, column, row);
    // Rounded towards minus infinity, as the shift of the unzoomed grid does.
    const int cell = GRID_CELL * zoom;
    auto floorDiv = [cell](int v) { return v >= 0 ? v / cell : -((-v + cell - 1) / cell); };
    const int c = floorDiv(dx - GRID_LEFT);
    const int r = floorDiv(dy - GRID_TOP);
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
    // The canvases scroll with the panel's scroll region: the grid's origin moves with them.
    int scrolledRight = 0, scrolledDown = 0;
    GetPanelAttribute(iPanelMain, ATTR_SCROLL_LEFT, &scrolledRight);
    GetPanelAttribute(iPanelMain, ATTR_SCROLL_TOP, &scrolledDown);
    return Grid_Cell_Zoomed(x - left + scrolledRight, y - top + scrolledDown, Active_Width(), iZoom, column, row);
}

// Appends "column, row, " to the Edit panel's log while that panel is shown.
void Log_Cell(int column, int row) {
    if (GetPanelAttribute(iPanelEdit, ATTR_VISIBLE, &iVisable) < 0) iVisable = 0;
    if (!iVisable) return;
    Fmt(sText, "%d, %d, ", column, row);
    SetCtrlVal(iPanelEdit, EDIT_LOG, sText);
}

} // namespace

namespace {

// The drag in progress: the cell the pointer was last seen in, and for the shape tools the frame
// as it was at the press, so every preview starts again from it.
struct Drag {
    int button = 0; // 0 none, EV_LEFT_CLICK or EV_RIGHT_CLICK
    int shape = SHAPE_NONE;
    int frame = 0;
    int lastColumn = 0, lastRow = 0;
    int startColumn = 0, startRow = 0;
    unsigned char before[FRAME_BYTES];
    long long entry = -1; // the history entry the press recorded, which the drag goes on amending
    int cells = 0;        // cells a pen stroke has drawn so far
};
Drag g_drag;

// The history entry's name for what the drag has done so far.
std::string Drag_Name() {
    const std::string frame = " in frame " + std::to_string(g_drag.frame);
    if (g_drag.shape == SHAPE_LINE) return "Line" + frame;
    if (g_drag.shape == SHAPE_RECTANGLE) return "Rectangle" + frame;
    if (g_drag.button == EV_RIGHT_CLICK) return "Erase" + frame;
    return "Stroke (" + std::to_string(g_drag.cells) + (g_drag.cells == 1 ? " LED)" : " LEDs)") + frame;
}

bool In_Grid(int column, int row) {
    return column >= 0 && row >= 0 && column < Active_Width() && row < 8;
}

bool Shift_Held() {
    int keys = 0;
    GetGlobalMouseState(nullptr, nullptr, nullptr, nullptr, nullptr, &keys);
    return (keys & 1) != 0;
}

// The shape from the press to (column, row) over the frame as it was at the press.
void Draw_Shape(int column, int row) {
    unsigned char* frame = ucWorkspace + g_drag.frame * FRAME_BYTES;
    std::memcpy(frame, g_drag.before, FRAME_BYTES);
    auto put = [&](int c, int r) {
        if (In_Grid(c, r)) Frame_Set_Pixel(frame, c, r, ucPenColor);
    };
    if (g_drag.shape == SHAPE_LINE)
        Line_Cells(g_drag.startColumn, g_drag.startRow, column, row, put);
    else
        Rect_Cells(g_drag.startColumn, g_drag.startRow, column, row, Shift_Held(), put);
    Show_Display(0);
}

// Continues a pen or eraser stroke to (column, row): every cell on the way, each drawn and logged
// as a click on it would be.
void Stroke_To(int column, int row) {
    const unsigned char colour = g_drag.button == EV_LEFT_CLICK ? ucPenColor : 0;
    bool first = true, drawn = false;
    Line_Cells(g_drag.lastColumn, g_drag.lastRow, column, row, [&](int c, int r) {
        if (first) { // the cell the stroke already holds
            first = false;
            return;
        }
        if (!In_Grid(c, r)) return;
        Set_Pixel(c, r, colour);
        Log_Cell(c, r);
        drawn = true;
        ++g_drag.cells;
    });
    if (!drawn) return;
    History_Amend_Frame(g_drag.entry, Drag_Name());
    Show_Display(0);
}

int Press(int event) {
    int column = 0, row = 0;
    g_drag.button = 0;
    if (event == EV_LEFT_CLICK) {
        Undo(); // taken even when the click then lands outside the grid
        const bool inside = Pointer_Cell(&column, &row);
        if (iShapeTool != SHAPE_NONE) {
            if (!inside) return 0;
            g_drag = {EV_LEFT_CLICK, iShapeTool, iFrame, column, row, column, row, {}, -1, 0};
            std::memcpy(g_drag.before, ucWorkspace + iFrame * FRAME_BYTES, FRAME_BYTES);
            Draw_Shape(column, row);
            History_Record_Frame(Drag_Name());
            g_drag.entry = History_Serial();
            return 0;
        }
        if (!inside) return 0;
        if (ucFill) { // a drag in fill mode fills once, here
            Flood_Fill(ucWorkspace + iFrame * FRAME_BYTES, Active_Width(), column, row, ucPenColor,
                       ucFillInfo);
            History_Record_Frame("Fill in frame " + std::to_string(iFrame));
            Show_Display(0);
            return 0;
        }
        Set_Pixel(column, row, ucPenColor);
    } else {
        // Erasing takes no snapshot and never fills.
        if (!Pointer_Cell(&column, &row)) return 0;
        Set_Pixel(column, row, 0);
    }
    g_drag.button = event;
    g_drag.shape = SHAPE_NONE;
    g_drag.frame = iFrame;
    g_drag.lastColumn = column;
    g_drag.lastRow = row;
    g_drag.cells = 1;
    History_Record_Frame(Drag_Name());
    g_drag.entry = History_Serial();
    Show_Display(0);
    Log_Cell(column, row);
    return 0;
}

} // namespace

int Module_Draw(int, int, int event, void*, int, int) {
    if (iShapeTool == SHAPE_SELECT && event != EV_RIGHT_CLICK) {
        // The Select tool's press, drag and release; a right click still erases.
        if (ucPlayFlag) return 0;
        int column = 0, row = 0;
        const bool inside = Pointer_Cell(&column, &row);
        if (event == EV_LEFT_CLICK) {
            if (inside) Selection_Press(column, row);
        } else if (event == EV_MOUSE_DRAG) {
            Selection_Drag(column, row);
        } else if (event == EV_MOUSE_RELEASE) {
            Selection_Release(column, row);
        }
        return 0;
    }
    if (event == EV_LEFT_CLICK || event == EV_RIGHT_CLICK) {
        if (ucPlayFlag) return 0;
        return Press(event);
    }
    if (event != EV_MOUSE_DRAG && event != EV_MOUSE_RELEASE) return 0;
    if (g_drag.button == 0) return 0;
    // Playback or a frame change in the middle of a drag ends it where it was.
    if (ucPlayFlag || iFrame != g_drag.frame) {
        g_drag.button = 0;
        return 0;
    }
    int column = 0, row = 0;
    Pointer_Cell(&column, &row);
    if (g_drag.shape != SHAPE_NONE) {
        if (column != g_drag.lastColumn || row != g_drag.lastRow || event == EV_MOUSE_RELEASE) {
            Draw_Shape(column, row);
            History_Amend_Frame(g_drag.entry, Drag_Name());
        }
    } else if (column != g_drag.lastColumn || row != g_drag.lastRow) {
        Stroke_To(column, row);
    }
    g_drag.lastColumn = column;
    g_drag.lastRow = row;
    if (event == EV_MOUSE_RELEASE) g_drag.button = 0;
    return 0;
}

void Show_Tool() {
    const std::string text = iShapeTool == SHAPE_LINE        ? Words::tr("Drawing: line")
                             : iShapeTool == SHAPE_RECTANGLE ? Words::tr("Drawing: rectangle")
                             : iShapeTool == SHAPE_SELECT    ? Words::tr("Drawing: select")
                             : ucFill                        ? Words::tr("Drawing: fill")
                                                             : Words::tr("Drawing: pen");
    SetCtrlAttribute(iPanelMain, MAIN_TOOL_LABEL, ATTR_LABEL_TEXT, text.c_str());
}

int Tool_Select(int, int control, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    const int shape = control == MAIN_LINE_TOOL     ? SHAPE_LINE
                      : control == MAIN_RECT_TOOL   ? SHAPE_RECTANGLE
                      : control == MAIN_SELECT_TOOL ? SHAPE_SELECT
                                                    : SHAPE_NONE;
    // A second click on the tool in use goes back to the pen or fill mode it was chosen from.
    iShapeTool = iShapeTool == shape ? SHAPE_NONE : shape;
    Show_Tool();
    return 0;
}
