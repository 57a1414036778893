// One-level undo, the frame clipboard, and frame insertion and removal.
#pragma once

#include "document/store.h"

extern unsigned char ucUndoWorkspace[STORE_FRAMES * FRAME_BYTES];
extern unsigned char ucUndoTransition[STORE_FRAMES];
extern unsigned char ucUndoPalette[STORE_FRAMES];
extern int iUndoFrame;
extern int iUndoFrameCount; // frames the snapshot took: the capacity in force when it was taken
extern unsigned char ucCopyWorkspace[STORE_FRAMES * FRAME_BYTES];
extern unsigned char ucCopyTransition[STORE_FRAMES];
extern unsigned char ucCopyPalette[STORE_FRAMES];
extern int iCopyBufferLen;

void Undo();
void Undo_Restore();
void Frame_Copy(int n);
void Frame_Paste();
void Frame_Insert(int n);
void Frame_Remove(int n);
// The insertion of the insert button: asks before frames with pixels are pushed off the end.
// True when the frames were inserted (so the caller redraws), false when the user declined.
bool Insert_Confirm(int n);
