// Whole-process start-up: from spawning a new process to the first flush of the main panel's window
// with the module canvases drawn, against a new process that shows a bare Qt window of the same size
// and flushes it. The figure is the ratio of the two. A third process shows the main panel's
// widgets made plainly with Qt from the same description (no editor behind them): it tells how much
// of the editor's time any window with those widgets takes. Each round starts one of each, in an
// order that changes every round, so that drift on a busy machine reaches every side alike. The
// program is its own child: run with --child-editor it runs the editor's main, with --child-bare
// WIDTH HEIGHT the bare window, with --child-plain the plain widgets; each prints one line at its
// first flush and exits at once. The children get a state folder of their own, emptied after each.
//
// After the table come where each side's time went (spawn to main, to the application made, to the
// window shown, to the first paint of the target, to that paint's flush), how much of each stage
// was the main thread's own CPU time (the rest is waiting: for the display, the disk, a thread), and
// the ratios of the CPU times (user and system, every thread), which a busy machine moves less than
// the wall clock's.
//
// Run it where it is to be measured: under Xvfb (xvfb-run -s '-screen 0 1600x1000x24' bench_startup)
// or, without a display, on the offscreen platform. Without --benchmark_min_time it runs for about
// eight seconds, some twenty-five rounds; --benchmark_repetitions and the other options of the
// command line apply as given.
//
// An X server that loses its last client starts afresh (Xvfb does unless started with -noreset), and
// the next client then waits for it, 20 to 100 ms here, mostly while the keymap is compiled again.
// Under a bare xvfb-run every child is the only client, so every start on every side includes that
// wait. With --hold-display this program keeps a connection of its own open for the whole run, so
// that each child finds the server running, as on a desktop where other programs keep it up.
#include "ratio.h"

#include "app/panels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

// The moments of a child's start-up, on the clock that the parent reads too: main entered, the
// application made, the window shown, its first paint begun, and that paint flushed.
enum Stage { MAIN_ENTERED, APPLICATION_MADE, WINDOW_SHOWN, PAINT_BEGUN, FLUSHED, STAGES };
long long stageAt[STAGES] = {};
// The main thread's CPU time at each of those moments: what of each stage is its own work, and
// what is waiting (for the display, the disk, another thread).
long long cpuAt[STAGES] = {};

long long Cpu_Ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long Now_Ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Mark(Stage stage) {
    stageAt[stage] = Now_Ns();
    cpuAt[stage] = Cpu_Ns();
}

// Watches for the first paint of the target widget. The window system's event that made that paint
// (an expose, or the window's update request) paints and flushes the window's backing store before
// it returns, so the watcher hands such events on itself and, once one has painted the target,
// prints the child's line and ends it without tearing anything down. Other windows' paints that
// happen to be queued behind it are not counted.
struct FirstFlush : QObject {
    QWidget* (*target)() = nullptr;
    QWidget* (*window)() = nullptr;
    bool painted = false;
    bool handing = false;

    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!stageAt[WINDOW_SHOWN] && type == QEvent::Show && object->isWidgetType() && object == window())
            Mark(WINDOW_SHOWN);
        if (!painted && type == QEvent::Paint && object->isWidgetType() && object == target()) {
            painted = true;
            Mark(PAINT_BEGUN);
        }
        if (handing || (type != QEvent::Expose && type != QEvent::UpdateRequest)) return false;
        QWidget* w = window();
        if (!w || (object != w && object != static_cast<QObject*>(w->windowHandle()))) return false;
        handing = true;
        QCoreApplication::sendEvent(object, event);
        handing = false;
        if (painted) Report(w);
        return true;
    }

    [[noreturn]] static void Report(const QWidget* w) {
        Mark(FLUSHED);
        double bitmapKb = 0;
        for (int b = 1; b <= GetBitmapCount(); ++b) bitmapKb += GetBitmapImage(b)->sizeInBytes() / 1024.0;
        std::printf("%d %d %d %.0f %ld", w->width(), w->height(), GetBitmapCount(), bitmapKb, Resident_Kb());
        for (long long at : stageAt) std::printf(" %lld", at);
        for (long long at : cpuAt) std::printf(" %lld", at);
        std::printf("\n");
        std::fflush(stdout);
        _exit(0);
    }
};

