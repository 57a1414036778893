// The animation as an animated GIF that plays like the preview: the loop playback shows, each
// picture drawn as the module canvases show it (fade levels and palette sheets included), each
// lasting the ticks the preview holds it. The playback state machine is stepped on a state of its
// own, so an export never moves the editor's frame, counters or canvases.
#pragma once

#include "display/play_step.h"

#include <functional>
#include <memory>
#include <string>

class QIODevice;

struct Gif_Options {
    int scale = 16;       // pixels per LED, 1..64
    int first = 0;        // the range starts as playback advances to this frame
    int count = -1;       // advances of the loop from there; -1: up to the end of the loop
    bool noFades = false; // every frame at full brightness for its 3h + 1 ticks
    int loops = 0;        // times the GIF plays (--loop): 0 for ever, 1 once, N: a loop count of N - 1
    bool globalPalette = false; // one colour table for the whole GIF (drawn twice: colours first)
    int threads = 0;      // threads that find, draw and encode the pictures; 0: one per core; 1: this one
    int module = -1;      // -1: the whole chain; 0..7: that module alone, as the module itself plays it
};

// The first byte of the frame store the pictures of an export read: the frame's module slot of
// options.module, or of module 0 for the whole chain (frames keep FRAME_BYTES apart either way).
const unsigned char* Gif_Pixels(const Gif_Options& options);
// The modules side by side in its pictures.
int Gif_Modules(const Gif_Options& options);

// The worker threads an export with these options uses: threads (0: the cores), fewer where the
// pictures are so large that so many at once would hold too much memory; 1 means none, the export
// runs on the calling thread alone.
int Gif_Export_Threads(const Gif_Options& options, int pictureWidth, int pictureHeight);

// The loop that playback shows once it runs: from frame 0 up to the first end marker after frame
// 0, or without one up to the last frame that holds pixels in the active modules. Its frames.
int Gif_Loop_Frames(const Play_Source& source, const unsigned char* workspace, int modules);

// The ticks of a range of the loop, stepped with the playback state machine: the range starts
// with the tick that advances to frame first (arming its fades as on every loop) and ends before
// the tick of the count-th advance after it.
class Gif_Timeline {
  public:
    Gif_Timeline(const Play_Source& source, int loopFrames, int first, int count);
    // The next tick: false when the range is over. picture is the redraw left on the canvases by
    // this tick when drawn is true; otherwise the canvases keep what they showed.
    bool Next(Play_Shown& picture, bool& drawn);
    int Ticks() const { return ticks; }       // ticks taken so far
    int Advances() const { return advances; } // advances begun so far, the first one included

  private:
    Play_Source source;
    Play_State state;
    int count;
    int ticks = 0;
    int advances = 0;
};

// Playback of the loop without end, tick by tick, as the preview runs it: one Gif_Timeline of the
// whole loop after another, each from the advance into frame 0 with its fades. What a module
// window and the terminal preview play.
class Gif_Loop_Player {
  public:
    Gif_Loop_Player(const Play_Source& source, int loopFrames) : source_(source), loopFrames_(loopFrames) {}
    // One tick: true and the redraw it left when it drew; false when the canvases keep what they
    // showed (and always for an empty loop).
    bool Tick(Play_Shown& picture);

  private:
    Play_Source source_;
    int loopFrames_;
    std::unique_ptr<Gif_Timeline> timeline_;
};

// The range an export covers, checked against the animation in the editor: false and a message
// when there is nothing to export or the range goes past the end of the loop.
struct Gif_Range {
    int first = 0;
    int count = 0;
    int loopFrames = 0;
};
bool Gif_Plan(const Gif_Options& options, Gif_Range& range, std::string& error);

// The interval of the playback timer in milliseconds: the length of one tick.
int Gif_Tick_Ms();

// Whole centiseconds of a picture shown from tick start to tick end, the rounding carried from
// picture to picture so that every picture ends at its true time rounded: round(end) - round(start).
int Gif_Delay_Cs(long long startTick, long long endTick, int tickMs);

enum Gif_Status : int { GIF_DONE, GIF_FAILED, GIF_CANCELLED };
// Told the advances done of the total after each one; returning false cancels the export.
using Gif_Progress = std::function<bool(int done, int total)>;

// Writes the GIF of the animation in the editor to out. With more than one thread the pictures are
// drawn, compared and encoded on worker threads, a run of them at a time, and written in order:
// the bytes are those of the one-thread export. Where no worker thread can be started, the export
// runs on the calling thread alone, as with threads 1.
Gif_Status Export_Gif(QIODevice& out, const Gif_Options& options, std::string& error,
                      const Gif_Progress& progress = {});
// Writes it to path ("-": standard output) through the run-time's file calls, as every file is
// saved: a failed export leaves no partial file where a temporary one could take its place, and a
// cancelled one leaves the old file as it was.
Gif_Status Export_Gif_File(const std::string& path, const Gif_Options& options, std::string& error,
                           const Gif_Progress& progress = {});
