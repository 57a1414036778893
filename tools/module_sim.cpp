// qobrista-module-sim: a module on a pseudo-terminal, for trying the editor without hardware. Prints
// the terminal's path, then answers identification and page packets like a module until it is
// killed or its standard input closes; on request it writes the module's memory to a file at exit,
// shows what the memory plays in a window (--view), and writes one loop of it as a GIF at exit.
// What it plays is the editor's own playback: the memory is read back into the editor's store as a
// chain of one module, and the preview's state machine, LED sheets and GIF export run on that.
#include "app/panels.h"
#include "display/renderer.h"
#include "document/store.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"
#include "exchange/module_image.h"
#include "platform/options/options.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb_sim.h"
#include "wiring/shell_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const Options_Spec SIM_OPTIONS = {
    .program = "qobrista-module-sim",
    .synopsis = "[OPTION]...",
    .about = "Simulates one LED matrix module on a pseudo-terminal and prints its path.\n"
             "Point the editor at it with: qobrista --port PATH\n"
             "\n",
    .options = {{"--type", 0, "0|1", "hardware type: 0 answers QOBMOD (512 pages), 1 answers QOBRGB (1024 pages)"},
                {"--silent", 0, "", "never answer"},
                {"--late", 0, "MS", "answer MS milliseconds after each request"},
                {"--garbage", 0, "", "answer with bytes that mean nothing"},
                {"--no-id", 0, "", "answer page packets but never the identification"},
                {"--miss", 0, "PAGE", "leave the first packet of page PAGE unanswered, as if it was missed"},
                {"--silent-after", 0, "N", "acknowledge the first N page packets, then answer nothing"},
                {"--verbose", 0, "", "log every command on standard error (with --view also every picture shown)"},
                {"--wire", 0, "BAUD",
                 "take as long as a serial line at BAUD (10 bits a byte) to receive each command\n"
                 "and to send each answer, so a transfer on the pseudo-terminal lasts what it would\n"
                 "on a cable"},
                {"--latency", 0, "MS",
                 "with --wire: hold each answer MS milliseconds more, as a USB adapter's latency\n"
                 "timer holds a short answer (default 1)"},
                {"--memory-out", 0, "FILE",
                 "at exit, write the module's memory to FILE: 512 or 1024 pages of 128 bytes,\n"
                 "0xFF where no page was written (replaced whole, never left half-written)"},
                {"--memory-in", 0, "FILE",
                 "start with FILE as the memory (as --memory-out writes it, or a module image of\n"
                 "qobrista-cli export --format bin); 0xFF after its end"},
                {"--view", 0, "",
                 "show the module in a window, playing its memory as the editor's preview plays an\n"
                 "animation; it starts again from frame 0 after every completed transfer"},
                {"--play-gif", 0, "OUT.gif",
                 "at exit, write one loop of what the memory plays as an animated GIF, as\n"
                 "qobrista-cli export --format gif --module K writes it for the module's file"}},
    .notes = "\n"
             "--silent, --late and --garbage exclude each other.\n"
             "Runs until killed (SIGTERM, SIGINT or SIGHUP end it cleanly), until its standard input\n"
             "closes when that is a pipe, or until the --view window is closed.\n",
};

struct Options {
    int type = 0;
    SimModule::Fault fault = SimModule::Fault::None;
    int lateMs = 0;
    bool noId = false;
    int missPage = -1;
    int silentAfter = -1; // -1: never
    bool verbose = false;
    int wireBaud = 0;   // 0: bytes take no time
    int latencyMs = 1;  // with wireBaud
    std::string memoryOut; // argv bytes; empty: the memory is not kept
    std::string memoryIn;  // empty: erased memory at start
    std::string playGif;   // empty: no GIF
    bool view = false;
};

