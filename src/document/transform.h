// Selections and transforms on a frame's pixel planes: flips, rotations, invert, colour
// replacement and shifts of a region or of the whole chain, and the region clipboard's copy, clear,
// paste and move. Pure functions over frame bytes and a chain width, so the editor and
// qobrista-cli run the same code on any frame or run of frames.
#pragma once

#include "document/shift.h"

#include <string>

// A rectangle of LEDs on the chain's canvas of width x 8: columns x..x+w-1, rows y..y+h-1.
struct Region {
    int x = 0, y = 0, w = 0, h = 0;
};

// The whole active chain, columns 0..width-1 and rows 0..7.
Region Chain_Region(int width);
// Whether r has at least one LED and lies within columns 0..width-1 and rows 0..7.
bool Region_Inside(const Region& r, int width);

enum Transform_Kind : int {
    TRANSFORM_FLIP_H,
    TRANSFORM_FLIP_V,
    TRANSFORM_ROTATE_180,
    TRANSFORM_ROTATE_CW,  // 90 degrees clockwise
    TRANSFORM_ROTATE_CCW, // 90 degrees counter-clockwise
    TRANSFORM_INVERT,     // colour c becomes 7 - c
    TRANSFORM_REPLACE,    // colour from becomes colour to
    TRANSFORM_SHIFT,      // steps LEDs towards direction
};

struct Transform {
    Transform_Kind kind = TRANSFORM_FLIP_H;
    // The rotations turn each module's 8 x 8 on its own instead of the region; whole chain only.
    bool eachModule = false;
    unsigned char from = 0, to = 0; // TRANSFORM_REPLACE
    Direction direction = DIR_LEFT; // TRANSFORM_SHIFT
    int steps = 1;                  // TRANSFORM_SHIFT
};

// Why t cannot act on region (null: the whole chain) of a chain of width columns, or "" when it
// can: a region outside the chain, a quarter turn of a region that is not square, a per-module
// rotation given a region, a colour above 7, a negative shift.
std::string Transform_Refusal(const Transform& t, const Region* region, int width);

// Applies t to one frame's 192 bytes. region null means the whole chain: the active columns only
// (inactive module slots keep their bits), except that a shift without a region is exactly the
// frame shift of its direction, repeated (vertical shifts move whole rows, every slot included).
// What moves past the region's edge is lost and what comes in is off. The caller has checked
// Transform_Refusal.
void Transform_Frame(unsigned char* frame, int width, const Region* region, const Transform& t);
// The same on frames first..last (inclusive) of an array of frames.
void Transform_Frames(unsigned char* frames, int first, int last, int width, const Region* region,
                      const Transform& t);

// The region clipboard: a rectangle of colour indices, row r column c at cells[r * 64 + c].
struct Region_Clip {
    int w = 0, h = 0;
    unsigned char cells[8 * 64] = {};
};

Region_Clip Region_Copy(const unsigned char* frame, const Region& r);
// Turns every LED of r off.
void Region_Clear(unsigned char* frame, const Region& r);
// Places clip with its top left LED at (x, y); what falls outside columns 0..width-1 and rows 0..7
// is lost. mix: each colour index is ORed into the one under it, as a mixed frame paste does;
// otherwise it replaces it.
void Region_Paste(unsigned char* frame, int width, const Region_Clip& clip, int x, int y, bool mix);
// Moves the LEDs of r by (dx, dy): what they leave is off, what they cover is replaced (or ORed
// with mix), what leaves the chain is lost.
void Region_Move(unsigned char* frame, int width, const Region& r, int dx, int dy, bool mix);

// The store's operation that the editor and qobrista-cli both run: t on frames first..last of
// ucWorkspace, over the active chain. Takes no snapshot and does not redraw.
void Transform_Store(const Transform& t, const Region* region, int first, int last);
