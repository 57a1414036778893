// One-level undo, the frame clipboard, and frame insertion and removal.
#pragma once

#include "document/store.h"

extern unsigned char ucUndoWorkspace[STORE_FRAMES * FRAME_BYTES];
extern unsigned char ucUndoTransition[STORE_FRAMES];
extern unsigned char ucUndoPalette[STORE_FRAMES];
extern int iUndoFrame;
extern int iUndoFrameCount; // frames the snapshot took: the capacity in force when it was taken
extern int iUndoEmptyFrames; // the snapshot's pixel planes below this frame count are empty
extern unsigned char ucCopyWorkspace[STORE_FRAMES * FRAME_BYTES];
extern unsigned char ucCopyTransition[STORE_FRAMES];
extern unsigned char ucCopyPalette[STORE_FRAMES];
extern int iCopyBufferLen;

void Undo();
void Undo_Restore();
// Makes the snapshot's pixel planes of frames 0..frames-1 empty (its transition and palette bytes
// and its frame stay), as clearing the animation wants, without writing them.
void Undo_Mark_Empty(int frames);
// The snapshot's 192 pixel bytes of frame f as a restore would bring them back.
const unsigned char* Undo_Frame_Pixels(int f);
void Frame_Copy(int n);
void Frame_Paste();
void Frame_Insert(int n);
void Frame_Remove(int n);
// The insertion of the insert button: asks before frames with pixels are pushed off the end.
// True when the frames were inserted (so the caller redraws), false when the user declined.
bool Insert_Confirm(int n);
