// Opening a project file named outside the file dialog: on the command line at start, or dropped on
// the main window. The same Load as File > Open, without its dialog.
#pragma once

#include <string>

// Opens path (file-system bytes) as File > Open would have opened it when chosen in the dialog. A
// file that cannot be opened says why ("ERROR LOADING FILE!") and leaves the animation as it was.
void Open_Project_Path(const char* path);

// The main window's file drop: opens the dropped file.
void Project_Dropped(int panel, const char* path);

// `qobrista FILE` with a recovery file on offer: the offer comes first. Opens path at once when
// nothing is offered; else it waits, with the Welcome panel shown, for the offer to be answered.
void Open_After_Recovery_Offer(const char* path);
// The offer was closed (Close, the close box): the waiting file is opened now, unless another was
// opened meanwhile.
void Open_Waiting_File();
// The offer was taken (Recover): the waiting file is not opened, and the Log says so.
void Drop_Waiting_File(unsigned long serialBefore);
// The file waiting for the offer's answer ("" for none).
std::string Waiting_File();
