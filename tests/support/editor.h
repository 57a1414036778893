// Starting the whole editor inside a test, as the program does before its event loop.
#pragma once

#include "app/panels.h"
#include "platform/ui/ui.h"
#include "support/support.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <vector>

// Runs start-up with the resources next to the test executable. 0 on success.
inline int StartEditor() {
    static char name[] = "qobrista-test";
    static char* argv[] = {name, nullptr};
    SetResourceSearchPath(BinDir());
    return App_Startup(1, argv);
}

// The hardware type and the module count set as the user sets them: the control's value, then its
// callback, as a commit.
inline void Set_Type(int type) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
}
inline void Set_Modules(int modules) {
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, modules - 1);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
}
