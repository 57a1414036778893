// GIF export: the playback state machine stepped tick by tick on its own state, each picture it
// leaves on the canvases drawn from the LED sheets and handed to the GIF writer as soon as the
// next one shows, so only two pictures are ever held; or, on worker threads, runs of those
// pictures drawn and encoded at once and written in order, a few runs held per worker.
#include "exchange/gif_export.h"

#include "display/renderer.h"
#include "document/store.h"
#include "exchange/gif_picture.h"
#include "exchange/gif_workers.h"
#include "exchange/gif_writer.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int DEFAULT_TICK_MS = 20;

// The run-time's file handle as the device the GIF writer writes to, so that a GIF is saved as
// every other file: beside the target and renamed into place, or in place after a backup copy.
class Run_Time_File : public QIODevice {
  public:
    explicit Run_Time_File(int handle) : handle_(handle) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (CVI_WriteFile(handle_, data, static_cast<long>(length)) == length) return length;
        failed_ = true;
        setErrorString(QString::fromStdString(GetFileErrorText()));
        return -1;
    }

  public:
    bool Failed() const { return failed_; }

  private:
    int handle_;
    bool failed_ = false;
};

bool Has_Pixels(const unsigned char* frame, int modules) {
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < 3 * modules; ++i)
            if (frame[row * ROW_BYTES + i] != 0) return true;
    return false;
}

// The first end marker after frame 0, or -1.
int End_Marker(const Play_Source& source) {
    for (int f = 1; f < source.maxFrames; ++f)
        if ((source.transition[f] & HOLD_MASK) == END_MARKER) return f;
    return -1;
}

std::string Range_Text(int first, int count) {
    return count == 1 ? "frame " + std::to_string(first)
                      : "frames " + std::to_string(first) + ".." + std::to_string(first + count - 1);
}

} // namespace

int Gif_Loop_Frames(const Play_Source& source, const unsigned char* workspace, int modules) {
    const int marker = End_Marker(source);
    if (marker > 0) return marker;
    // Without an end marker playback runs through the empty frames up to the capacity; the GIF
    // ends after the last frame that shows something.
    int end = 0;
    for (int f = 0; f < source.maxFrames; ++f)
        if (Has_Pixels(workspace + f * FRAME_BYTES, modules)) end = f + 1;
    return end;
}

Gif_Timeline::Gif_Timeline(const Play_Source& s, int loopFrames, int first, int n) : source(s), count(n) {
    // Playback as it runs: counters at rest on the frame before, so the first tick advances to
    // frame first and arms it. Frame 0 is reached at a wrap: through the end marker that ends the
    // loop, or past the last frame of the capacity.
    state.playing = 1;
    if (first > 0)
        state.frame = first - 1;
    else if (loopFrames < source.maxFrames && (source.transition[loopFrames] & HOLD_MASK) == END_MARKER)
        state.frame = loopFrames - 1;
    else
        state.frame = source.maxFrames - 1;
}

bool Gif_Timeline::Next(Play_Shown& picture, bool& drawn) {
    Play_State next = state;
    const Play_Tick_Result tick = Play_Tick(next, source);
    if (tick.advanced && advances == count) return false; // the first tick of what follows
    state = next;
    if (tick.advanced) ++advances;
    ++ticks;
    drawn = false;
    for (int i = 0; i < tick.shownCount; ++i)
        if (tick.shown[i].drawn) {
            picture = tick.shown[i];
            drawn = true;
        }
    return true;
}

bool Gif_Loop_Player::Tick(Play_Shown& picture) {
    if (loopFrames_ <= 0) return false;
    bool drawn = false;
    if (!timeline_ || !timeline_->Next(picture, drawn)) {
        timeline_ = std::make_unique<Gif_Timeline>(source_, loopFrames_, 0, loopFrames_);
        if (!timeline_->Next(picture, drawn)) return false;
    }
    return drawn;
}

const unsigned char* Gif_Pixels(const Gif_Options& options) {
    // A module's bytes lie at 3 x module within each row: a frame read from there is that module's
    // 8 columns as the first module of a chain of one.
    return ucWorkspace + (options.module >= 0 ? 3 * options.module : 0);
}

int Gif_Modules(const Gif_Options& options) { return options.module >= 0 ? 1 : iModuleCount + 1; }