// Returns -1 to go on, otherwise the exit code.
int Parse(int argc, char** argv, Options& o) {
    Parsed_Options args;
    if (const int code = Parse_Options(SIM_OPTIONS, argc, argv, args); code != OPTIONS_GO_ON) return code;
    auto usage = [](const std::string& problem) {
        std::fprintf(stderr, "qobrista-module-sim: %s\n", problem.c_str());
        return OPTIONS_EXIT_USAGE;
    };
    std::string problem;
    if (!Option_Int(args, "--type", 0, 1, 0, o.type, problem) ||
        !Option_Int(args, "--late", 0, 600000, 0, o.lateMs, problem) ||
        !Option_Int(args, "--miss", 0, 1023, -1, o.missPage, problem) ||
        !Option_Int(args, "--silent-after", 0, 1000000, -1, o.silentAfter, problem) ||
        !Option_Int(args, "--wire", 300, 12000000, 0, o.wireBaud, problem) ||
        !Option_Int(args, "--latency", 0, 255, 1, o.latencyMs, problem))
        return usage(problem);
    if (args.has("--latency") && !args.has("--wire")) return usage("--latency goes with --wire");
    const int faults = int(args.has("--silent")) + int(args.has("--late")) + int(args.has("--garbage"));
    if (faults > 1) return usage("--silent, --late and --garbage exclude each other");
    if (args.has("--silent")) o.fault = SimModule::Fault::Silent;
    if (args.has("--late")) o.fault = SimModule::Fault::Late;
    if (args.has("--garbage")) o.fault = SimModule::Fault::Garbage;
    o.noId = args.has("--no-id");
    o.verbose = args.has("--verbose");
    o.memoryOut = args.value("--memory-out");
    if (args.has("--memory-out") && o.memoryOut.empty()) return usage("--memory-out needs a file name");
    o.memoryIn = args.value("--memory-in");
    if (args.has("--memory-in") && o.memoryIn.empty()) return usage("--memory-in needs a file name");
    o.playGif = args.value("--play-gif");
    if (args.has("--play-gif") && o.playGif.empty()) return usage("--play-gif needs a file name");
    o.view = args.has("--view");
    return -1;
}

// Microseconds: a late answer is due to the microsecond, not at the next millisecond tick.
std::int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += std::size_t(n);
    }
    return true;
}

volatile sig_atomic_t stopSignal = 0;

void On_Stop_Signal(int signal) {
    stopSignal = signal;
}

// The folder of path, for the temporary file beside it.
std::string Folder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes bytes into a new file beside path and renames it over path, so path holds either the
// whole memory or what it held before. false with errno's text in error.
bool Write_Whole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::string temp = Folder(path) + "/.qobrista-module-sim-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    // mkstemp makes the file for its owner only; the memory is no secret.
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Whether a file can be made beside path: asked before the simulator starts, so a bad name fails
// at once instead of after a whole transfer.
bool Can_Write_Beside(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "is a folder";
        return false;
    }
    std::string temp = Folder(path) + "/.qobrista-module-sim-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(temp.c_str());
    return true;
}

// Whether a good packet of page ends a transfer: the last page of the memory, or a page that holds
// a transition byte with the end marker (the editor sends no page after it).
bool Page_Ends_Transfer(const std::vector<std::uint8_t>& memory, int type, int page) {
    if (page >= SimModule::Pages(type) - 1) return true;
    const long first = long(page) * SimModule::PAGE_BYTES, last = first + SimModule::PAGE_BYTES;
    const long setting = type == 1 ? 3 : 0, perFrame = type == 1 ? 26 : 25;
    const long frames = type == 1 ? FRAMES_TYPE_1 : FRAMES_TYPE_0;
    // Frame f's transition byte stands behind its 24 pixel bytes.
    for (long f = std::max(0L, (first - setting - 24) / perFrame); f < frames; ++f) {
        const long at = setting + f * perFrame + 24;
        if (at >= last) break;
        if (at >= first && (memory[std::size_t(at)] & HOLD_MASK) == END_MARKER) return true;
    }
    return false;
}

// What the serving loop and the window share: the memory, and how many transfers have completed.
struct Shared {
    std::mutex mutex;
    std::vector<std::uint8_t> memory;
    std::atomic<int> completed{0};
    int wakeRead = -1, wakeWrite = -1; // a pipe: a byte in it ends the loop (the window closed)
};

