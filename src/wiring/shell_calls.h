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
// What Module_Count does but the redraw and the playback stop: the module count from
// MAIN_MODULE_COUNT, the canvases and program buttons shown, the scroll region's width.
void Module_Count_Apply();
// Set by the shell at start-up: called whenever the edit history gains an entry or moves its
// marker, so that the History panel follows. Null: nothing to tell.
extern void (*pHistoryChanged)();
// Shows on the memory meter what the animation fills of a module; after every redraw of the current
// frame, which follows every edit.
void Show_Memory_Meter();
