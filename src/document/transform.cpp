// Transforms of a region or the whole chain, and the region clipboard, over one frame's planes.
#include "document/transform.h"

#include "document/store.h"

#include <cstring>

namespace {

// Changes LEDs of one frame by unpacking its planes into a grid of colour indices, transforming
// the grid and merging only the region's bits back. A shift without a region skips the grid and
// repeats Frame_Shift on the planes. Transform_Refusal has to pass first, because the steps after
// it index the grid and the planes without checking the region. The region clipboard works on the
// planes pixel by pixel, and a move is a copy, a clear and a paste in that order.
constexpr int COLUMNS = 64;

// The colour indices of one frame, row r column c at g[r * 64 + c], read or written a whole module
// slot at a time.
using Grid = unsigned char[8 * COLUMNS];

// Fills whole module slots, so x0 5 and x1 12 (exclusive) give columns 0..15. Columns of other
// slots stay uninitialised in g, and later steps must not take colours from them.
void Unpack(const unsigned char* frame, int x0, int x1, Grid g) {
    const int m0 = x0 >> 3, m1 = (x1 - 1) >> 3;
    for (int r = 0; r < 8; ++r) {
        const unsigned char* row = frame + r * ROW_BYTES;
        unsigned char* out = g + r * COLUMNS;
        for (int m = m0; m <= m1; ++m) {
            const unsigned p0 = row[3 * m], p1 = row[3 * m + 1], p2 = row[3 * m + 2];
            for (int b = 0; b < 8; ++b)
                out[8 * m + b] = static_cast<unsigned char>(((p0 >> b) & 1u) | (((p1 >> b) & 1u) << 1) |
                                                            (((p2 >> b) & 1u) << 2));
        }
    }
}

// Writes the LEDs of g inside r back into the planes; every other bit stays.
void Pack(unsigned char* frame, const Region& r, const Grid g) {
    // The region may start or end inside a module: x 6 and w 4 touch modules 0 and 1, with masks
    // 0xC0 and 0x03.
    const int m0 = r.x >> 3, m1 = (r.x + r.w - 1) >> 3;
    for (int y = r.y; y < r.y + r.h; ++y) {
        unsigned char* row = frame + y * ROW_BYTES;
        const unsigned char* in = g + y * COLUMNS;
        for (int m = m0; m <= m1; ++m) {
            unsigned mask = 0, p0 = 0, p1 = 0, p2 = 0;
            for (int b = 0; b < 8; ++b) {
                const int x = 8 * m + b;
                if (x < r.x || x >= r.x + r.w) continue;
                mask |= 1u << b;
                const unsigned c = in[x];
                p0 |= (c & 1u) << b;
                p1 |= ((c >> 1) & 1u) << b;
                p2 |= ((c >> 2) & 1u) << b;
            }
            // The masked bits are cleared before the OR, so an LED that is now off also loses its
            // old colour.
            row[3 * m] = static_cast<unsigned char>((row[3 * m] & ~mask) | p0);
            row[3 * m + 1] = static_cast<unsigned char>((row[3 * m + 1] & ~mask) | p1);
            row[3 * m + 2] = static_cast<unsigned char>((row[3 * m + 2] & ~mask) | p2);
        }
    }
}

// Rotates the square of side s at (x, y) of g by a quarter turn (cw) or three (ccw), or a half.
void Rotate_Square(Grid g, int x, int y, int s, Transform_Kind kind) {
    // The turn reads from a copy because g is both source and target. Its size limits s to 8,
    // which a square region within 8 rows cannot exceed.
    unsigned char copy[8 * 8];
    for (int r = 0; r < s; ++r)
        for (int c = 0; c < s; ++c)
            copy[r * 8 + c] = g[(y + r) * COLUMNS + x + c];
    for (int r = 0; r < s; ++r) {
        for (int c = 0; c < s; ++c) {
            // (c, r) of the result takes the source LED that the turn brings there.
            int sc = c, sr = r;
            // With s 8, the result's top right (c 7, r 0) takes source (0, 0): the top left corner
            // moves to the top right.
            if (kind == TRANSFORM_ROTATE_CW) {
                sc = r;
                sr = s - 1 - c;
            } else if (kind == TRANSFORM_ROTATE_CCW) {
                // Here the result's bottom left (c 0, r 7) takes source (0, 0).
                sc = s - 1 - r;
                sr = c;
            } else {
                sc = s - 1 - c;
                sr = s - 1 - r;
            }
            g[(y + r) * COLUMNS + x + c] = copy[sr * 8 + sc];
        }
    }
}

// Works in place and takes colours only from inside r, since Unpack may have left the rest of the
// grid unset.
void Apply(Grid g, const Region& r, const Transform& t) {
    const int x1 = r.x + r.w, y1 = r.y + r.h;
    switch (t.kind) {
    case TRANSFORM_FLIP_H:
        // Pairs are swapped from the edges inwards; the middle column of an odd width stays.
        for (int y = r.y; y < y1; ++y)
            for (int a = r.x, b = x1 - 1; a < b; ++a, --b) {
                unsigned char& p = g[y * COLUMNS + a];
                unsigned char& q = g[y * COLUMNS + b];
                const unsigned char keep = p;
                p = q;
                q = keep;
            }
        return;
    case TRANSFORM_FLIP_V:
        for (int a = r.y, b = y1 - 1; a < b; ++a, --b)
            for (int x = r.x; x < x1; ++x) {
                unsigned char& p = g[a * COLUMNS + x];
                unsigned char& q = g[b * COLUMNS + x];
                const unsigned char keep = p;
                p = q;
                q = keep;
            }
        return;
    case TRANSFORM_ROTATE_180:
        if (t.eachModule) {
            // Refusal allows eachModule only without a region, so r starts at column 0 and steps
            // of 8 land on module boundaries.
            for (int x = r.x; x < x1; x += 8)
                Rotate_Square(g, x, 0, 8, t.kind);
            return;
        }
        // A half turn is both flips, for any shape.
        Apply(g, r, Transform{.kind = TRANSFORM_FLIP_H});
        Apply(g, r, Transform{.kind = TRANSFORM_FLIP_V});
        return;
    case TRANSFORM_ROTATE_CW:
    case TRANSFORM_ROTATE_CCW:
        if (t.eachModule) {
            for (int x = r.x; x < x1; x += 8)
                Rotate_Square(g, x, 0, 8, t.kind);
        } else {
            Rotate_Square(g, r.x, r.y, r.w, t.kind);
        }
        return;
    case TRANSFORM_INVERT:
        // Subtracting from 7 flips all three plane bits: 5 becomes 2, and off becomes 7.
        for (int y = r.y; y < y1; ++y)
            for (int x = r.x; x < x1; ++x)
                g[y * COLUMNS + x] = static_cast<unsigned char>(7 - g[y * COLUMNS + x]);
        return;
    case TRANSFORM_REPLACE:
        for (int y = r.y; y < y1; ++y)
            for (int x = r.x; x < x1; ++x)
                if (g[y * COLUMNS + x] == t.from) g[y * COLUMNS + x] = t.to;
        return;
    case TRANSFORM_SHIFT: {
        // Each LED of the region takes the one steps away against the direction, or off.
        int dx = 0, dy = 0;
        switch (t.direction) {
        case DIR_UP:
            dy = -t.steps;
            break;
        case DIR_DOWN:
            dy = t.steps;
            break;
        case DIR_LEFT:
            dx = -t.steps;
            break;
        case DIR_RIGHT:
            dx = t.steps;
            break;
        }
        // Without the copy, a shift right or down would read cells it had already overwritten and
        // smear the first ones across the region.
        Grid copy;
        std::memcpy(copy, g, sizeof copy);
        for (int y = r.y; y < y1; ++y)
            for (int x = r.x; x < x1; ++x) {
                // In a region with x 2 and w 4 shifted right by 1, column 3 takes column 2, while
                // column 2 would take column 1, outside the region, and turns off.
                const int sx = x - dx, sy = y - dy;
                g[y * COLUMNS + x] =
                    sx >= r.x && sx < x1 && sy >= r.y && sy < y1 ? copy[sy * COLUMNS + sx] : 0;
            }
        return;
    }
    }
}

} // namespace