char childName[] = "qobrista";
char* childArgs[] = {childName, nullptr};

int Child_Editor() {
    // The editor's own start-up starts reading its panels and makes the application; the watcher
    // needs the application a moment earlier, so the child does those two steps first, and the
    // run-time then takes the application that is there, as it does for every front end.
    PrefetchPanelFile(UIR_FILE);
    if (InitCVIRTE(nullptr, childArgs, nullptr) == 0) return 1;
    Mark(APPLICATION_MADE);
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
    Mark(APPLICATION_MADE);
    static FirstFlush watch;
    watch.target = [] { return static_cast<QWidget*>(bare); };
    watch.window = watch.target;
    app.installEventFilter(&watch);
    bare = new BareWindow;
    bare->resize(width, height);
    bare->show();
    return QApplication::exec();
}

// The same main panel made of plain Qt widgets straight from its description, without the editor:
// the same kinds, places, texts, items and menus, the canvases as black areas. It tells how much of
// the editor's start-up any window with these widgets would take.
struct PlainCanvas : QWidget {
    using QWidget::QWidget;
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), Qt::black); }
};
QWidget* plainWindow = nullptr;
QWidget* plainFirstCanvas = nullptr;

int Child_Plain() {
    int argc = 1;
    QApplication app(argc, childArgs);
    Mark(APPLICATION_MADE);
    static FirstFlush watch;
    watch.target = [] { return plainFirstCanvas; };
    watch.window = [] { return plainWindow; };
    app.installEventFilter(&watch);

    QFile file(QCoreApplication::applicationDirPath() + "/QOBrista.uir");
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QJsonArray panels = QJsonDocument::fromJson(file.readAll()).object().value("panels").toArray();
    if (panels.isEmpty()) return 1;
    const QJsonObject panel = panels.first().toObject();
    plainWindow = new QWidget;
    plainWindow->setWindowTitle(panel.value("title").toString());
    auto* layout = new QVBoxLayout(plainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* bar = new QMenuBar(plainWindow);
    bar->setNativeMenuBar(false);
    for (const QJsonValue& m : panel.value("menu").toArray()) {
        QMenu* menu = bar->addMenu(m.toObject().value("title").toString());
        for (const QJsonValue& i : m.toObject().value("items").toArray()) {
            const QJsonObject item = i.toObject();
            if (item.value("separator").toBool()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.value("text").toString());
            action->setShortcut(QKeySequence(item.value("shortcut").toString()));
        }
    }
    layout->setMenuBar(bar);
    auto* client = new QWidget(plainWindow);
    client->setFixedSize(panel.value("width").toInt(), panel.value("height").toInt());
    layout->addWidget(client);
    for (const QJsonValue& value : panel.value("controls").toArray()) {
        const QJsonObject o = value.toObject();
        const QString kind = o.value("kind").toString(), label = o.value("label").toString();
        const QRect place(o.value("x").toInt(), o.value("y").toInt(), o.value("width").toInt(),
                          o.value("height").toInt());
        QWidget* widget = nullptr;
        // A labelled input: the label beside a number, list or text field, above a slider.
        auto labelled = [&](QWidget* input, bool beside) {
            auto* box = new QWidget(client);
            input->setParent(box);
            auto* text = new QLabel(label, box);
            const int w = place.width(), h = place.height();
            if (beside) {
                const int lw = label.isEmpty() ? 0 : std::min(text->fontMetrics().horizontalAdvance(label) + 6, w / 2);
                text->setGeometry(0, 0, lw, h);
                input->setGeometry(lw, 0, w - lw, h);
            } else {
                const int lh = label.isEmpty() ? 0 : std::min(text->fontMetrics().height() + 2, h / 2);
                text->setGeometry(0, 0, w, lh);
                input->setGeometry(0, lh, w, h - lh);
            }
            return box;
        };
        if (kind == "button") {
            widget = new QPushButton(label, client);
        } else if (kind == "toggle") {
            widget = new QCheckBox(label, client);
        } else if (kind == "label" || kind == "led") {
            widget = new QLabel(label, client);
        } else if (kind == "group") {
            widget = new QGroupBox(label, client);
        } else if (kind == "numeric") {
            auto* spin = new QSpinBox;
            spin->setRange(o.value("min").toInt(), o.value("max").toInt(100));
            spin->setValue(o.value("value").toInt());
            widget = labelled(spin, true);
        } else if (kind == "ring") {
            auto* combo = new QComboBox;
            for (const QJsonValue& item : o.value("items").toArray()) combo->addItem(item.toObject().value("label").toString());
            widget = labelled(combo, true);
        } else if (kind == "string") {
            widget = labelled(new QLineEdit(o.value("value").toString()), true);
        } else if (kind == "slider") {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(o.value("min").toInt(), o.value("max").toInt(100));
            widget = labelled(slider, false);
        } else if (kind == "canvas") {
            widget = new PlainCanvas(client);
            widget->setAttribute(Qt::WA_OpaquePaintEvent);
            if (!plainFirstCanvas) plainFirstCanvas = widget;
        } else {
            continue;
        }
        widget->setGeometry(place);
        if (o.contains("tooltip")) widget->setToolTip(o.value("tooltip").toString());
        if (o.value("dimmed").toBool()) widget->setEnabled(false);
        if (!o.value("visible").toBool(true)) widget->setVisible(false);
    }
    if (!plainFirstCanvas) return 1;
    plainWindow->show();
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
    double cpuSeconds = 0;     // the child's user and system time, all its threads
    double stage[STAGES] = {}; // seconds from the previous moment (the spawn for the first) to this one
    double stageCpu[STAGES] = {}; // the main thread's CPU seconds in each stage after the first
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
    char line[512] = {};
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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    long long at[STAGES] = {}, cpu[STAGES] = {};
    result.ok = std::sscanf(line, "%d %d %d %lf %lf %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &result.width,
                            &result.height, &result.bitmaps, &result.bitmapKb, &result.residentKb, &at[0], &at[1],
                            &at[2], &at[3], &at[4], &cpu[0], &cpu[1], &cpu[2], &cpu[3], &cpu[4]) == 5 + 2 * STAGES &&
                WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.ok)
        std::fprintf(stderr, "%s %s: %s, line \"%.*s\"\n", self.c_str(), arguments.front().c_str(),
                     WIFEXITED(status)     ? ("status " + std::to_string(WEXITSTATUS(status))).c_str()
                     : WIFSIGNALED(status) ? ("signal " + std::to_string(WTERMSIG(status))).c_str()
                                           : "no status",
                     static_cast<int>(std::strcspn(line, "\n")), line);
    long long before =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    for (int s = 0; s < STAGES; ++s) {
        result.stage[s] = static_cast<double>(at[s] - before) / 1e9;
        before = at[s];
        if (s > 0) result.stageCpu[s] = static_cast<double>(cpu[s] - cpu[s - 1]) / 1e9;
    }
    return result;
}

