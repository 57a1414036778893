// Settings > Port…: the Port panel, which lists the serial ports (Refresh lists them again) and
// takes a typed path instead, checked when OK is pressed.
#pragma once

// Opens the Port panel on the choice in effect.
void Choose_Port();
// Why a typed path (a bare name like "ttyUSB0" means one under /dev/) is refused: "no such port";
// "" when it exists.
const char* Port_Path_Problem(const char* path);
// The panel's handle once made; 0 before.
int Port_Panel_Handle();
// Discards the panel when it was made (at shutdown).
void Port_Discard();
int Port_Panel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Port_Control(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
