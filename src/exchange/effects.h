// Effects: whole movements generated from one picture (scrolls, wipes, dissolves, a blink, a colour
// cycle), inserted as new frames after the current one; and the reversal and ping-pong of a run of
// frames. The frames come from a pure core (Effect_Frames), which the editor's Effects panel and
// `qobrista-cli effect` both go through by way of Effect_Apply.
#pragma once

#include "document/store.h"
#include "document/transform.h"

#include <array>
#include <string>
#include <vector>

enum Effect_Kind : int {
    EFFECT_SCROLL_OUT,
    EFFECT_SCROLL_IN,
    EFFECT_WIPE_ON,
    EFFECT_WIPE_OFF,
    EFFECT_DISSOLVE_IN,
    EFFECT_DISSOLVE_OUT,
    EFFECT_BLINK,
    EFFECT_CYCLE,
};

// The way the picture, or the wipe's edge, travels.
enum Effect_Direction : int { EFFECT_LEFT, EFFECT_RIGHT, EFFECT_UP, EFFECT_DOWN };

struct Effect_Request {
    Effect_Kind kind = EFFECT_SCROLL_OUT;
    Effect_Direction direction = EFFECT_LEFT;
    int count = 8;          // dissolves: frames; blink: pairs; cycle: frames
    unsigned seed = 1;      // dissolves: the order the LEDs come or go in
    int hold = 0;           // hold field of every generated frame, 0..62
    int fade = 0;           // fade field of every generated frame, 0..3
    // With a selection, the picture is what lies inside it: the chain's other LEDs start off.
    bool fromRegion = false;
    Region region{};
};

using Effect_Frame = std::array<unsigned char, FRAME_BYTES>;

// The kinds' names as the command line and the panel spell them ("scroll-out"), and back (-1: none).
const char* Effect_Kind_Name(Effect_Kind kind);
int Effect_Kind_From_Name(const std::string& name);
const char* Effect_Direction_Name(Effect_Direction direction);
int Effect_Direction_From_Name(const std::string& name);
// Whether the kind moves in a direction, and whether it takes a count.
bool Effect_Has_Direction(Effect_Kind kind);
bool Effect_Has_Count(Effect_Kind kind);

// How many frames the request makes for a chain of width columns (8 per module).
int Effect_Frame_Count(const Effect_Request& request, int width);

// The frames the request makes from picture (one frame's planes) on a chain of width columns, in
// order. Columns at or beyond width keep the picture's bits, as the horizontal shifts leave them,
// except in vertical scrolls, which move whole rows as the vertical shifts do.
std::vector<Effect_Frame> Effect_Frames(const unsigned char* picture, int width, const Effect_Request& request);

// The picture an effect starts from: frame itself, or with fromRegion only the LEDs inside region
// (the other active LEDs off; the slots beyond the chain as they are).
Effect_Frame Effect_Picture(const unsigned char* frame, int width, const Effect_Request& request);

// The order a dissolve takes the picture's lit LEDs in: their indices (y * width + x, row-major)
// shuffled by Fisher-Yates with std::mt19937 seeded with seed.
std::vector<int> Dissolve_Order(const unsigned char* picture, int width, unsigned seed);

struct Effect_Result {
    bool applied = false; // false: the user kept the frames that would have been pushed off the end
    int frames = 0;       // frames inserted (fewer than made where the capacity ends)
};

// Inserts the request's frames, made from the current frame's Effect_Picture, right after the
// current frame, which stays current and as it is;
// every new frame takes the current frame's palette number. Asks first, as the insert button does,
// when frames with pixels would be pushed off the end. One undo snapshot for the whole effect.
// The caller redraws.
Effect_Result Effect_Apply(const Effect_Request& request);

// Reverses frames first..first+n-1 (pixels, transition and palette bytes), within the capacity.
// One undo snapshot. Returns the frames reversed.
int Frames_Reverse(int first, int n);
// Inserts the run first..first+n-1 backwards right after it (asking before frames with pixels are
// pushed off the end). One undo snapshot. Returns the frames inserted; 0 when declined.
int Frames_Ping_Pong(int first, int n);
