// The Transform group, the Edit menu's region clipboard and transforms, and the canvas keys.
#include "app/transform_commands.h"

#include "document/draw.h"
#include "document/selection.h"
#include "document/store.h"
#include "exchange/region_picture.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <string>
#include <vector>

namespace {

// The preset 1 stands if the control gives no value. A count of 0 or less is raised to 1, while a
// large count passes through unchanged, as no upper limit is applied here.
int Transform_Frames_Wanted() {
    int frames = 1;
    GetCtrlVal(iPanelMain, MAIN_TRANSFORM_COUNT, &frames);
    return frames < 1 ? 1 : frames;
}

// Replace colour asks for the two colours, each from a list of the pen colours.
bool Ask_Colours(Transform& t) {
    std::vector<std::string> colours;
    // List position and colour number are the same, 0 to 7, so the index the popup returns is used
    // directly as the colour. Reordering or filtering the list would break that.
    for (int c = 0; c < 8; ++c)
        colours.push_back(c == 0 ? Words::tr("0 (off)") : std::to_string(c));
    const int from = ChoicePopup(Words::tr("Replace colour").c_str(), Words::tr("From colour a:").c_str(), colours, 0);
    // A negative index means no choice was made. Both answers are held in locals until the second
    // is in, so giving up at either list leaves t untouched.
    if (from < 0) return false;
    const int to = ChoicePopup(Words::tr("Replace colour").c_str(), Words::tr("To colour b:").c_str(), colours, 0);
    if (to < 0) return false;
    t.from = static_cast<unsigned char>(from);
    t.to = static_cast<unsigned char>(to);
    return true;
}

// The buttons and the menu both come through here, so the playback check covers them alike. False
// means refused during playback, given up in the colour lists, or reported as not done by
// Selection_Transform.
bool Run_Transform(Transform_Kind kind) {
    if (ucPlayFlag) return false;
    Transform t{.kind = kind};
    if (kind == TRANSFORM_REPLACE && !Ask_Colours(t)) return false;
    const bool done = Selection_Transform(t, Transform_Frames_Wanted());
    // Runs whatever the result, so the label and the dimming are read afresh from the selection
    // after each attempt.
    Show_Selection_State();
    return done;
}

Transform_Kind Kind_Of_Button(int control) {
    switch (control) {
    case MAIN_FLIP_H:
        return TRANSFORM_FLIP_H;
    case MAIN_FLIP_V:
        return TRANSFORM_FLIP_V;
    case MAIN_ROTATE_180:
        return TRANSFORM_ROTATE_180;
    case MAIN_ROTATE_CW:
        return TRANSFORM_ROTATE_CW;
    case MAIN_ROTATE_CCW:
        return TRANSFORM_ROTATE_CCW;
    case MAIN_INVERT:
        return TRANSFORM_INVERT;
    // Any control without a case of its own lands here and asks for colours, so a new transform
    // button needs its own case.
    default:
        return TRANSFORM_REPLACE;
    }
}

} // namespace

int Transform_Button(int, int control, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    Run_Transform(Kind_Of_Button(control));
    return 0;
}

// True says the item belongs to this group, not that it changed something: it is also returned
// when playback blocks the item.
bool Transform_Menu(int menuItem) {
    switch (menuItem) {
    case MENU_COPY_REGION:
        Copy_Region();
        break;
    case MENU_CUT_REGION:
        // Cut and paste bypass Run_Transform, so they check for playback themselves. Copy and
        // select all go ahead during playback.
        if (!ucPlayFlag) Cut_Region();
        break;
    case MENU_PASTE_REGION:
        if (!ucPlayFlag) Paste_Region();
        break;
    case MENU_SELECT_ALL:
        Selection_All();
        break;
    case MENU_FLIP_H:
        Run_Transform(TRANSFORM_FLIP_H);
        break;
    case MENU_FLIP_V:
        Run_Transform(TRANSFORM_FLIP_V);
        break;
    case MENU_ROTATE_180:
        Run_Transform(TRANSFORM_ROTATE_180);
        break;
    case MENU_ROTATE_CW:
        Run_Transform(TRANSFORM_ROTATE_CW);
        break;
    case MENU_ROTATE_CCW:
        Run_Transform(TRANSFORM_ROTATE_CCW);
        break;
    case MENU_INVERT:
        Run_Transform(TRANSFORM_INVERT);
        break;
    case MENU_REPLACE_COLOUR:
        Run_Transform(TRANSFORM_REPLACE);
        break;
    default:
        return false;
    }
    return true;
}

int Canvas_Key(int panel, int key, int modifiers) {
    if (panel != iPanelMain) return 0;
    // Keys the canvas takes only with a selection; without one they do what they did.
    return Selection_Key(key, modifiers) ? 1 : 0;
}

int Canvas_Cursor_Key(int panel, int control, int key) {
    if (panel != iPanelMain || key != 'F') return 0;
    // The click goes through the canvas as the mouse's does, with fill mode and no shape tool for
    // that one click: the same snapshot, history entry and redraw as a click in fill mode.
    const unsigned char fill = ucFill;
    const int tool = iShapeTool;
    ucFill = 1;
    iShapeTool = SHAPE_NONE;
    CanvasClickAtCursor(panel, control, 0);
    // Restored only after the click has returned, since the click reads these globals.
    ucFill = fill;
    iShapeTool = tool;
    return 1;
}

void Show_Selection_State() {
    // One answer drives both the buttons and the menu items, so they cannot disagree.
    const bool quarter = Selection_Can_Quarter_Turn();
    for (int control : {MAIN_ROTATE_CW, MAIN_ROTATE_CCW})
        SetCtrlAttribute(iPanelMain, control, ATTR_DIMMED, quarter ? 0 : 1);
    for (int item : {MENU_ROTATE_CW, MENU_ROTATE_CCW})
        SetMenuBarAttribute(iPanelMain, item, ATTR_DIMMED, quarter ? 0 : 1);
    char text[96];
    // A region 12 wide and 5 high reads "Selection 12x5" when untranslated. Passing the text
    // through "%s" keeps a percent sign in a translation from being taken as a format.
    if (sSelection.active)
        Fmt(text, "%s", Words::arg(Words::tr("Selection %1x%2"), {std::to_string(sSelection.region.w),
                                                                 std::to_string(sSelection.region.h)}).c_str());
    else
        Fmt(text, "%s", Words::tr("Whole chain").c_str());
    SetCtrlAttribute(iPanelMain, MAIN_TRANSFORM_LABEL, ATTR_LABEL_TEXT, text);
}
