// The View menu, the onion skin switch, the frame strip's clicks and the frame number box.
#include "app/view.h"

#include "app/navigation.h"
#include "display/frame_view.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"


namespace {

// The main panel's layout at zoom 1, as the resource gives it.
constexpr int MODULE_PIXELS = 128;     // one module canvas
constexpr int PROGRAM_BUTTON_TOP = 210; // under the canvases, in the scroll region with them
constexpr int PROGRAM_BUTTON_WIDTH = 96;
constexpr int MODULE_AREA_HEIGHT = 160; // the scroll region: the canvases and their program buttons

void Set_Onion(bool on) {
    ucOnionSkin = on ? 1 : 0;
    SetCtrlVal(iPanelMain, MAIN_ONION_SKIN, on ? 1 : 0);
    SetMenuBarAttribute(iPanelMain, MENU_ONION_SKIN, ATTR_CHECKED, on ? 1 : 0);
    Show_Display(0);
}

// Goes to frame f the way the slider does.
void Go_To(int frame) {
    if (frame < 0 || frame >= iMaxFrames) return;
    SetCtrlVal(iPanelMain, MAIN_FRAME, frame);
    Frame(iPanelMain, MAIN_FRAME, EV_COMMIT, nullptr, 0, 0);
}

} // namespace

int Onion_Skin(int, int, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    int on = 0;
    GetCtrlVal(iPanelMain, MAIN_ONION_SKIN, &on);
    Set_Onion(on != 0);
    return 0;
}

int Frame_Strip(int, int, int event, void*, int eventData1, int eventData2) {
    (void)eventData1;
    if (event != EV_LEFT_CLICK) return 0;
    Go_To(Frame_Strip_Frame_At(eventData2));
    return 0;
}

int Go_To_Frame(int, int, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    int frame = 0;
    GetCtrlVal(iPanelMain, MAIN_GO_FRAME, &frame);
    Go_To(frame);
    return 0;
}

int View_Zoom() { return iZoom; }

void Set_View_Zoom(int zoom) {
    iZoom = zoom < 1 ? 1 : (zoom > 4 ? 4 : zoom);
    Apply_View_Zoom();
}

void Apply_View_Zoom() {
    const int z = iZoom;
    const int module = MODULE_PIXELS * z;
    const int grown = MODULE_PIXELS * (z - 1);
    for (int m = 0; m < 8; ++m) {
        SetCtrlAttribute(iPanelMain, iModule[m], ATTR_ZOOM, z);
        SetCtrlAttribute(iPanelMain, iModule[m], ATTR_CTRL_LEFT, module * m);
        SetCtrlAttribute(iPanelMain, iProgButton[m], ATTR_CTRL_LEFT, module * m + (module - PROGRAM_BUTTON_WIDTH) / 2);
        SetCtrlAttribute(iPanelMain, iProgButton[m], ATTR_CTRL_TOP, PROGRAM_BUTTON_TOP + grown);
    }
    // The region scrolls what the window cannot show; the controls below it follow its bottom edge.
    SetPanelScrollSize(iPanelMain, module * (iModuleCount + 1), MODULE_AREA_HEIGHT + grown);
}

bool View_Menu(int menuItem) {
    switch (menuItem) {
    case MENU_ONION_SKIN: {
        int checked = 0;
        GetMenuBarAttribute(iPanelMain, MENU_ONION_SKIN, ATTR_CHECKED, &checked);
        Set_Onion(checked != 0);
        return true;
    }
    case MENU_ZOOM_IN: Set_View_Zoom(iZoom + 1); return true;
    case MENU_ZOOM_OUT: Set_View_Zoom(iZoom - 1); return true;
    case MENU_ZOOM_100: Set_View_Zoom(1); return true;
    default: return false;
    }
}