bool Gif_Plan(const Gif_Options& options, Gif_Range& range, std::string& error) {
    if (options.scale < GIF_SCALE_MIN || options.scale > GIF_SCALE_MAX) {
        error = "the scale must be " + std::to_string(GIF_SCALE_MIN) + " to " + std::to_string(GIF_SCALE_MAX) +
                " pixels per LED";
        return false;
    }
    if (options.loops < 0 || options.loops > GIF_MAX_PLAYS) {
        error = "the GIF plays 1 to " + std::to_string(GIF_MAX_PLAYS) + " times, or 0 for ever";
        return false;
    }
    if (options.module > iModuleCount) {
        error = "module " + std::to_string(options.module + 1) + " is beyond the chain of " +
                std::to_string(iModuleCount + 1);
        return false;
    }
    range.loopFrames = Gif_Loop_Frames(Play_Source_Now(), Gif_Pixels(options), Gif_Modules(options));
    if (range.loopFrames == 0) {
        error = "no frames to export: there is no end marker and no frame holds pixels";
        return false;
    }
    const std::string loop = "the animation's loop is " + Range_Text(0, range.loopFrames);
    if (options.first < 0 || options.first >= range.loopFrames) {
        error = "frame " + std::to_string(options.first) + " is past the end: " + loop;
        return false;
    }
    range.first = options.first;
    range.count = options.count < 0 ? range.loopFrames - options.first : options.count;
    if (range.count < 1 || range.first + range.count > range.loopFrames) {
        error = Range_Text(range.first, range.count) + " go past the end: " + loop;
        return false;
    }
    return true;
}

int Gif_Tick_Ms() {
    int ms = 0;
    if (GetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_INTERVAL, &ms) != UI_OK || ms <= 0) return DEFAULT_TICK_MS;
    return ms;
}

int Gif_Delay_Cs(long long startTick, long long endTick, int tickMs) {
    auto rounded = [tickMs](long long tick) { return (tick * tickMs + 5) / 10; };
    return static_cast<int>(rounded(endTick) - rounded(startTick));
}

namespace {

// The colours of every picture, for a GIF with one colour table: stops once there are more than
// one table holds.
struct Colour_Collector {
    std::vector<QRgb> colours;
    std::unordered_set<QRgb> seen;
    bool Add(const QImage& input, int, std::string& error) {
        const QImage picture =
            input.format() == QImage::Format_RGB32 ? input : input.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            QRgb last = ~row[0];
            for (int x = 0; x < picture.width(); ++x) {
                if (row[x] == last) continue;
                last = row[x];
                if (seen.insert(last | 0xFF000000u).second) colours.push_back(last | 0xFF000000u);
                if (colours.size() > static_cast<std::size_t>(GIF_MAX_COLOURS)) {
                    error = "the animation has more than " + std::to_string(GIF_MAX_COLOURS) +
                            " colours, more than one colour table holds (leave out --global-palette)";
                    return false;
                }
            }
        }
        return true;
    }
    bool Finish(int, std::string&) { return true; }
};

// What a redraw shows: a frame at a brightness through a palette's sheet. The same again draws the
// same picture, so it need not be drawn.
struct Shown_Key {
    int frame = -1, level = -1, sheet = -1;
    // Whether shown differs from the last one seen, which it then becomes.
    bool Changed(const Play_Shown& shown) {
        const int s = Sheet_Index(shown.palette);
        if (shown.frame == frame && shown.level == level && s == sheet) return false;
        frame = shown.frame;
        level = shown.level;
        sheet = s;
        return true;
    }
};

// The LED image sheet a shown frame is drawn with; null, and why in error, when it is missing.
const QImage* Sheet_Of(const Play_Shown& shown, std::string& error) {
    const QImage* sheet = Gif_Sheet(shown.palette);
    if (!sheet) error = "the LED image sheet of palette " + std::to_string(Sheet_Index(shown.palette)) + " is missing";
    return sheet;
}

