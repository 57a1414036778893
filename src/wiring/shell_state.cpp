// The shell state shared by every subsystem.
#include "wiring/shell_state.h"

#include "wiring/catalogue.h"

// Holds the panel handles, control id tables and display state that subsystems share; the handles
// are zero until assigned.
int iPanelMain;
int iPanelEdit;
int iPanelProgram;
int iPanelPalette;
int iPanelWelcome;
int iPanelHistory;

const int iModule[8] = {MAIN_MODULE_0, MAIN_MODULE_1, MAIN_MODULE_2, MAIN_MODULE_3,
                        MAIN_MODULE_4, MAIN_MODULE_5, MAIN_MODULE_6, MAIN_MODULE_7};
// The ids are not consecutive: index 0 gives 42, index 1 gives 16, so they cannot be computed from
// the module number.
const int iProgButton[8] = {MAIN_PROGRAM_0, MAIN_PROGRAM_1, MAIN_PROGRAM_2, MAIN_PROGRAM_3,
                            MAIN_PROGRAM_4, MAIN_PROGRAM_5, MAIN_PROGRAM_6, MAIN_PROGRAM_7};
const int iColor[8] = {MAIN_COLOR_0, MAIN_COLOR_1, MAIN_COLOR_2, MAIN_COLOR_3,
                       MAIN_COLOR_4, MAIN_COLOR_5, MAIN_COLOR_6, MAIN_COLOR_7};

int iHardwareTyp = 0;
int iZoom = 1;
