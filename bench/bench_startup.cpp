// Whole-process start-up: from spawning a new process to the first flush of the main panel's window
// with the module canvases drawn, against a new process that shows a bare Qt window of the same size
// and flushes it. Each iteration starts one of each, in turns, so that drift on a busy machine
// reaches both sides alike. The program is its own child: run with --child-editor it runs the
// editor's main, with --child-bare WIDTH HEIGHT the bare window, and either prints one line at its
// first flush and exits at once.
//
// Run it where it is to be measured: under Xvfb (xvfb-run -s '-screen 0 1600x1000x24' bench_startup)
// or, without a display, on the offscreen platform. Without --benchmark_min_time it runs for about
// eight seconds, some thirty pairs.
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
#include <QWidget>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// ---- The children ----------------------------------------------------------------------------------

long Resident_Kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Watches for the first paint of the target widget; the event posted from there is delivered once
// that repaint, and with it the flush of the window's backing store, is done. Then the child prints
// its line and ends without tearing anything down.
struct FirstFlush : QObject {
    QWidget* (*target)() = nullptr;
    QWidget* (*window)() = nullptr;
    bool painted = false;
    static constexpr QEvent::Type Flushed = static_cast<QEvent::Type>(QEvent::User + 1);

    bool eventFilter(QObject* object, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && object->isWidgetType() && object == target()) {
            painted = true;
            QCoreApplication::postEvent(this, new QEvent(Flushed));
        }
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != Flushed) return QObject::event(event);
        const QWidget* w = window();
        double bitmapKb = 0;
        for (int b = 1; b <= GetBitmapCount(); ++b) bitmapKb += GetBitmapImage(b)->sizeInBytes() / 1024.0;
        std::printf("%d %d %d %.0f %ld\n", w->width(), w->height(), GetBitmapCount(), bitmapKb, Resident_Kb());
        std::fflush(stdout);
        _exit(0);
    }
};

char childName[] = "qobrista";
char* childArgs[] = {childName, nullptr};

int Child_Editor() {
    // The editor's own start-up makes the application; the watcher needs it a moment earlier, and
    // the run-time then takes the application that is there, as it does for every front end.
    if (InitCVIRTE(nullptr, childArgs, nullptr) == 0) return 1;
    static FirstFlush watch;
    watch.target = [] { return iPanelMain > 0 ? GetCtrlWidget(iPanelMain, iModule[0]) : nullptr; };
    watch.window = [] { return GetPanelWidget(iPanelMain); };
    qApp->installEventFilter(&watch);
    return App_Main(1, childArgs);
}

// The baseline paints its whole area once, as a window without controls would.
struct BareWindow : QWidget {
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
};
BareWindow* bare = nullptr;

int Child_Bare(int width, int height) {
    int argc = 1;
    QApplication app(argc, childArgs);
    static FirstFlush watch;
    watch.target = [] { return static_cast<QWidget*>(bare); };
    watch.window = watch.target;
    app.installEventFilter(&watch);
    bare = new BareWindow;
    bare->resize(width, height);
    bare->show();
    return QApplication::exec();
}

// ---- The parent ------------------------------------------------------------------------------------

std::string self;
int mainWidth = 0, mainHeight = 0;

struct Child_Result {
    bool ok = false;
    double seconds = 0;
    int width = 0, height = 0, bitmaps = 0;
    double bitmapKb = 0, residentKb = 0;
};

// Spawns this program with the arguments, reads its line, and waits for it to end.
Child_Result Run_Child(const std::vector<std::string>& arguments) {
    Child_Result result;
    int out[2];
    if (pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(self.data());
    std::vector<std::string> copies = arguments;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return result;
    }
    char line[256] = {};
    std::size_t used = 0;
    while (used + 1 < sizeof line) {
        const ssize_t n = read(out[0], line + used, sizeof line - 1 - used);
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
        if (std::memchr(line, '\n', used)) break;
    }
    const auto end = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.ok = std::sscanf(line, "%d %d %d %lf %lf", &result.width, &result.height, &result.bitmaps,
                            &result.bitmapKb, &result.residentKb) == 5 &&
                WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

Child_Result Run_Editor() { return Run_Child({"--child-editor"}); }
Child_Result Run_Bare() {
    return Run_Child({"--child-bare", std::to_string(mainWidth), std::to_string(mainHeight)});
}

void BM_Startup(benchmark::State& state) {
    double editor = 0, bareTime = 0, bitmaps = 0, bitmapKb = 0, residentEditor = 0, residentBare = 0;
    long pairs = 0;
    for (auto _ : state) {
        // Each side goes first in every other pair.
        const bool editorFirst = (pairs & 1) == 0;
        Child_Result a = editorFirst ? Run_Editor() : Run_Bare();
        Child_Result b = editorFirst ? Run_Bare() : Run_Editor();
        const Child_Result& e = editorFirst ? a : b;
        const Child_Result& w = editorFirst ? b : a;
        if (!e.ok || !w.ok) {
            state.SkipWithError(!e.ok ? "the editor did not flush its first frame" : "the bare window did not flush");
            break;
        }
        state.SetIterationTime(e.seconds + w.seconds);
        editor += e.seconds;
        bareTime += w.seconds;
        bitmaps += e.bitmaps;
        bitmapKb += e.bitmapKb;
        residentEditor += e.residentKb;
        residentBare += w.residentKb;
        ++pairs;
    }
    if (pairs == 0) return;
    const double n = static_cast<double>(pairs);
    state.counters["editor_ms"] = 1000 * editor / n;
    state.counters["bare_ms"] = 1000 * bareTime / n;
    state.counters["bitmaps"] = bitmaps / n;
    state.counters["bitmap_kb"] = bitmapKb / n;
    state.counters["rss_kb_editor"] = residentEditor / n;
    state.counters["rss_kb_bare"] = residentBare / n;
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond);
RATIO_COUNTERS(BM_Startup, "editor_ms", "bare_ms", "editor start-up / bare window start-up");

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child-editor") == 0) return Child_Editor();
    if (argc >= 4 && std::strcmp(argv[1], "--child-bare") == 0) return Child_Bare(std::atoi(argv[2]), std::atoi(argv[3]));

    // The children find the platform the same way; without a display they draw offscreen.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !display) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                      ? "the display's"
                                      : qgetenv("QT_QPA_PLATFORM").constData());

    char exe[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return 1;
    self.assign(exe, static_cast<std::size_t>(length));

    // A default run long enough for some thirty pairs; a --benchmark_min_time given wins.
    std::vector<char*> args = bench_ratio::With_Default_Min_Time(argc, argv, "8");
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    // One editor start-up first: it gives the bare window its size, and both sides then find the
    // system's caches (libraries, fonts) warm.
    const Child_Result first = Run_Editor();
    if (!first.ok) {
        std::fprintf(stderr, "the editor did not start (resources next to the executable?)\n");
        return 1;
    }
    mainWidth = first.width;
    mainHeight = first.height;
    if (!Run_Bare().ok) {
        std::fprintf(stderr, "the bare window did not start\n");
        return 1;
    }

    bench_ratio::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