// Draws the pictures of the range one after another, as the preview shows them, and hands each to
// sink with the delay of the picture before it; the last delay goes to Finish.
template <class Sink>
Gif_Status Each_Picture(Sink& writer, const Gif_Range& range, const Play_Source& source, const Gif_Look& look,
                        const unsigned char* pixels, int tickMs, std::string& error,
                        const std::function<bool(int, int)>& progress) {
    Gif_Timeline timeline(source, range.loopFrames, range.first, range.count);
    Play_Shown shown;
    bool drawn = false;
    // The canvases during the first ticks, before the first redraw of the range (a fade-in keeps
    // the previous picture for its advancing tick), show the picture the GIF ends with, as on
    // every later loop: those ticks go to the last picture.
    long long lead = -1;
    long long start = 0; // tick at which the picture now shown began
    Shown_Key key;
    QImage previous;
    QImage picture;
    int reported = 0;
    while (timeline.Next(shown, drawn)) {
        const long long tick = timeline.Ticks() - 1;
        if (progress && timeline.Advances() != reported) {
            reported = timeline.Advances();
            if (!progress(reported - 1, range.count)) {
                error = "cancelled";
                return GIF_CANCELLED;
            }
        }
        if (!drawn || !key.Changed(shown)) continue;
        const QImage* sheetImage = Sheet_Of(shown, error);
        if (!sheetImage) return GIF_FAILED;
        // A picture handed to the writer is kept there; draw the next one into fresh memory.
        if (!picture.isDetached()) picture = QImage();
        Gif_Draw_Picture(look, pixels + shown.frame * FRAME_BYTES, *sheetImage, shown.level, picture);
        if (picture.isNull()) {
            error = "out of memory";
            return GIF_FAILED;
        }
        if (lead >= 0 && picture == previous) continue; // the same picture: it simply lasts longer
        if (lead < 0) {
            lead = tick;
            if (!writer.Add(picture, 0, error)) return GIF_FAILED;
        } else if (!writer.Add(picture, Gif_Delay_Cs(start - lead, tick - lead, tickMs), error)) {
            return GIF_FAILED;
        }
        start = tick;
        previous = picture;
    }
    if (lead < 0) {
        error = "the range shows no picture";
        return GIF_FAILED;
    }
    if (!writer.Finish(Gif_Delay_Cs(start - lead, timeline.Ticks(), tickMs), error)) return GIF_FAILED;
    return GIF_DONE;
}

// What the export on workers needs of its range.
struct Gif_Job {
    Gif_Range range;
    Play_Source source;
    Gif_Look look;
    const unsigned char* pixels = nullptr;
    int tickMs = 0;
    int width = 0;
    int height = 0;
};

// A redraw the timeline reached whose frame, level or sheet differs from the one before: a picture
// that may differ from the one shown.
struct Gif_Candidate {
    const unsigned char* frame = nullptr;
    const QImage* sheet = nullptr;
    int level = 0;
    long long tick = 0;
    int advances = 0; // advances begun up to its tick
};

// A run of candidates for one worker. It draws the candidate before the run first, so that it can
// tell whether the run's first picture is new and encode it against the picture shown before.
struct Gif_Run {
    bool hasBefore = false;
    Gif_Candidate before;
    std::vector<Gif_Candidate> candidates;
    // Filled in by the worker.
    std::vector<char> isNew;
    std::vector<Gif_Encoded_Frame> frames;
    std::string error;
    bool outOfMemory = false; // the worker could not get the memory the run needs
    bool done = false;
};

// How a worker tells this thread that a run is done.
struct Gif_Done_Signal {
    std::mutex mutex;
    std::condition_variable finished;
};

// A worker's own pictures and encoder, kept from run to run.
struct Gif_Worker_State {
    Gif_Frame_Encoder encoder;
    QImage shown;
    QImage next;
};

constexpr std::size_t RUN_CANDIDATES = 16; // candidates in a run: small runs keep memory low
constexpr int RUNS_PER_WORKER = 2;         // runs waiting or being worked on, per worker

void Work_On(Gif_Run& run, Gif_Worker_State& state, const Gif_Job& job) {
    const std::size_t n = run.candidates.size();
    run.isNew.assign(n, 0);
    run.frames.resize(n);
    bool hasShown = run.hasBefore;
    if (hasShown) Gif_Draw_Picture(job.look, run.before.frame, *run.before.sheet, run.before.level, state.shown);
    if (hasShown && state.shown.isNull()) throw std::bad_alloc();
    for (std::size_t i = 0; i < n; ++i) {
        const Gif_Candidate& c = run.candidates[i];
        Gif_Draw_Picture(job.look, c.frame, *c.sheet, c.level, state.next);
        if (state.next.isNull()) throw std::bad_alloc();
        if (hasShown && state.next == state.shown) continue; // the same picture: it simply lasts longer
        if (!state.encoder.Encode(hasShown ? &state.shown : nullptr, state.next, run.frames[i], run.error))
            return;
        run.isNew[i] = 1;
        std::swap(state.shown, state.next);
        hasShown = true;
    }
}

