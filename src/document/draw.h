// Pen and fill drawing on the module canvases.
#pragma once

extern unsigned char ucFill;             // 0 pen mode, non-zero fill mode

// The shape tools, chosen over the pen or fill mode until the mode button or the tool's own button
// is clicked again.
enum Shape_Tool : int { SHAPE_NONE = 0, SHAPE_LINE = 1, SHAPE_RECTANGLE = 2, SHAPE_SELECT = 3 };
extern int iShapeTool;
extern unsigned char ucFillInfo[8 * 64]; // flood fill marks, row r column c at r * 64 + c
extern int iVisable;                     // the Edit panel's visibility as last asked
extern char sText[128];                  // where log lines are formatted

// The drawing grid on the main panel: the module canvases sit side by side from this origin
// (relative to the panel's client area while its scroll region is not scrolled; scrolling moves the
// origin with the canvases), one 16 x 16 cell per LED, module m at GRID_LEFT + 128 m.
constexpr int GRID_LEFT = 0;
constexpr int GRID_TOP = 78;
constexpr int GRID_CELL = 16;
constexpr int GRID_CELL_SHIFT = 4; // log2 of GRID_CELL
constexpr int GRID_MODULE_WIDTH = 8 * GRID_CELL;

// Column and row of the cell under a point given relative to the panel's client area, rounding
// towards minus infinity; false when the point lies outside columns 0..width-1 and rows 0..7.
bool Grid_Cell(int dx, int dy, int width, int* column, int* row);
// The same at a zoom of 1 to 4: the canvases keep their origin and show each cell zoom times larger.
bool Grid_Cell_Zoomed(int dx, int dy, int width, int zoom, int* column, int* row);

// Four-connected flood fill of one frame's planes within columns 0..width-1 from (c0, r0) with
// colour pen, using marks (8 x 64) as scratch; the pure core of the fill mode.
void Flood_Fill(unsigned char* frame, int width, int c0, int r0, unsigned char pen, unsigned char* marks);

// Left press: a pixel, a fill, or the start of a line or rectangle (one undo snapshot each); a drag
// continues a pen or eraser stroke through every cell passed, or previews the shape; the release
// ends it.
int Module_Draw(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
