// Pictures and facts of the animation that every export needs: a frame drawn by the editor's own
// renderer, the end marker, and whether a frame holds pixels.
#pragma once

#include <QImage>

// Frame f at brightness level drawn by Show_Display: the active module canvases side by side
// (128 x 128 pixels each). Moves the current frame to f. A null image when a canvas is missing.
QImage Exchange_Render(int frame, int level);

// The first frame that holds the end marker; -1 when there is none.
int Exchange_End_Marker();
// Whether frame f holds a lit pixel in one of the active modules.
bool Exchange_Frame_Has_Pixels(int frame);
// Frames an export takes by default from frame 0: up to the end marker, or without one up to the
// last frame that holds pixels.
int Exchange_Default_End();
