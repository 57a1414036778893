// Opening a project file named outside the file dialog: on the command line at start, or dropped on
// the main window. The same Load as File > Open, its dialog answered with the name.
#pragma once

// Opens path (file-system bytes) as File > Open would have opened it when chosen in the dialog. A
// file that cannot be opened says why ("ERROR LOADING FILE!") and leaves the animation as it was.
void Open_Project_Path(const char* path);

// The main window's file drop: opens the dropped file.
void Project_Dropped(int panel, const char* path);