// Serves the pseudo-terminal until a stop signal, the end of a piped standard input, or a byte on
// the wake pipe. Returns the exit status.
int Serve(const Options& o, int master, const sigset_t& waitMask, Shared& shared) {
    std::vector<std::uint8_t> input;
    std::vector<SimModule::Packet> packets;
    int identifications = 0;
    struct Pending {
        std::int64_t at;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Pending> pending;
    // With --wire: bytes reach the module when the line has carried them, one after another, and
    // answers leave the same way, each then held for the latency timer.
    struct Arriving {
        std::int64_t at;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Arriving> arriving;
    std::int64_t inFreeUs = 0, outFreeUs = 0; // when each direction of the line is free again
    auto wireUs = [&](std::size_t bytes) {
        return o.wireBaud > 0 ? std::int64_t((bytes * 10 * 1000000ULL + unsigned(o.wireBaud) / 2) / unsigned(o.wireBaud))
                              : std::int64_t(0);
    };
    if (o.wireBaud > 0) ::prctl(PR_SET_TIMERSLACK, 1UL); // wake-ups due to the microsecond
    int acknowledged = 0; // page packets answered
    bool missed = false;  // the page of --miss has been left unanswered once

    // Only a pipe on standard input ends the simulator when it closes: reading a terminal from the
    // background would stop the process, and /dev/null would end it at once.
    struct stat in {};
    const bool watchStdin = ::fstat(STDIN_FILENO, &in) == 0 && S_ISFIFO(in.st_mode);

    int status = 0;
    while (stopSignal == 0) {
        timespec timeout {};
        const timespec* wait = nullptr;
        std::int64_t due = -1;
        if (!pending.empty()) due = pending.front().at;
        if (!arriving.empty() && (due < 0 || arriving.front().at < due)) due = arriving.front().at;
        if (due >= 0) {
            const std::int64_t us = std::max<std::int64_t>(due - NowUs(), 0);
            timeout.tv_sec = time_t(us / 1000000);
            timeout.tv_nsec = long(us % 1000000) * 1000;
            wait = &timeout;
        }
        pollfd fds[3] = {{master, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::ppoll(fds, watchStdin ? 3 : 2, wait, &waitMask);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            std::perror("qobrista-module-sim: poll");
            status = 1;
            break;
        }
        if (ready > 0 && (fds[1].revents & POLLIN)) break;
        if (ready > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            char junk[256];
            const ssize_t n = ::read(STDIN_FILENO, junk, sizeof junk);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        }
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint8_t chunk[512];
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n > 0) {
                const std::int64_t now = NowUs();
                inFreeUs = std::max(inFreeUs, now) + wireUs(std::size_t(n));
                arriving.push_back({o.wireBaud > 0 ? inFreeUs : now, std::vector<std::uint8_t>(chunk, chunk + n)});
            }
        }
        while (!arriving.empty() && arriving.front().at <= NowUs()) {
            input.insert(input.end(), arriving.front().bytes.begin(), arriving.front().bytes.end());
            arriving.pop_front();
            const std::size_t packetsBefore = packets.size();
            const int identsBefore = identifications;
            std::vector<std::uint8_t> answer;
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                answer = SimModule::Respond(
                    input, o.type, shared.memory, packets, identifications, "OK", [&](const SimModule::Packet* packet) {
                        if (!packet) return !o.noId;
                        if (o.silentAfter >= 0 && acknowledged >= o.silentAfter) return false;
                        if (packet->page == o.missPage && !missed) {
                            missed = true;
                            return false;
                        }
                        ++acknowledged;
                        return true;
                    });
                for (std::size_t i = packetsBefore; i < packets.size(); ++i)
                    if (packets[i].valid && Page_Ends_Transfer(shared.memory, o.type, packets[i].page))
                        ++shared.completed;
            }
            if (o.verbose) {
                for (int i = identsBefore; i < identifications; ++i) std::fprintf(stderr, "identification\n");
                for (std::size_t i = packetsBefore; i < packets.size(); ++i)
                    std::fprintf(stderr, "page %d %s\n", packets[i].page, packets[i].valid ? "ok" : "rejected");
            }
            // What has been looked at is not kept: a long session would otherwise grow without end.
            if (packets.size() > 4096) packets.clear();
            if (!answer.empty() && o.fault != SimModule::Fault::Silent) {
                if (o.fault == SimModule::Fault::Garbage)
                    answer.assign(SimModule::GARBAGE_TEXT, SimModule::GARBAGE_TEXT + std::strlen(SimModule::GARBAGE_TEXT));
                std::int64_t at = NowUs() + (o.fault == SimModule::Fault::Late ? std::int64_t(o.lateMs) * 1000 : 0);
                if (o.wireBaud > 0) {
                    outFreeUs = std::max(outFreeUs, at) + wireUs(answer.size());
                    at = outFreeUs + std::int64_t(o.latencyMs) * 1000;
                }
                pending.push_back({at, std::move(answer)});
            }
        }
        while (!pending.empty() && pending.front().at <= NowUs()) {
            if (!WriteAll(master, pending.front().bytes)) {
                std::perror("qobrista-module-sim: write");
                status = 1;
                break;
            }
            pending.pop_front();
        }
        if (status != 0) break;
    }
    return status;
}

