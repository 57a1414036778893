// The shell's answers to the hooks of the floors below it: the lower floors report what happened and
// ask for what must follow; the shell draws, applies and shows it.
#include "app/shell_hooks.h"

#include "app/history_panel.h"
#include "app/meter.h"
#include "app/panels.h"
#include "app/tools.h"
#include "app/transform_commands.h"
#include "display/renderer.h"
#include "platform/ui/ui.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"
#include "wiring/shell_state.h"

#include <string>

namespace {

constexpr int ALERT_RED = 0xC00000;

void Show_Title(const std::string& name, bool unsaved) {
    SetPanelAttribute(iPanelMain, ATTR_TITLE, Window_Title(name, unsaved).c_str());
}

// The Log says which file could not be opened and why, and so does the status bar until the next
// message.
void Show_Open_Failure(const std::string& line) {
    SetCtrlVal(iPanelEdit, EDIT_LOG, (line + "\n").c_str());
    SetPanelStatusMessage(iPanelMain, line.c_str());
}

// The Welcome panel's offer: its line and button shown while a file is offered, hidden otherwise.
void Show_Recovery_Offer(const std::string& info, const std::string& button) {
    const bool shown = !info.empty();
    if (shown) {
        SetCtrlVal(iPanelWelcome, WELCOME_RECOVER_INFO, info.c_str());
        SetCtrlAttribute(iPanelWelcome, WELCOME_RECOVER, ATTR_LABEL_TEXT, button.c_str());
    }
    SetCtrlAttribute(iPanelWelcome, WELCOME_RECOVER, ATTR_VISIBLE, shown ? 1 : 0);
    SetCtrlAttribute(iPanelWelcome, WELCOME_RECOVER_INFO, ATTR_VISIBLE, shown ? 1 : 0);
}

void Show_Unreadable_Recovery(const std::string& line) {
    SetCtrlVal(iPanelWelcome, WELCOME_RECOVER_UNREADABLE, line.c_str());
    SetCtrlAttribute(iPanelWelcome, WELCOME_RECOVER_UNREADABLE, ATTR_VISIBLE, line.empty() ? 0 : 1);
}

// Unsaved work that cannot be kept is said in the main window's status bar, in red, until it is
// kept again, and in the Log once each time it begins (or its reason changes).
void Show_Keeping(const std::string& line) {
    static std::string logged;
    SetPanelStatusAlert(iPanelMain, line.c_str(), ALERT_RED);
    if (!line.empty() && line != logged) SetCtrlVal(iPanelEdit, EDIT_LOG, (line + "\n").c_str());
    logged = line;
}

// The module count control's own commit; without the control's id the count gets no history entry.
void Commit_Count(bool recorded) {
    Module_Count(iPanelMain, recorded ? MAIN_MODULE_COUNT : 0, EV_COMMIT, nullptr, 0, 0);
}

} // namespace

void Register_Shell_Hooks() {
    Register_Redraw_Hook(Show_Display);
    Register_Drawn_Hook(Show_Memory_Meter);
    Register_Hardware_Type_Hook(Hardware_Apply);
    Register_Module_Count_Hook(Module_Count_Apply);
    Register_Module_Count_Commit_Hook(Commit_Count);
    Register_History_Hook(History_Panel_Follow);
    Register_Selection_Hook(Show_Selection_State);
    Register_Tool_Hook(Show_Tool);
    Register_Open_Document_Hook(Show_Title);
    Register_Open_Failure_Hook(Show_Open_Failure);
    Register_Recovery_Offer_Hook(Show_Recovery_Offer);
    Register_Unreadable_Recovery_Hook(Show_Unreadable_Recovery);
    Register_Keeping_Hook(Show_Keeping);
}
