// The cells a stroke, a line or a rectangle covers: pure functions over grid coordinates, so a
// drag, the line tool and the rectangle tool draw exactly the same cells for the same points.
#pragma once

#include <cstdlib>

// Calls cell(column, row) for every cell of the straight line from (c0, r0) to (c1, r1), both ends
// included, in order from the start: Bresenham's line, so successive cells always touch (by a side
// or a corner) and a fast pointer leaves no gap. Points may lie outside the grid; the caller keeps
// what falls inside.
template <typename Cell> void Line_Cells(int c0, int r0, int c1, int r1, Cell&& cell) {
    const int dc = std::abs(c1 - c0), dr = -std::abs(r1 - r0);
    const int sc = c0 < c1 ? 1 : -1, sr = r0 < r1 ? 1 : -1;
    int error = dc + dr;
    for (;;) {
        cell(c0, r0);
        if (c0 == c1 && r0 == r1) return;
        const int twice = 2 * error;
        if (twice >= dr) {
            error += dr;
            c0 += sc;
        }
        if (twice <= dc) {
            error += dc;
            r0 += sr;
        }
    }
}

// Calls cell(column, row) once for every cell of the rectangle with corners (c0, r0) and (c1, r1)
// in any order: its outline, or with filled every cell inside it too.
template <typename Cell> void Rect_Cells(int c0, int r0, int c1, int r1, bool filled, Cell&& cell) {
    const int left = c0 < c1 ? c0 : c1, right = c0 < c1 ? c1 : c0;
    const int top = r0 < r1 ? r0 : r1, bottom = r0 < r1 ? r1 : r0;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (filled || r == top || r == bottom || c == left || c == right) cell(c, r);
}
