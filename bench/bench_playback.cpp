// Playback in the real event loop: the playback timer ticks at its own interval while every frame
// is a random eight-module frame with fade 3 and hold 0, so that every tick is a fade step; the
// redraws are painted to the platform's backing store as on screen. One iteration is one tick, and
// its CPU time (the callback, the redraw, the paint and the flush) is set against the tick interval.
// Five seconds of playback by default. Run on the offscreen platform by default; QT_QPA_PLATFORM=xcb under Xvfb measures the X server's
// backing store instead.
#include "editor_main.h"

#include "app/panels.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "wiring/catalogue.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <vector>

namespace {

double intervalSeconds = 0;

// Ends the running event loop at each tick of the playback timer; the tick itself and whatever it
// leaves posted (the repaint) are handled in the loop's turn that follows.
struct TickWatch : QObject {
    QEventLoop* loop = nullptr;
    long ticks = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            ++ticks;
            if (loop) loop->quit();
        }
        return false;
    }
};
TickWatch watch;

bool Prepare() {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
    unsigned seed = 2024;
    for (auto& b : ucWorkspace) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    for (int f = 0; f < STORE_FRAMES; ++f) {
        ucTransition[f] = 3 << FADE_SHIFT; // fade in and out, no hold
        ucPalette[f] = static_cast<unsigned char>(((seed = seed * 1103515245u + 12345u) >> 16) % 64);
    }
    HidePanel(iPanelWelcome);
    QTimer* timer = GetPanelTimer(iPanelMain, MAIN_TIMER);
    if (!timer) return false;
    intervalSeconds = timer->interval() / 1000.0;
    timer->installEventFilter(&watch);
    Show_Display(0);
    ucPlayFlag = 1;
    return intervalSeconds > 0;
}

void Run_Ticks(long n) {
    QEventLoop loop;
    watch.loop = &loop;
    for (long i = 0; i < n; ++i) loop.exec();
    watch.loop = nullptr;
}

void BM_PlaybackFadeTick(benchmark::State& state) {
    // A second of playback first, so that every sheet the frames use is made before timing.
    Run_Ticks(static_cast<long>(1.0 / intervalSeconds));
    const long before = watch.ticks;
    QEventLoop loop;
    watch.loop = &loop;
    for (auto _ : state) loop.exec();
    watch.loop = nullptr;
    if (!ucPlayFlag || watch.ticks - before != static_cast<long>(state.iterations()))
        state.SkipWithError("playback did not tick once per iteration");
    state.counters["interval_ms"] = intervalSeconds * 1000;
}
// Timed by the loop's wall clock, so that a run lasts seconds of playback. The figure is the CPU
// time per tick against the interval (the share of each tick the editor is busy), printed beside
// the wall time per tick, which is the interval itself while playback keeps up.
BENCHMARK(BM_PlaybackFadeTick)->UseRealTime()->Unit(benchmark::kMicrosecond);
RATIO_FIXED(BM_PlaybackFadeTick, "tick interval", [] { return intervalSeconds; });

} // namespace

int main(int argc, char** argv) {
    // Five seconds of playback unless the command line says otherwise.
    std::vector<char*> args = bench_ratio::With_Default_Min_Time(argc, argv, "5");
    return Run_With_Editor(static_cast<int>(args.size()) - 1, args.data(), Prepare);
}
