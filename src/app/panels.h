// Start-up, the five panels and their close callbacks, the module control tables, and the hardware
// type and module count callbacks.
#pragma once

#include "wiring/shell_calls.h"
#include "wiring/shell_state.h"

// The file name the panels are loaded from.
constexpr const char* UIR_FILE = "QOBrista.uir";

// Registers every callback name of the panel resource with the run-time.
void Register_Callbacks();

// Start-up steps 1 to 7 (everything before the event loop): 0, or -1 when the run-time or a panel
// cannot be loaded. Split from App_Main so that tests and the command-line tool start the same way.
// inOwnLanguage: the panels show the editor's own words in the user's language (LoadTranslation);
// only the editor asks for it, so the command-line tool always says everything as written.
int App_Startup(int argc, char** argv, bool inOwnLanguage = false);
// Discards the panels in load order.
void App_Shutdown();
// The program: start-up, the project file named on the command line opened (if any), event loop,
// shutdown. Exit status 0, or -1 as App_Startup.
int App_Main(int argc, char** argv, const char* openPath = nullptr);

int Main_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Edit_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Welc_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Pale_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
// The Programming panel's close box: hides it, except while a transfer runs.
int Prog_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
// "Recover unsaved animation" on the Welcome panel, on commit.
int Welcome_Recover(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

