// Pictures in: a PNG (or any picture Qt reads) or an animated GIF turned into frames, each pixel of
// an LED the nearest pen colour of one palette. The steps are pure functions over pictures and
// arrays; Import_Decode runs them on a file's bytes and Import_Store writes the result into frames.
#pragma once

#include <QByteArray>
#include <QImage>

#include <string>
#include <vector>

#include <QIODevice>

#include <functional>

constexpr int IMPORT_MAX_SIDE = 4096; // larger pictures are refused before they are decoded
// An import decodes no more pixels than this in all (2^31: 128 frames of 4096 x 4096), so that no
// GIF takes minutes; a scan of its blocks tells before the first picture is decoded.
constexpr long long IMPORT_MAX_PIXELS = 1LL << 31;

// How a picture maps onto frames.
struct Import_Layout {
    int modules = 1; // modules in the chain
    int scale = 1;   // pixels per LED (the picture is read at the LED centres); 0: scaled to fit
    int frames = 1;  // frames side by side in the picture (a strip)
};

// The layout of a width x height picture: modules 1..8, or 0 to take the count from the picture
// (1 for a strip). One frame is 8·N x 8 pixels, or k times that on both sides (read at the LED
// centres); a strip is F such frames side by side. Other sizes are scaled to fit with fit (to the
// nearest whole number of frames for a strip; without modules, to the chain nearest the picture's
// aspect), else refused: false and error names the size and the sizes expected.
bool Import_Plan(int width, int height, int modules, bool strip, bool fit, Import_Layout& layout,
                 std::string& error);

// The pen colour (0..7) whose colour in colours (0xRRGGBB, pen colour 0 first) is nearest to
// colour in RGB space; the lower pen colour of two equally near.
unsigned char Nearest_Pen(QRgb colour, const int colours[8]);
// The hold field whose (3h + 1) ticks of tickMs come nearest to delayMs, within 0..62 (the lower of
// two equally near).
int Hold_For_Delay(int delayMs, int tickMs);
// A GIF delay in milliseconds as browsers show it: 0 and 1 cs are read as 10 cs.
int Gif_Delay_Ms(int delayCs);
// GIF delays made holds frame after frame, the rounding carried as the export carries its
// centiseconds: each frame's hold is the one that ends it nearest to the time the GIF ends it, so
// the imported frames keep within half a hold step (30 ms at 20 ms ticks) of the GIF's times. A
// delay no hold reaches (above 3h + 1 = 187 ticks) is cut to the longest hold and not carried on.
struct Hold_Carry {
    long long gifMs = 0;  // where the GIF's frames so far end
    long long heldMs = 0; // where the imported frames so far end
    int Next(int delayMs, int tickMs);
};
// Frames of an animated PNG (its acTL chunk, before the first image data), 0 for any other file.
int Png_Animation_Frames(const QByteArray& bytes);

struct Import_Frame {
    std::vector<unsigned char> pens; // pen colour of each LED, row by row, 8·modules per row
    int hold = 0;
};
struct Import_Animation {
    int modules = 1;
    std::vector<Import_Frame> frames;
    int pngFrames = 0;  // frames of an animated PNG, of which the first was read; 0 for other files
    QRgb brightest = 0; // the brightest pixel read (its colour over black), before the gain
    bool lit = false;   // whether any LED came out on
};

// The frames of one picture laid out as layout says, every LED the nearest pen colour. Transparent
// pixels count as black (an LED that is off).
// Each pixel read is multiplied by gain (each channel, up to 255) before the nearest colour is
// chosen; brightest, when given, is raised to the brightest pixel read, before the gain (the largest
// channel of any pixel read, its colour over black).
std::vector<Import_Frame> Import_Frames_Of(const QImage& picture, const Import_Layout& layout,
                                           const int colours[8], double gain = 1.0,
                                           QRgb* brightest = nullptr);

struct Import_Request {
    int modules = 0;     // 1..8, or 0: as the picture's size says
    bool strip = false;  // frames side by side in one picture
    bool fit = false;    // scale a picture of any other size
    int colours[8] = {}; // the palette's pen colours, 0xRRGGBB
    int capacity = 1;    // frames the animation holds
    int tickMs = 20;     // the playback tick, for GIF delays
    double gain = 1.0;   // brightness factor of every pixel before the nearest colour
};
// A picture file's bytes as frames: a GIF frame by frame (composed, delays as holds), any other
// picture as one frame or a strip (hold 0). false and the reason in error for what is not a picture,
// a GIF without frames, a picture above IMPORT_MAX_SIDE on a side, a size that fits no layout, and
// more frames than the capacity.
// wrongSize, when given, tells whether it was the picture's size that fit no layout.
bool Import_Decode(const QByteArray& bytes, const Import_Request& request, Import_Animation& out,
                   std::string& error, bool* wrongSize = nullptr);

// The smallest whole gain above gain that would light an LED with the pen colours of the brightest
// pixel; 0 when none up to 255 would (a black picture).
int Import_Gain_Hint(QRgb brightest, const int colours[8], double gain);
// What an import left out or made of the picture, one sentence each, naming the picture as name:
// an animated PNG of which only the first frame was read; an animation whose every LED is off,
// with the brightest pixel and, when gainOption names the option, the gain that would light one
// ("try --gain 3").
std::vector<std::string> Import_Warnings(const Import_Animation& animation, const std::string& name,
                                         const Import_Request& request, const std::string& gainOption);

// How an import ended.
enum class Import_Status {
    Done,
    Refused,    // not a picture, damaged, too large, too many frames: error says why
    Wrong_Size, // the picture's size fits no layout (error says so; fit would scale it)
    Cancelled,  // progress returned false
    No_Memory,  // error names what could not be held: "a GIF screen of 4096 x 4096 pixels (64 MB)"
};
// Told the frames decoded so far of the frames the picture holds, after each one; returns false to
// stop the import (Cancel, Ctrl+C).
using Import_Progress = std::function<bool(int done, int total)>;
// Import_Decode of the picture on device (read from its start, seekable: a file or a buffer), which
// is never held whole: a GIF's blocks are scanned first, refusing more frames than the capacity or
// more than IMPORT_MAX_PIXELS decoded pixels with the figures, then its frames are decoded one at a
// time. Every picture is read without Qt's format conversions or scaling, which may start threads.
Import_Status Import_Read(QIODevice& device, const Import_Request& request, Import_Animation& out,
                          std::string& error, const Import_Progress& progress = {});

// Replaces the animation in the frame arrays: frames 0..capacity-1 cleared (palette number
// paletteNumber), the imported frames written from frame 0 with their holds, and the end marker in
// the frame after the last when there is one.
void Import_Store(const Import_Animation& animation, int paletteNumber, int capacity,
                  unsigned char* workspace, unsigned char* transition, unsigned char* palette);

// ---- The animation as the editor holds it ----

// The request for the editor's hardware type and capacity, the playback tick, and the pen colours
// of palette (palette 0 on type 0).
Import_Request Import_Request_Now(int modules, bool strip, bool fit, int palette);
// Import_Store into the frame store with the capacity in force, frame 0 current; palette numbers
// are palette on type 1, 0 on type 0. The undo snapshot is left alone and nothing is redrawn.
void Import_Replace(const Import_Animation& animation, int palette);
