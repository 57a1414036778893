// The selection on the chain's canvas: the Select tool's rectangle, moving it by drag or keys,
// deleting it, the region clipboard with its floating paste, and the transforms of the selection
// (or of the whole chain) on a run of frames. Every change takes one undo snapshot.
#pragma once

#include "document/transform.h"

struct Selection_State {
    bool active = false;
    Region region{};            // within the chain while active
    bool floating = false;      // a pasted region, not yet placed: shown over under
    int floatX = 0, floatY = 0; // its top left, which may lie off the chain while it is moved
    int frame = 0;              // the frame it floats over
    unsigned char under[192] = {};
    Region_Clip clip{}; // the floating LEDs
};
extern Selection_State sSelection;
// The region clipboard, its own and apart from the frame copy buffer; w = 0 while empty.
extern Region_Clip sRegionClip;
extern int iRegionClipX, iRegionClipY; // where it was copied from

// The Select tool's mouse: a press inside the selection starts a move, elsewhere a new rectangle
// (placing a floating paste first); drags follow the pointer's cell; the release ends either.
void Selection_Press(int column, int row);
void Selection_Drag(int column, int row);
void Selection_Release(int column, int row);

// Keys with a selection: arrows move by one LED (by 8 with shift), Delete clears it, Escape ends
// the selection (placing a floating paste), Enter places a floating paste. False when there is
// no selection, so the key does what it did without one.
bool Selection_Key(int key, int modifiers);

void Selection_All();
void Selection_Clear(); // places a floating paste and forgets the selection
// Copies the selection into the region clipboard; false without a selection.
bool Selection_Copy();
bool Selection_Cut();
// Pastes the region clipboard as a floating selection at (x, y), to be placed into frames frames
// from the current one.
void Selection_Paste(int x, int y, int frames);
void Selection_Place();
// A transform of the selection, or of the whole chain without one, on frames frames from the
// current one; the quarter turns of the whole chain turn each module. False (nothing done) when it
// cannot apply (a quarter turn of a selection that is not square).
bool Selection_Transform(Transform t, int frames);
// Whether a quarter turn applies now.
bool Selection_Can_Quarter_Turn();

// Called at the end of every redraw of the current frame: carries a floating paste to a new current
// frame and draws the outline over the canvases.
void Selection_Show();
// Whenever what the selection offers changes, the selection hook (wiring/hooks.h) is told; the
// shell dims the transforms it cannot do.
