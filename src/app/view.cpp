// The View menu, the onion skin switch, the frame strip's clicks and the frame number box.
#include "app/view.h"

#include "app/navigation.h"
#include "app/settings.h"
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
constexpr int MAX_ZOOM = 4;

bool bZoomFit = false; // View > Zoom to fit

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

int Zoom_To_Fit(int modules, int roomWidth, int roomHeight) {
    int best = 1;
    for (int z = 2; z <= MAX_ZOOM; ++z)
        if (MODULE_PIXELS * z * modules <= roomWidth && MODULE_AREA_HEIGHT + MODULE_PIXELS * (z - 1) <= roomHeight) best = z;
    return best;
}

bool View_Zoom_Fit() { return bZoomFit; }

void Set_View_Zoom_Fit(bool on) {
    bZoomFit = on;
    SetMenuBarAttribute(iPanelMain, MENU_ZOOM_FIT, ATTR_CHECKED, on ? 1 : 0);
    // While the zoom follows the window, a new zoom must not change the window in turn.
    SetPanelAttribute(iPanelMain, ATTR_SCROLL_FITS_WINDOW, on ? 0 : 1);
    Apply_View_Zoom();
}

void Set_View_Zoom(int zoom) {
    iZoom = zoom < 1 ? 1 : (zoom > MAX_ZOOM ? MAX_ZOOM : zoom);
    Apply_View_Zoom();
}

void Apply_View_Zoom() {
    if (bZoomFit) {
        int width = 0, height = 0;
        GetPanelAttribute(iPanelMain, ATTR_SCROLL_ROOM_WIDTH, &width);
        GetPanelAttribute(iPanelMain, ATTR_SCROLL_ROOM_HEIGHT, &height);
        iZoom = Zoom_To_Fit(iModuleCount + 1, width, height);
    }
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
    case MENU_ZOOM_FIT: {
        int checked = 0;
        GetMenuBarAttribute(iPanelMain, MENU_ZOOM_FIT, ATTR_CHECKED, &checked);
        Settings_Set_Zoom_Fit(checked != 0);
        Set_View_Zoom_Fit(checked != 0);
        return true;
    }
    // A zoom chosen by the user is kept as chosen: the zoom stops following the window.
    case MENU_ZOOM_IN:
    case MENU_ZOOM_OUT:
    case MENU_ZOOM_100: {
        const int zoom = menuItem == MENU_ZOOM_IN ? iZoom + 1 : menuItem == MENU_ZOOM_OUT ? iZoom - 1 : 1;
        if (bZoomFit) {
            Settings_Set_Zoom_Fit(false);
            bZoomFit = false;
            SetMenuBarAttribute(iPanelMain, MENU_ZOOM_FIT, ATTR_CHECKED, 0);
            SetPanelAttribute(iPanelMain, ATTR_SCROLL_FITS_WINDOW, 1);
        }
        Set_View_Zoom(zoom);
        return true;
    }
    default: return false;
    }
}