// The three sides: the editor, the bare window of its size, and the same widgets made plainly.
enum Side { EDITOR, BARE, PLAIN, SIDES };
const char* const SIDE_KEYS[SIDES] = {"e", "b", "p"};
const char* const SIDE_TITLES[SIDES] = {"editor", "bare", "plain"};

// The children's state folder, of this run alone. An editor child ends without its shutdown and so
// leaves its recovery lock behind; it is cleared after each, so that every start finds the folder as
// an editor that ended normally leaves it.
std::string stateHome;

void Clear_State() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(stateHome, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

Child_Result Run_Side(int side) {
    if (side == EDITOR) {
        Child_Result result = Run_Child({"--child-editor"});
        Clear_State();
        return result;
    }
    if (side == PLAIN) return Run_Child({"--child-plain"});
    return Run_Child({"--child-bare", std::to_string(mainWidth), std::to_string(mainHeight)});
}

// The stages of a start-up and its CPU time, as counters "<side>_<stage>" in milliseconds.
const char* const STAGE_NAMES[STAGES] = {"main", "app", "shown", "paint", "flush"};
const char* const STAGE_TITLES[STAGES] = {"spawn to main", "main to application made", "to the window shown",
                                          "to its first paint begun", "to that paint flushed"};

void Add_Stages(std::map<std::string, double>& sums, const char* side, const Child_Result& r) {
    for (int s = 0; s < STAGES; ++s) {
        sums[std::string(side) + "_" + STAGE_NAMES[s]] += 1000 * r.stage[s];
        if (s > 0) sums[std::string(side) + "_" + STAGE_NAMES[s] + "_main_cpu"] += 1000 * r.stageCpu[s];
    }
    sums[std::string(side) + "_cpu_ms"] += 1000 * r.cpuSeconds;
}

// After the table: where the time of each side went, and the ratios of the CPU times, which a busy
// machine moves less than the wall clock's.
void Print_Breakdown(const bench_ratio::Reporter& reporter) {
    const auto found = reporter.counters.find("BM_Startup");
    if (found == reporter.counters.end()) return;
    const auto& c = found->second;
    auto at = [&](const std::string& key) {
        const auto k = c.find(key);
        return k == c.end() ? 0.0 : k->second;
    };
    std::printf("%-34s", "stage (ms)");
    for (const char* title : SIDE_TITLES) std::printf(" %9s", title);
    std::printf("\n");
    for (int s = 0; s < STAGES; ++s) {
        std::printf("  %-32s", STAGE_TITLES[s]);
        for (const char* key : SIDE_KEYS) std::printf(" %9.2f", at(std::string(key) + "_" + STAGE_NAMES[s]));
        std::printf("\n");
    }
    std::printf("%-34s\n", "of which the main thread's CPU (ms)");
    for (int s = 1; s < STAGES; ++s) {
        std::printf("  %-32s", STAGE_TITLES[s]);
        for (const char* key : SIDE_KEYS)
            std::printf(" %9.2f", at(std::string(key) + "_" + STAGE_NAMES[s] + "_main_cpu"));
        std::printf("\n");
    }
    std::printf("  %-32s", "CPU time, user + system");
    for (const char* key : SIDE_KEYS) std::printf(" %9.2f", at(std::string(key) + "_cpu_ms"));
    std::printf("\n");
    if (at("b_cpu_ms") > 0 && at("p_cpu_ms") > 0 && at("plain_ms") > 0) {
        std::printf("ratio plain widgets start-up / bare window start-up = %.3f\n", at("plain_ms") / at("bare_ms"));
        std::printf("ratio editor start-up / plain widgets start-up = %.3f\n", at("editor_ms") / at("plain_ms"));
        std::printf("ratio editor CPU time / bare window CPU time = %.3f\n", at("e_cpu_ms") / at("b_cpu_ms"));
        std::printf("ratio plain widgets CPU time / bare window CPU time = %.3f\n", at("p_cpu_ms") / at("b_cpu_ms"));
    }
}

void BM_Startup(benchmark::State& state) {
    double wall[SIDES] = {}, bitmaps = 0, bitmapKb = 0, resident[SIDES] = {};
    std::map<std::string, double> sums;
    long rounds = 0;
    for (auto _ : state) {
        // Each round starts one of each side, in an order that goes through all six in turn, so
        // that drift on a busy machine reaches every side alike.
        static constexpr int ORDERS[6][SIDES] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
        Child_Result results[SIDES];
        double seconds = 0;
        bool ok = true;
        for (int side : ORDERS[rounds % 6]) {
            results[side] = Run_Side(side);
            ok = ok && results[side].ok;
            seconds += results[side].seconds;
        }
        if (!ok) {
            state.SkipWithError(!results[EDITOR].ok  ? "the editor did not flush its first frame"
                                : !results[BARE].ok ? "the bare window did not flush"
                                                    : "the plain widgets did not flush");
            break;
        }
        state.SetIterationTime(seconds);
        for (int side = 0; side < SIDES; ++side) {
            wall[side] += results[side].seconds;
            resident[side] += results[side].residentKb;
            Add_Stages(sums, SIDE_KEYS[side], results[side]);
        }
        bitmaps += results[EDITOR].bitmaps;
        bitmapKb += results[EDITOR].bitmapKb;
        ++rounds;
    }
    if (rounds == 0) return;
    const double n = static_cast<double>(rounds);
    state.counters["editor_ms"] = 1000 * wall[EDITOR] / n;
    state.counters["bare_ms"] = 1000 * wall[BARE] / n;
    state.counters["plain_ms"] = 1000 * wall[PLAIN] / n;
    state.counters["bitmaps"] = bitmaps / n;
    state.counters["bitmap_kb"] = bitmapKb / n;
    state.counters["rss_kb_editor"] = resident[EDITOR] / n;
    state.counters["rss_kb_bare"] = resident[BARE] / n;
    state.counters["rss_kb_plain"] = resident[PLAIN] / n;
    for (const auto& [name, sum] : sums) state.counters[name] = sum / n;
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond);
RATIO_COUNTERS(BM_Startup, "editor_ms", "bare_ms", "editor start-up / bare window start-up");
static bench_ratio::Counters editorPlain("BM_Startup", "editor_ms", "plain_ms",
                                         "editor start-up / plain widgets start-up (every round)");

} // namespace