Region Chain_Region(int width) {
    return Region{0, 0, width, 8};
}

bool Region_Inside(const Region& r, int width) {
    // The minimum size of 1 matters to Unpack and Pack, which find the last module from the
    // region's last column.
    return r.w >= 1 && r.h >= 1 && r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= 8;
}

std::string Transform_Refusal(const Transform& t, const Region* region, int width) {
    // The region is checked before the transform's own settings, and the first reason found is the
    // one returned.
    const Region r = region ? *region : Chain_Region(width);
    if (!Region_Inside(r, width))
        return "the region " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) +
               "," + std::to_string(r.h) + " is not within the chain of " + std::to_string(width) +
               " x 8 LEDs";
    const bool quarter = t.kind == TRANSFORM_ROTATE_CW || t.kind == TRANSFORM_ROTATE_CCW;
    const bool turn = quarter || t.kind == TRANSFORM_ROTATE_180;
    if (t.eachModule && !turn) return "only a rotation turns each module on its own";
    if (t.eachModule && region)
        return "each module is turned whole: a rotation of each module takes no region";
    // Rotate_Square gets only the width as its side, so a differing height would turn the wrong
    // cells. Turning each module is exempt because every module is 8 x 8.
    if (quarter && !t.eachModule && r.w != r.h)
        return "a quarter turn needs a square region, not " + std::to_string(r.w) + " x " +
               std::to_string(r.h);
    if (t.kind == TRANSFORM_REPLACE && (t.from > 7 || t.to > 7)) return "the colours are 0 to 7";
    if (t.kind == TRANSFORM_SHIFT && t.steps < 0) return "a shift moves by 0 LEDs or more";
    return "";
}