// The editor's pop-ups go to standard error: nothing may wait for a click.
class Printed_Popups final : public PopupHandler {
  public:
    void message(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "qobrista-module-sim: %s: %s\n", title.c_str(), text.c_str());
    }
    bool confirm(const std::string&, const std::string&) override { return false; }
    int fileSelect(const FileSelectRequest&, std::string&) override { return FILE_SELECT_CANCELLED; }
};

// Without a window, Qt's notes about the hidden panels ("This plugin does not support raise()")
// mean nothing to the user: only its errors are said, as qobrista-cli says them.
void Qt_Errors_Only(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "qobrista-module-sim: Qt: %s\n", text.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}

// The editor's code without its panels, for playing the memory.
bool Start_Editor(bool window) {
    // Without a window nothing is shown, whatever the environment asks for.
    if (!window) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(Qt_Errors_Only);
    }
    static Printed_Popups popups;
    SetPopupHandler(&popups);
    static char name[] = "qobrista-module-sim";
    static char* args[] = {name, nullptr};
    if (App_Startup(1, args) < 0) {
        std::fprintf(stderr, "qobrista-module-sim: cannot load the editor's panels (%s)\n", UIR_FILE);
        return false;
    }
    for (int panel : {iPanelMain, iPanelEdit, iPanelProgram, iPanelPalette, iPanelWelcome}) HidePanel(panel);
    return true;
}

// The window of --view: one module's 8 x 8 LEDs as the editor's module canvas shows them, stepped
// by the preview's own timeline over the memory read back into the store.
class Module_View final : public QWidget {
  public:
    Module_View(Shared& shared, int type, const std::string& path, bool verbose)
        : shared_(shared), type_(type), verbose_(verbose) {
        setWindowTitle(QString::fromStdString("qobrista-module-sim " + path));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(leds_ = new QLabel(this));
        layout->addWidget(caption_ = new QLabel(this));
        Reload(); // a chain of one module from here on
        const Gif_Look look = Gif_Editor_Look(16);
        leds_->setFixedSize(Gif_Picture_Width(look), Gif_Picture_Height(look));
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(Gif_Tick_Ms());
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // The window closed ends the simulator, as a stop signal does.
        const char byte = 1;
        if (::write(shared_.wakeWrite, &byte, 1) < 0) std::perror("qobrista-module-sim: wake");
        event->accept();
    }

  private:
    Shared& shared_;
    int type_;
    bool verbose_;
    int seen_ = -1; // completed transfers the window has taken
    QLabel* leds_ = nullptr;
    QLabel* caption_ = nullptr;
    QTimer timer_;
    std::unique_ptr<Gif_Loop_Player> player_;
    int loopFrames_ = 0;
    QImage picture_;

    // The memory as it is now, from frame 0 (the canvas keeps what it showed until the first
    // redraw, as the editor's does).
    void Reload() {
        if (verbose_ && seen_ >= 0) std::fprintf(stderr, "view: a transfer completed, playing from frame 0\n");
        {
            std::lock_guard<std::mutex> lock(shared_.mutex);
            seen_ = shared_.completed;
            Module_Image_Take(shared_.memory.data(), int(shared_.memory.size()), type_);
        }
        loopFrames_ = Gif_Loop_Frames(Play_Source_Now(), ucWorkspace, 1);
        player_ = std::make_unique<Gif_Loop_Player>(Play_Source_Now(), loopFrames_);
        caption_->setText(QString("type %1, %2 frames to play").arg(type_).arg(loopFrames_));
    }

    void Draw(int frame, int level, int palette) {
        const QImage* sheet = Gif_Sheet(palette);
        if (!sheet) return;
        Gif_Draw_Picture(Gif_Editor_Look(16), ucWorkspace + frame * FRAME_BYTES, *sheet, level, picture_);
        if (!picture_.isNull()) leds_->setPixmap(QPixmap::fromImage(picture_));
        if (verbose_) std::fprintf(stderr, "view: frame %d, level %d, palette %d\n", frame, level, palette);
    }

