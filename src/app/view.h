// The View menu and the controls around the current frame: zoom, onion skin, the frame strip and
// the frame number box.
#pragma once

int Onion_Skin(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Frame_Strip(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Go_To_Frame(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The View menu's items; false for an item that is not one of them.
bool View_Menu(int menuItem);

// The zoom of the module canvases, 1 to 4: each LED cell 16 x zoom screen pixels. The canvases and
// their program buttons lie in the main panel's scroll region, which the window grows to show
// within the screen; what does not fit scrolls.
int View_Zoom();
void Set_View_Zoom(int zoom);
// Lays the panel out for the zoom and module count in effect; with Zoom to fit, for the zoom that
// fits the window first.
void Apply_View_Zoom();
// View > Zoom to fit: the zoom follows the window's size (the largest at which every module shows
// whole); the window is no longer fitted to the zoom. On unless the user turned it off.
bool View_Zoom_Fit();
void Set_View_Zoom_Fit(bool on);
// The largest zoom step (1..4) at which `modules` canvases and their program buttons fit a region
// of roomWidth x roomHeight; 1 when none does.
int Zoom_To_Fit(int modules, int roomWidth, int roomHeight);
