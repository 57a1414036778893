// Start-up to the first drawn frame (the whole App_Startup, then events until the LED display is
// painted) against a bare Qt window of the main panel's size shown and painted, repeated in one
// process with App_Shutdown between start-ups; counters give the memory each start-up keeps (the
// LED sheets live until exit).
#include "ratio.h"

#include "app/panels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QSize>
#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <fstream>

namespace {

char programName[] = "bench_startup";
char* args[] = {programName, nullptr};

// Notes which widgets got a paint event, so that each side proves its first frame was drawn.
struct PaintWatch : QObject {
    QSet<const QObject*> painted;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.insert(object);
        return false;
    }
};
PaintWatch paintWatch;

// The pending repaints, then the pending window-system events until the widget has been painted:
// the offscreen platform draws a new window only once its expose event is delivered, as the first
// pass of an event loop would. Some rounds at most; false when it was never painted.
template <typename Target> bool Draw_Until_Painted(Target target) {
    ProcessDrawEvents();
    for (int round = 0; round < 10; ++round) {
        if (paintWatch.painted.contains(target())) return true;
        ProcessSystemEvents();
    }
    return paintWatch.painted.contains(target());
}

// The baseline paints its whole area once, as a window without controls would.
struct BareWindow : QWidget {
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
};

QSize mainSize;

long Resident_Kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// Discards the panels and lets their windows go; false if a panel handle still answers or a
// window outlives its panel.
bool Shutdown_Editor(int windowsBefore) {
    const int handles[] = {iPanelMain, iPanelEdit, iPanelProgram, iPanelPalette, iPanelWelcome};
    App_Shutdown();
    ProcessSystemEvents();
    int visible = 0;
    for (int handle : handles)
        if (GetPanelAttribute(handle, ATTR_VISIBLE, &visible) != UI_ERR_PANEL) return false;
    return QApplication::topLevelWidgets().size() == windowsBefore;
}

void BM_EditorStartup(benchmark::State& state) {
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    const int bitmapsBefore = GetBitmapCount();
    const long residentBefore = Resident_Kb();
    for (auto _ : state) {
        paintWatch.painted.clear();
        if (App_Startup(1, args) != 0) {
            state.SkipWithError("start-up failed");
            break;
        }
        // Module 0's LED canvas is the display of the first frame.
        const bool painted = Draw_Until_Painted([] { return GetCtrlWidget(iPanelMain, iModule[0]); });
        state.PauseTiming();
        const bool discarded = Shutdown_Editor(windowsBefore);
        state.ResumeTiming();
        if (!painted || !discarded) {
            state.SkipWithError(!painted ? "no paint after start-up" : "panels not discarded");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        double bitmapBytes = 0;
        for (int b = bitmapsBefore + 1; b <= GetBitmapCount(); ++b)
            bitmapBytes += static_cast<double>(GetBitmapImage(b)->sizeInBytes());
        state.counters["bitmaps_per_startup"] = (GetBitmapCount() - bitmapsBefore) / n;
        state.counters["bitmap_kb_per_startup"] = bitmapBytes / 1024 / n;
        state.counters["rss_kb_per_startup"] = (Resident_Kb() - residentBefore) / n;
    }
}
// Bounded: every start-up keeps its LED sheets until the process ends.
BENCHMARK(BM_EditorStartup)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        paintWatch.painted.clear();
        auto* window = new BareWindow;
        window->resize(mainSize);
        window->show();
        const bool painted = Draw_Until_Painted([window] { return window; });
        state.PauseTiming();
        delete window;
        ProcessSystemEvents();
        state.ResumeTiming();
        if (!painted) {
            state.SkipWithError("no paint of the bare window");
            break;
        }
    }
}
BENCHMARK(BM_BareWindow)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

RATIO_PAIR(BM_EditorStartup, BM_BareWindow);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (InitCVIRTE(nullptr, args, nullptr) == 0) return 1;
    SetResourceSearchPath(QCoreApplication::applicationDirPath().toStdString());
    qApp->installEventFilter(&paintWatch);

    // One start-up before measuring: both sides then find Qt's one-time set-up (platform, fonts,
    // styles) done, and the baseline gets the main panel's size.
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    if (App_Startup(1, args) != 0) {
        std::fprintf(stderr, "start-up failed (resources next to the executable?)\n");
        return 1;
    }
    if (!Draw_Until_Painted([] { return GetCtrlWidget(iPanelMain, iModule[0]); })) {
        std::fprintf(stderr, "the LED display was not painted\n");
        return 1;
    }
    mainSize = GetPanelWidget(iPanelMain)->size();
    if (!Shutdown_Editor(windowsBefore)) {
        std::fprintf(stderr, "panels were not discarded\n");
        return 1;
    }

    bench_ratio::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