    void Tick() {
        if (shared_.completed != seen_) Reload();
        Play_Shown shown;
        if (player_->Tick(shown)) Draw(shown.frame, shown.level, shown.palette);
    }
};

bool Read_Memory(const std::string& path, std::vector<std::uint8_t>& memory, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > memory.size()) {
        error = "holds " + std::to_string(bytes.size()) + " bytes, more than the module's " +
                std::to_string(memory.size());
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int code = Parse(argc, argv, o); code >= 0) return code;
    if (!o.memoryOut.empty()) {
        std::string error;
        if (!Can_Write_Beside(o.memoryOut, error)) {
            std::fprintf(stderr, "qobrista-module-sim: %s: cannot write the memory there: %s\n", o.memoryOut.c_str(),
                         error.c_str());
            return 1;
        }
    }
    if (!o.playGif.empty()) {
        std::string error;
        if (!Can_Write_Beside(o.playGif, error)) {
            std::fprintf(stderr, "qobrista-module-sim: %s: cannot write the GIF there: %s\n", o.playGif.c_str(),
                         error.c_str());
            return 1;
        }
    }
    Shared shared;
    shared.memory.assign(std::size_t(SimModule::Pages(o.type)) * SimModule::PAGE_BYTES, 0xFF);
    if (!o.memoryIn.empty()) {
        std::string error;
        if (!Read_Memory(o.memoryIn, shared.memory, error)) {
            std::fprintf(stderr, "qobrista-module-sim: %s: cannot take it as the memory: %s\n", o.memoryIn.c_str(),
                         error.c_str());
            return 1;
        }
    }
    // The stop signals are held back except while the loop waits in ppoll, so one that comes
    // between two waits is not lost: ppoll returns at once with EINTR. Every thread started from
    // here on (the window's) keeps them held back, so they reach the loop.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = On_Stop_Signal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        std::perror("qobrista-module-sim: pipe");
        return 1;
    }
    shared.wakeRead = wake[0];
    shared.wakeWrite = wake[1];
    if ((o.view || !o.playGif.empty()) && !Start_Editor(o.view)) return 1;

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("qobrista-module-sim: pseudo-terminal");
        return 1;
    }
    const char* name = ::ptsname(master);
    if (!name) {
        std::perror("qobrista-module-sim: ptsname");
        return 1;
    }
    const std::string path = name;
    // Holding the slave open keeps the master readable between the editor's sessions (no hang-up
    // when the editor closes the port), and lets us make the line raw before anyone opens it.
    const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio {};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        std::perror("qobrista-module-sim: slave");
        return 1;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    int status = 0;
    if (o.view) {
        // The window needs the main thread; the module answers on a thread of its own meanwhile.
        Module_View view(shared, o.type, path, o.verbose);
        view.show();
        std::thread serving([&] {
            status = Serve(o, master, waitMask, shared);
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        });
        QCoreApplication::exec();
        // The window may have gone for another reason: the loop ends too.
        const char byte = 1;
        if (::write(shared.wakeWrite, &byte, 1) < 0) std::perror("qobrista-module-sim: wake");
        serving.join();
    } else {
        status = Serve(o, master, waitMask, shared);
    }
    ::close(slave);
    ::close(master);
    if (!o.memoryOut.empty()) {
        std::string error;
        if (!Write_Whole(o.memoryOut, shared.memory, error)) {
            std::fprintf(stderr, "qobrista-module-sim: %s: cannot write the memory: %s\n", o.memoryOut.c_str(),
                         error.c_str());
            status = 1;
        }
    }
    if (!o.playGif.empty()) {
        // One loop of what the memory plays, by the export's own code on the memory read back.
        Module_Image_Take(shared.memory.data(), int(shared.memory.size()), o.type);
        Gif_Options gif;
        gif.module = 0;
        std::string error;
        if (Export_Gif_File(o.playGif, gif, error) != GIF_DONE) {
            std::fprintf(stderr, "qobrista-module-sim: %s: %s\n", o.playGif.c_str(), error.c_str());
            status = 1;
        }
    }
    return status;
}
