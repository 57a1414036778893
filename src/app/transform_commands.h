// The Transform group's buttons, the Edit menu's region and transform items, the keys a selection
// takes, and the dimming that follows the selection.
#pragma once

int Transform_Button(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The Edit menu's region and transform items; false for any other item.
bool Transform_Menu(int menuItem);
// The run-time's key hook: every key the canvas handles, in this one place.
int Canvas_Key(int panel, int key, int modifiers);
// The module canvases' cursor key hook: F fills at the cursor, as a click there in fill mode does.
int Canvas_Cursor_Key(int panel, int control, int key);
// Dims what the selection cannot do and says what the transforms act on.
void Show_Selection_State();