void Transform_Frame(unsigned char* frame, int width, const Region* region, const Transform& t) {
    if (t.kind == TRANSFORM_SHIFT && !region) {
        // Exactly the frame shifts, which past eight steps up or down or a chain's width across
        // change nothing more.
        const int limit = t.direction == DIR_UP || t.direction == DIR_DOWN ? 8 : width;
        // The limit keeps a huge step count cheap: 1000 steps left on 16 columns run 16 times,
        // after which the active columns are already empty. Frame_Shift wants the last module's
        // index, here 16 / 8 - 1 = 1.
        for (int i = 0; i < t.steps && i < limit; ++i)
            Frame_Shift(frame, width / 8 - 1, t.direction);
        return;
    }
    const Region r = region ? *region : Chain_Region(width);
    Grid g;
    Unpack(frame, r.x, r.x + r.w, g);
    Apply(g, r, t);
    Pack(frame, r, g);
}

void Transform_Frames(unsigned char* frames, int first, int last, int width, const Region* region,
                      const Transform& t) {
    // Nothing happens when first is above last.
    for (int f = first; f <= last; ++f)
        Transform_Frame(frames + static_cast<long>(f) * FRAME_BYTES, width, region, t);
}

Region_Clip Region_Copy(const unsigned char* frame, const Region& r) {
    Region_Clip clip;
    clip.w = r.w;
    clip.h = r.h;
    // The clip is rebased to (0, 0), but its rows stay 64 cells apart whatever its width. The
    // region must lie inside the frame, as nothing is clipped here.
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            clip.cells[y * COLUMNS + x] = Frame_Get_Pixel(frame, r.x + x, r.y + y);
    return clip;
}

void Region_Clear(unsigned char* frame, const Region& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            Frame_Set_Pixel(frame, x, y, 0);
}

void Region_Paste(unsigned char* frame, int width, const Region_Clip& clip, int x, int y, bool mix) {
    for (int r = 0; r < clip.h; ++r) {
        const int ty = y + r;
        // Clipping is per cell, so x and y may be negative: at x -2 the clip's columns 0 and 1 are
        // dropped and column 2 lands in column 0.
        if (ty < 0 || ty >= 8) continue;
        for (int c = 0; c < clip.w; ++c) {
            const int tx = x + c;
            if (tx < 0 || tx >= width) continue;
            unsigned char colour = clip.cells[r * COLUMNS + c];
            // Colour 1 over colour 4 gives 5, and an off cell leaves what is under it; without mix
            // an off cell turns the LED off.
            if (mix) colour = static_cast<unsigned char>(colour | Frame_Get_Pixel(frame, tx, ty));
            Frame_Set_Pixel(frame, tx, ty, colour);
        }
    }
}

void Region_Move(unsigned char* frame, int width, const Region& r, int dx, int dy, bool mix) {
    // The copy comes before the clear, which would otherwise erase it, and the paste comes last so
    // that an overlapping target survives. With mix, the moved LEDs therefore never combine with
    // their own old positions.
    const Region_Clip clip = Region_Copy(frame, r);
    Region_Clear(frame, r);
    Region_Paste(frame, width, clip, r.x + dx, r.y + dy, mix);
}

void Transform_Store(const Transform& t, const Region* region, int first, int last) {
    // The width follows the module count at the time of the call, and first..last must lie within
    // the store.
    Transform_Frames(ucWorkspace, first, last, Active_Width(), region, t);
}
