// Start-up, the five panels and their close callbacks, the module control tables, and the hardware
// type and module count callbacks.
#pragma once

// Panel handles, set once at start-up.
extern int iPanelMain;
extern int iPanelEdit;
extern int iPanelProgram;
extern int iPanelPalette;
extern int iPanelWelcome;

// Control ids by module number (iModule, iProgButton) and by pen colour (iColor).
extern const int iModule[8];
extern const int iProgButton[8];
extern const int iColor[8];

extern int iHardwareTyp; // hardware type 0 or 1, as last committed on MAIN_HARDWARE

// The file name the panels are loaded from.
constexpr const char* UIR_FILE = "QOBrista.uir";

// Registers every callback name of the panel resource with the run-time.
void Register_Callbacks();

// Start-up steps 1 to 7 (everything before the event loop): 0, or -1 when the run-time or a panel
// cannot be loaded. Split from App_Main so that tests and the command-line tool start the same way.
int App_Startup(int argc, char** argv);
// Discards the panels in load order.
void App_Shutdown();
// The program: start-up, event loop, shutdown. Exit status 0, or -1 as App_Startup.
int App_Main(int argc, char** argv);

int Main_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Edit_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Welc_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Pale_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);

int Hardware_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Module_Count(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
