// The calls up into the shell that a subsystem's behaviour needs: Load applies the hardware type
// and the module count it read through the same callbacks the controls use, and every redraw
// brings the memory meter up to date. Defined in app/.
#pragma once

int Hardware_Select(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Module_Count(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// What Hardware_Select does but the redraw: the hardware type from MAIN_HARDWARE, the frame capacity
// and the type's controls. False (and nothing done) for a value that is no type. For callers that
// redraw once at their end.
bool Hardware_Apply();
// Shows on the memory meter what the animation fills of a module; after every redraw of the current
// frame, which follows every edit.
void Show_Memory_Meter();
