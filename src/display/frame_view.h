// What the editor shows around the current frame besides its LEDs: the onion skin of the previous
// frame, the frame's whole time and palette number, the highlighted pen swatch, and the frame
// strip of thumbnails. None of it touches the store, a file or an export.
#pragma once

#include "display/play_step.h"

extern unsigned char ucOnionSkin; // non-zero: show the previous frame's LEDs dimly while not playing

// Timer ticks the preview holds frame f, fades included, stepped through the playback state
// machine on a copy of its state; -1 for a frame with the end marker (playback leaves it at once).
int Frame_Ticks(const Play_Source& source, int frame);

// The previous frame's lit LEDs that are dark in the current one, as (column, row) cells: the pure
// core of the onion skin. Returns how many were written to cells (at most 8 x 64).
struct Onion_Cell {
    int column;
    int row;
    unsigned char colour;
};
int Onion_Cells(const unsigned char* previous, const unsigned char* current, int width, Onion_Cell* cells);

// Frames the pen's swatch (and only it) in the highlight colour.
void Show_Pen_Swatch();

// Forgets what the swatches and the frame strip were last drawn with, so that the next redraw draws
// them whole: for canvases made anew (new panels).
void Frame_View_Forget();

// Draws the onion skin over the current frame as a redraw would, without redrawing: for the moment
// playback stops, which redraws nothing.
void Show_Onion_Skin();

// Called by every redraw after the modules are drawn.
void Show_Frame_View(const Play_Shown& shown);

// The frame strip: which frame a click at x on the strip means (-1: none), and its redraw around
// the current frame. Only the thumbnails in view are drawn, and of those only the ones whose
// pixels, palette colours, transition byte, place or framing changed since the last draw.
int Frame_Strip_Frame_At(int x);
void Frame_Strip_Draw(int current);
// Makes the next Frame_Strip_Draw draw the whole strip.
void Frame_Strip_Forget();