// The export on worker threads: this thread steps the timeline and hands out runs of candidates;
// the workers draw each candidate, keep those that differ from the picture before and encode them
// against it; this thread writes the frames in order, as the one-thread export would.
Gif_Status Export_Parallel(const Gif_Job& job, Gif_Writer& writer, Gif_Workers& workers,
                           std::vector<Gif_Worker_State>& states, std::deque<Gif_Run>& runs, Gif_Done_Signal& signal,
                           std::string& error, const std::function<bool(int, int)>& progress) {
    const Gif_Range& range = job.range;
    Gif_Timeline timeline(job.source, range.loopFrames, range.first, range.count);
    const std::size_t window = static_cast<std::size_t>(RUNS_PER_WORKER) * static_cast<std::size_t>(workers.Started());

    bool timelineOver = false;
    bool hasLast = false;
    Gif_Candidate last;
    Shown_Key key;
    // Fills the window with runs; false (and error) when a sheet is missing.
    auto fill = [&]() -> bool {
        while (!timelineOver && runs.size() < window) {
            Gif_Run run;
            run.hasBefore = hasLast;
            run.before = last;
            Play_Shown shown;
            bool drawn = false;
            while (run.candidates.size() < RUN_CANDIDATES) {
                if (!timeline.Next(shown, drawn)) {
                    timelineOver = true;
                    break;
                }
                if (!drawn || !key.Changed(shown)) continue;
                const QImage* sheetImage = Sheet_Of(shown, error);
                if (!sheetImage) return false;
                run.candidates.push_back({job.pixels + shown.frame * FRAME_BYTES, sheetImage, shown.level,
                                          timeline.Ticks() - 1, timeline.Advances()});
            }
            if (run.candidates.empty()) break;
            last = run.candidates.back();
            hasLast = true;
            runs.push_back(std::move(run));
            Gif_Run* posted = &runs.back(); // a deque keeps its elements in place as it grows at the back
            workers.Post([posted, &states, &job, &signal](int worker) {
                try {
                    Work_On(*posted, states[static_cast<std::size_t>(worker)], job);
                } catch (const std::bad_alloc&) {
                    posted->outOfMemory = true; // this thread tries the run again on its own
                }
                {
                    std::lock_guard<std::mutex> lock(signal.mutex);
                    posted->done = true;
                }
                signal.finished.notify_all();
            });
        }
        return true;
    };

    std::unique_ptr<Gif_Worker_State> own; // this thread's, for runs a worker could not do
    long long lead = -1;
    long long start = 0;
    int reported = 0;
    auto report = [&](int upTo) {
        for (; progress && reported < upTo; ++reported)
            if (!progress(reported, range.count)) return false;
        return true;
    };
    for (;;) {
        if (!fill()) return GIF_FAILED;
        if (runs.empty()) break;
        Gif_Run& run = runs.front();
        {
            std::unique_lock<std::mutex> lock(signal.mutex);
            signal.finished.wait(lock, [&run] { return run.done; });
        }
        if (run.outOfMemory) {
            // Where the workers' memory runs out (a limit on the process's address space) this
            // thread does the run itself, with memory of its own.
            if (!own) {
                own = std::make_unique<Gif_Worker_State>();
                if (!writer.Open_Encoder(own->encoder, error)) return GIF_FAILED;
            }
            run.error.clear();
            try {
                Work_On(run, *own, job);
            } catch (const std::bad_alloc&) {
                run.error = "out of memory";
            }
        }
        if (!run.error.empty()) {
            error = run.error;
            return GIF_FAILED;
        }
        for (std::size_t i = 0; i < run.candidates.size(); ++i) {
            const Gif_Candidate& c = run.candidates[i];
            if (!report(c.advances)) {
                error = "cancelled";
                return GIF_CANCELLED;
            }
            if (!run.isNew[i]) continue;
            const int delay = lead < 0 ? 0 : Gif_Delay_Cs(start - lead, c.tick - lead, job.tickMs);
            if (lead < 0) lead = c.tick;
            if (!writer.Add_Encoded(std::move(run.frames[i]), delay, error)) return GIF_FAILED;
            start = c.tick;
        }
        runs.pop_front();
    }
    if (!report(timeline.Advances())) {
        error = "cancelled";
        return GIF_CANCELLED;
    }
    if (lead < 0) {
        error = "the range shows no picture";
        return GIF_FAILED;
    }
    if (!writer.Finish(Gif_Delay_Cs(start - lead, timeline.Ticks(), job.tickMs), error)) return GIF_FAILED;
    return GIF_DONE;
}

