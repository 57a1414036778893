// The shell state every subsystem reads: panel handles, the module and colour control tables and
// the hardware type. Set by the shell at start-up and by its hardware type callback.
#pragma once

// Panel handles, set once at start-up.
extern int iPanelMain;
extern int iPanelEdit;
extern int iPanelProgram;
extern int iPanelPalette;
extern int iPanelWelcome;
extern int iPanelHistory;

// Control ids by module number (iModule, iProgButton) and by pen colour (iColor).
extern const int iModule[8];
extern const int iProgButton[8];
extern const int iColor[8];

extern int iHardwareTyp; // hardware type 0 or 1, as last committed on MAIN_HARDWARE
extern int iZoom;        // the module canvases are shown at 1 to 4 screen pixels per image pixel
