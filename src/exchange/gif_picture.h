// The pictures of an export, drawn without the editor's canvases: a frame at a brightness level
// from a palette sheet, composed of the same LED images the renderer copies, at S pixels per LED.
#pragma once

#include <QImage>

struct Gif_Look {
    int modules = 1;            // active modules, side by side
    int scale = 16;             // pixels per LED; 16 is the editor's cell
    unsigned background = 0;    // 0xRRGGBB of the module canvases' cell margins
};

constexpr int GIF_SCALE_MIN = 1;
constexpr int GIF_SCALE_MAX = 64;
// From this scale up the picture is the editor's LED picture; below it each LED is a square.
constexpr int GIF_SCALE_LED_PICTURE = 8;

int Gif_Picture_Width(const Gif_Look& look);
int Gif_Picture_Height(const Gif_Look& look);

// The editor's look: the active modules and the margin colour of the module canvases.
Gif_Look Gif_Editor_Look(int scale);
// The LED image sheet the renderer uses for a palette number (numbers without a sheet show 0).
const QImage* Gif_Sheet(int palette);

// Draws one frame's pixel planes (FRAME_BYTES) at a brightness level from a sheet into out
// (Format_RGB32, resized when needed; left null where there is no memory for it). At scale 16 the picture is pixel for pixel what the module
// canvases show side by side; from 8 up it is that picture scaled nearest-neighbour, and below 8
// each LED is a square of its colour.
void Gif_Draw_Picture(const Gif_Look& look, const unsigned char* frame, const QImage& sheet, int level,
                      QImage& out);