// Working memory the workers may hold at once for their pictures (two each, drawn in 32-bit
// colour, and the colour indices of one): beyond it fewer workers start.
constexpr double WORKERS_PICTURE_BUDGET = 48.0 * 1024 * 1024;

} // namespace

int Gif_Export_Threads(const Gif_Options& options, int pictureWidth, int pictureHeight) {
    int threads = options.threads > 0 ? options.threads : Gif_Cores();
    const double perWorker = 10.0 * pictureWidth * pictureHeight;
    if (perWorker > 0) threads = std::min(threads, std::max(1, static_cast<int>(WORKERS_PICTURE_BUDGET / perWorker)));
    return std::max(1, threads);
}

Gif_Status Export_Gif(QIODevice& out, const Gif_Options& options, std::string& error,
                      const Gif_Progress& progress) {
    Gif_Range range;
    if (!Gif_Plan(options, range, error)) return GIF_FAILED;
    Play_Source source = Play_Source_Now();
    source.noFades = options.noFades;
    Gif_Look look = Gif_Editor_Look(options.scale);
    look.modules = Gif_Modules(options);
    const unsigned char* pixels = Gif_Pixels(options);
    const int tickMs = Gif_Tick_Ms();

    Gif_Writer_Options writing;
    writing.plays = options.loops;
    // One colour table must come before the first picture: the pictures are drawn once for their
    // colours, then again to be written. Each pass takes half of the progress.
    std::function<bool(int, int)> told = progress;
    if (options.globalPalette) {
        Colour_Collector collector;
        auto half = [&](int done, int total) { return !progress || progress(done / 2, total); };
        if (const Gif_Status status = Each_Picture(collector, range, source, look, pixels, tickMs, error, half);
            status != GIF_DONE)
            return status;
        writing.globalColours = std::move(collector.colours);
        told = [&](int done, int total) { return !progress || progress((total + done) / 2, total); };
    }
    const Gif_Job job{range, source, look, pixels, tickMs, Gif_Picture_Width(look), Gif_Picture_Height(look)};
    // Declared before the workers, so that they outlive every task that refers to them: the
    // workers are stopped first, also when the export ends early.
    std::vector<Gif_Worker_State> states;
    std::deque<Gif_Run> runs;
    Gif_Done_Signal signal;
    std::unique_ptr<Gif_Workers> workers;
    if (const int threads = Gif_Export_Threads(options, job.width, job.height); threads > 1) {
        workers = std::make_unique<Gif_Workers>(threads);
        if (workers->Started() == 0) workers.reset(); // none could start: this thread does it all
    }
    Gif_Writer writer;
    if (!writer.Start(out, job.width, job.height, writing, error)) return GIF_FAILED;
    if (workers) {
        states = std::vector<Gif_Worker_State>(static_cast<std::size_t>(workers->Started()));
        for (Gif_Worker_State& state : states)
            if (!writer.Open_Encoder(state.encoder, error)) return GIF_FAILED;
    }
    const Gif_Status status = workers ? Export_Parallel(job, writer, *workers, states, runs, signal, error, told)
                                      : Each_Picture(writer, range, source, look, pixels, tickMs, error, told);
    if (status != GIF_DONE) return status;
    if (progress) progress(range.count, range.count);
    return GIF_DONE;
}

Gif_Status Export_Gif_File(const std::string& path, const Gif_Options& options, std::string& error,
                           const Gif_Progress& progress) {
    if (path == "-") {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            error = "cannot write to standard output";
            return GIF_FAILED;
        }
        const Gif_Status status = Export_Gif(out, options, error, progress);
        if (!out.flush() && status == GIF_DONE) {
            error = "cannot write to standard output";
            return GIF_FAILED;
        }
        return status;
    }
    auto failed = [&] {
        error = "cannot write " + path + ": " + GetFileFailureText();
        return GIF_FAILED;
    };
    DisableBreakOnLibraryErrors();
    const int handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    EnableBreakOnLibraryErrors();
    if (handle < 0) return failed();
    Run_Time_File out(handle);
    const Gif_Status status = Export_Gif(out, options, error, progress);
    if (status == GIF_DONE) return CVI_CloseFile(handle) == 0 ? GIF_DONE : failed();
    // A write that failed ends as a failed save does; any other end leaves the old file as it was.
    if (!out.Failed()) {
        if (AbandonFile(handle) != 0) return failed();
        return status;
    }
    CVI_CloseFile(handle);
    return failed();
}
