// Starting the whole editor inside a test, as the program does before its event loop.
#pragma once

#include "app/panels.h"
#include "support/support.h"

#include <vector>

// Runs start-up with the resources next to the test executable. 0 on success.
inline int StartEditor() {
    static char name[] = "qobrista-test";
    static char* argv[] = {name, nullptr};
    SetResourceSearchPath(BinDir());
    return App_Startup(1, argv);
}
