// The drawing tool buttons and the label of the tool in use; the drawing itself is document/draw.
#include "app/tools.h"

#include "document/draw.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <string>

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
