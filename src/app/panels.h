// Start-up, the five panels and their close callbacks, the module control tables, and the hardware
// type and module count callbacks.
#pragma once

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
// The hardware type and module count controls, on commit: the type or count applied, the frame
// redrawn, the change named in the history (a count committed without MAIN_MODULE_COUNT as the
// control, as a load does, is not).
int Hardware_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Module_Count(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// What Hardware_Select does but the redraw and the history entry: the hardware type from
// MAIN_HARDWARE, the frame capacity and the type's controls. False (and nothing done) for a value
// that is no type. For callers that redraw once at their end (the hardware type hook).
bool Hardware_Apply();
// What Module_Count does but the redraw, the playback stop and the history entry: the module count
// from MAIN_MODULE_COUNT, the canvases and program buttons shown, the scroll region's width.
void Module_Count_Apply();

// "Recover unsaved animation" on the Welcome panel, on commit: asks before unsaved changes are
// replaced, then recovers the offered file.
int Welcome_Recover(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