int main(int argc, char** argv) {
    Mark(MAIN_ENTERED);
    if (argc >= 2 && std::strcmp(argv[1], "--child-editor") == 0) return Child_Editor();
    if (argc >= 2 && std::strcmp(argv[1], "--child-plain") == 0) return Child_Plain();
    if (argc >= 4 && std::strcmp(argv[1], "--child-bare") == 0) return Child_Bare(std::atoi(argv[2]), std::atoi(argv[3]));

    // This program's own option, taken out before the benchmark library reads the rest.
    bool holdDisplay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hold-display") != 0) continue;
        holdDisplay = true;
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }

    // The children find the platform the same way; without a display they draw offscreen.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !display) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                      ? "the display's"
                                      : qgetenv("QT_QPA_PLATFORM").constData());
    // A connection of this program's own, open until it ends, keeps the server from starting afresh
    // between children. It is made before any child runs and never used.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool onDisplay = display && (platform.isEmpty() || platform == "xcb" || platform.startsWith("wayland"));
    std::unique_ptr<QGuiApplication> holder;
    if (holdDisplay && onDisplay) {
        static int holderArgc = 1;
        holder = std::make_unique<QGuiApplication>(holderArgc, childArgs);
    }
    std::printf("display: %s\n", holder      ? "held open by this program for the whole run"
                                 : onDisplay ? "as found (each child may be its only client)"
                                             : "none");

    char exe[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return 1;
    self.assign(exe, static_cast<std::size_t>(length));

    char home[] = "/tmp/bench_startup_state.XXXXXX";
    if (!mkdtemp(home)) return 1;
    stateHome = home;
    setenv("XDG_STATE_HOME", home, 1);

    // A default run long enough for some thirty pairs; a --benchmark_min_time given wins.
    std::vector<char*> args = bench_ratio::With_Default_Min_Time(argc, argv, "8");
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    // One editor start-up first: it gives the bare window its size, and both sides then find the
    // system's caches (libraries, fonts) warm.
    const Child_Result first = Run_Side(EDITOR);
    if (!first.ok) {
        std::fprintf(stderr, "the editor did not start (resources next to the executable?)\n");
        std::filesystem::remove_all(stateHome);
        return 1;
    }
    mainWidth = first.width;
    mainHeight = first.height;
    if (!Run_Side(BARE).ok || !Run_Side(PLAIN).ok) {
        std::fprintf(stderr, "the bare window or the plain widgets did not start\n");
        std::filesystem::remove_all(stateHome);
        return 1;
    }

    bench_ratio::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Print_Breakdown(reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(stateHome, ignored);
    return 0;
}
