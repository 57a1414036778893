// The Port panel of Settings > Port….
#include "app/port_dialog.h"

#include "app/panels.h"
#include "app/settings.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb.h"
#include "wiring/catalogue.h"

#include <sys/stat.h>

#include <string>

namespace {

int iPanelPort = 0;
Port_Choices shown; // what the list offers now

int Port_Handle() {
    if (iPanelPort <= 0) iPanelPort = LoadPanel(0, UIR_FILE, PORT);
    return iPanelPort;
}

// Fills the list from the ports listed now, on choice path (or the remembered one when it is gone).
void Fill_List(const std::string& path) {
    shown = Port_Choices_For(Usb_Serial_Ports(), path);
    DeleteListItem(iPanelPort, PORT_LIST, 0, -1);
    for (const std::string& text : shown.texts) InsertListItem(iPanelPort, PORT_LIST, -1, text.c_str());
    SetCtrlVal(iPanelPort, PORT_LIST, shown.current);
}

std::string Typed_Path() {
    char text[1024] = {};
    GetCtrlVal(iPanelPort, PORT_PATH, text, sizeof text);
    std::string path = text;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    while (!path.empty() && path.front() == ' ') path.erase(0, 1);
    if (!path.empty() && path.find('/') == std::string::npos) path = "/dev/" + path;
    return path;
}

void Accept() {
    const std::string typed = Typed_Path();
    if (!typed.empty()) {
        if (const char* problem = Port_Path_Problem(typed.c_str()); *problem) {
            SetCtrlAttribute(iPanelPort, PORT_PROBLEM, ATTR_LABEL_TEXT, problem);
            return;
        }
        // A port the system does not list (a pseudo-terminal) is offered like --port PATH, so the
        // transfer finds it by its path.
        bool listed = false;
        for (const Usb_Port_Info& p : Usb_Serial_Ports()) listed = listed || p.path == typed;
        if (!listed) Usb_Add_Port(typed, typed);
        Settings_Set_Port(typed);
    } else {
        int index = 0;
        GetCtrlVal(iPanelPort, PORT_LIST, &index);
        if (index >= 0 && index < int(shown.paths.size())) Settings_Set_Port(shown.paths[std::size_t(index)]);
    }
    HidePanel(iPanelPort);
}

} // namespace

const char* Port_Path_Problem(const char* path) {
    struct stat st {};
    return ::stat(path, &st) != 0 ? "no such port" : "";
}

int Port_Panel_Handle() { return iPanelPort; }

void Port_Discard() {
    if (iPanelPort > 0) DiscardPanel(iPanelPort);
    iPanelPort = 0;
}

void Choose_Port() {
    if (Port_Handle() <= 0) return;
    Fill_List(Settings_Port());
    SetCtrlVal(iPanelPort, PORT_PATH, "");
    SetCtrlAttribute(iPanelPort, PORT_PROBLEM, ATTR_LABEL_TEXT, "");
    DisplayPanel(iPanelPort);
}

int Port_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) HidePanel(iPanelPort);
    return 0;
}

int Port_Control(int, int control, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    switch (control) {
    case PORT_REFRESH: {
        // The choice on show stays chosen while it is still there.
        int index = 0;
        GetCtrlVal(iPanelPort, PORT_LIST, &index);
        const std::string path =
            index >= 0 && index < int(shown.paths.size()) ? shown.paths[std::size_t(index)] : Settings_Port();
        Fill_List(path);
        break;
    }
    case PORT_OK: Accept(); break;
    case PORT_CANCEL: HidePanel(iPanelPort); break;
    default: break;
    }
    return 0;
}
