// The program sub-command: one module programmed through the editor's Program, with the Programming
// panel's progress shown as a bar on standard error.
#include "cli/cli.h"
#include "cli/progress.h"

#include "app/panels.h"
#include "device/port_options.h"
#include "device/program_all.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb.h"
#include "wiring/catalogue.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

const Options_Spec PROGRAM_OPTIONS = {
    .program = "qobrista-cli program",
    .synopsis = "FILE|- --module M|--all [--port PATH]... [--fast] [--retries N] [-q]",
    .about = "Loads FILE and sends module M's share of it over the USB-serial cable. FILE '-' reads the\n"
             "project from standard input. The progress goes to standard error: on a terminal a bar with\n"
             "pages, percentage, rate and time left, redrawn in place; otherwise one line per tenth of the\n"
             "pages.\n",
    .options = {{"--module", 0, "M",
                 "the module, 1 to 8 as on the Program buttons (within the file's chain)"},
                {"--all", 0, "",
                 "every module of the chain, 1 to N in turn: on one cable (no --port or one), asking\n"
                 "on the terminal before each module after the first (Enter goes on, s skips it, q\n"
                 "stops); with --port given once per module, in module order, each module on its own\n"
                 "port without asking"},
                {"--port", 0, "PATH",
                 "offer the serial port PATH as the cable, ahead of the ones the system lists\n"
                 "(the one option that may be repeated, once per port; e.g. the pseudo-terminal\n"
                 "qobrista-module-sim prints)",
                 OPTION_REPEATS},
                {"--fast", 0, "",
                 "fast pacing: poll for each page's answer at least every millisecond instead of\n"
                 "waiting out the 5 ms pause and the 100 ms read timeout (and ask the cable for a\n"
                 "1 ms latency timer); a page still counts as unanswered only after 2.1 s"},
                {"--retries", 0, "N",
                 "send a page the module did not acknowledge again, up to N times per page\n"
                 "(answers the \"Retry?\" question yes; default 0: the transfer stops)"},
                {"--quiet", 'q', "", "no progress and no summary; problems are still reported"}},
    .minArguments = 1,
    .maxArguments = 1,
    .notes =
        "Ctrl+C stops the transfer once the page being sent is answered, closes the port and says\n"
        "how far it came (\"Cancelled after page 212 of 512\"); a second Ctrl+C ends it at once.\n"
        "Exit status 1 when no cable is found, the module does not identify itself, or a page is not\n"
        "acknowledged within its retries; the last line on standard error then names the first failure.\n"
        "A port that goes away or fails during the transfer (the cable pulled) ends it at once, whatever\n"
        "--retries says; a --port PATH that does not exist is an error before anything is sent.\n"
        "Exit status 130 after Ctrl+C.\n"
        "With --all the exit status is 0 only when every module was programmed; any other count of\n"
        "--port than 0, 1 or one per module, or one cable without a terminal to ask on, is refused\n"
        "(exit status 2).\n",
};

constexpr int EXIT_CANCELLED = 128 + SIGINT;

// Ctrl+C: the transfer stops after its page; the handler then falls back to the default, so a
// second Ctrl+C ends the program at once.
volatile std::sig_atomic_t interrupted = 0;
void On_Interrupt(int) { interrupted = 1; }

// While a transfer runs: the first Ctrl+C asks it to stop after the page being sent (a second one
// ends the program, SA_RESETHAND), and the messages a pop-up would show stay in the run's own
// failure line, which says what a pop-up said and the system's reason in one line, not two.
class Interrupt_Asks_To_Cancel {
  public:
    Interrupt_Asks_To_Cancel() {
        interrupted = 0;
        struct sigaction interrupt {};
        interrupt.sa_handler = On_Interrupt;
        sigemptyset(&interrupt.sa_mask);
        interrupt.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &interrupt, &previous_);
        Cli_Silence_Messages(true);
    }
    ~Interrupt_Asks_To_Cancel() {
        Cli_Silence_Messages(false);
        sigaction(SIGINT, &previous_, nullptr);
    }
    Interrupt_Asks_To_Cancel(const Interrupt_Asks_To_Cancel&) = delete;
    Interrupt_Asks_To_Cancel& operator=(const Interrupt_Asks_To_Cancel&) = delete;

  private:
    struct sigaction previous_ {};
};

Cli_Progress* progress = nullptr; // of the transfer under way

// "module 1 programmed: 58 of 58 pages written, up to the end marker, fast pacing", then the time
// it took beside the wire's estimate.
void Print_Programmed(int module, const Program_Result& result) {
    const int modulePages = PAGES_PER_TYPE * (iHardwareTyp + 1);
    std::fprintf(stderr, "module %d programmed: %s%s, %s pacing\n", module + 1, Pages_Written_Text(result.pages).c_str(),
                 result.pages.written < modulePages ? ", up to the end marker" : "", Pacing_Name(result.pacing));
    std::fprintf(stderr, "%s\n",
                 Transfer_Time_Line(result.ms, result.pages.written, result.pacing, Transfer_Without_Line(),
                                    Transfer_Wire_Line())
                     .c_str());
}

// The terminal's settings while one key is awaited: each key reaches the program as it is pressed
// (no Enter needed after s or q) and is not echoed; Ctrl+C still interrupts. Put back at the end.
class One_Key_At_A_Time {
  public:
    One_Key_At_A_Time() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios keys = saved_;
        keys.c_lflag &= ~tcflag_t(ICANON | ECHO);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        changed_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
    }
    ~One_Key_At_A_Time() {
        if (changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    One_Key_At_A_Time(const One_Key_At_A_Time&) = delete;
    One_Key_At_A_Time& operator=(const One_Key_At_A_Time&) = delete;

  private:
    termios saved_ {};
    bool changed_ = false;
};

// The next byte typed, waiting at most timeoutMs (negative: without end); false at the end of the
// input, on Ctrl+C, or when nothing came in time.
bool Next_Key(char& c, int timeoutMs) {
    for (;;) {
        pollfd in {STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, timeoutMs);
        if (ready < 0 && errno == EINTR && interrupted == 0) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR && interrupted == 0) continue;
        return n == 1;
    }
}

// Before the next module on one cable: the user's answer on the terminal. Enter goes on, s skips
// the module and q stops, each at a key press; other keys are passed over.
Module_Step Ask_Next(int module, int modules) {
    Cli_End_Line();
    std::fprintf(stderr, "Connect the cable to module %d, then press Enter (s skips it, q stops; module %d of %d)\n",
                 module + 1, module + 1, modules);
    std::fflush(stderr);
    const One_Key_At_A_Time keys;
    for (;;) {
        char c = 0;
        if (!Next_Key(c, -1)) return Module_Step::Stop; // the end of the input, or Ctrl+C
        if (c == '\n' || c == '\r') return Module_Step::Go;
        if (c == 's' || c == 'S' || c == 'q' || c == 'Q') {
            // An Enter typed right after the letter belongs to it, not to the next question (and
            // whatever else is typed at once is passed over with it).
            char after = 0;
            (void)Next_Key(after, 500);
            return c == 's' || c == 'S' ? Module_Step::Skip : Module_Step::Stop;
        }
    }
}

// --all: every module of the loaded chain, on one cable or a port each.
int Program_Every_Module(const Cli_Args& args, int retries) {
    const int modules = iModuleCount + 1;
    const std::vector<std::string> ports = args.all("--port");
    const bool portEach = modules > 1 && int(ports.size()) == modules;
    if (ports.size() > 1 && !portEach) {
        Cli_Error("--port", "is given " + std::to_string(ports.size()) + " times: with --all give it once per module (" +
                                std::to_string(modules) + " here, in module order) or at most once for one cable");
        return EXIT_USAGE;
    }
    if (!portEach && modules > 1 && !::isatty(STDIN_FILENO)) {
        Cli_Error("--all", "one cable for " + std::to_string(modules) +
                               " modules needs a terminal to ask on before each module; give --port once per module");
        return EXIT_USAGE;
    }
    Add_Port_Options(ports);
    const bool quiet = args.has("--quiet");

    Program_All_Request request;
    request.modules = modules;
    if (portEach) request.ports = ports;
    request.each.pacing = args.has("--fast") ? PACING_FAST : PACING_STANDARD;
    request.each.retries = retries;
    request.each.lostPortEnds = true;
    request.each.cancel = [] { return interrupted != 0; };
    request.each.onPage = [pacing = request.each.pacing](Page_Count count) {
        progress->stepUs(Transfer_Without_Line() ? 0 : Page_Estimate_Us(pacing, Transfer_Wire_Line()));
        progress->page(count.written, count.total);
    };
    request.each.onRetry = [](int, bool again) {
        Cli_Note(std::string("Communication error!: Retry? ") + (again ? "(answered yes)" : "(answered no)"));
    };
    request.before = Ask_Next;
    std::unique_ptr<Cli_Progress> bar;
    request.starting = [&](int module, int count) {
        bar = std::make_unique<Cli_Progress>(Cli_Progress::Mode_For_Stderr(quiet));
        progress = bar.get();
        if (!quiet) std::fprintf(stderr, "%s\n", Module_Of_Line(module, count).c_str());
    };
    request.finished = [&](int module, const Program_All_Module& entry) {
        if (bar) bar->finish();
        bar.reset();
        progress = nullptr;
        if (entry.outcome == Module_Outcome::Failed) Cli_Error("module " + std::to_string(module + 1), entry.reason);
        if (entry.outcome == Module_Outcome::Programmed && !quiet) Print_Programmed(module, entry.result);
    };
    pLinkNoteHook = [](const char* text) { Cli_Note(text); };

    const Program_All_Result result = [&] {
        const Interrupt_Asks_To_Cancel asking;
        return Program_All(request);
    }();
    pLinkNoteHook = nullptr;
    // The summary: every module, programmed, skipped or failed with its reason.
    if (!quiet || !result.All_Programmed())
        for (int k = 0; k < modules; ++k)
            std::fprintf(stderr, "%s\n", Program_All_Line(k, result.modules[std::size_t(k)]).c_str());
    if (result.cancelled || interrupted) return EXIT_CANCELLED;
    return result.All_Programmed() ? 0 : EXIT_FAIL;
}

} // namespace

int Cmd_Program(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, PROGRAM_OPTIONS, args); code >= 0) return code;
    int module = -1;
    int retries = 0;
    if (!Cli_Module(args, -1, module) || !Cli_Int(args, "--retries", 0, 1000000, 0, retries))
        return EXIT_USAGE;
    const bool all = args.has("--all");
    if (all && module >= 0) {
        Cli_Error("--all", "programs every module: leave out --module");
        return EXIT_USAGE;
    }
    if (module < 0 && !all) {
        Cli_Error("--module", "is needed: the module to program, 1 to 8 as on the Program buttons");
        return EXIT_USAGE;
    }
    if (!Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    // A named port is the one meant: one that is not there is the answer at once, never a reason to
    // search for another cable.
    for (const std::string& port : args.all("--port")) {
        const std::string path = port.find('/') == std::string::npos ? "/dev/" + port : port;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            Cli_Error("no such port", port);
            return EXIT_FAIL;
        }
    }
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    if (all) return Program_Every_Module(args, retries);
    if (!Cli_Module_In_Chain(args.positional[0] == "-" ? "standard input" : args.positional[0], module))
        return EXIT_FAIL;
    const std::string which = "module " + std::to_string(module + 1);
    Add_Port_Options(args.all("--port"));

    Program_Request request;
    request.module = module;
    // The command line alone chooses the pacing; the editor's remembered choice is not read.
    request.pacing = args.has("--fast") ? PACING_FAST : PACING_STANDARD;
    request.retries = retries;
    // A port that vanished or fails ends the transfer at once, whatever --retries says.
    request.lostPortEnds = true;
    // No Settings here: a cable is named with --port.
    request.noCableReason = NO_CABLE_LINE;
    request.cancel = [] { return interrupted != 0; };
    request.onPage = [pacing = request.pacing](Page_Count count) {
        // On a cable the pages still to go take what the line gives them; a pseudo-terminal has no
        // line rate, so there the rate so far is all there is.
        progress->stepUs(Transfer_Without_Line() ? 0 : Page_Estimate_Us(pacing, Transfer_Wire_Line()));
        progress->page(count.written, count.total);
    };
    // The question the editor would put, and the answer --retries gave.
    request.onRetry = [](int, bool again) {
        Cli_Note(std::string("Communication error!: Retry? ") + (again ? "(answered yes)" : "(answered no)"));
    };
    pLinkNoteHook = [](const char* text) { Cli_Note(text); };
    Cli_Progress bar(Cli_Progress::Mode_For_Stderr(args.has("--quiet")));
    progress = &bar;

    const Program_Result result = [&] {
        const Interrupt_Asks_To_Cancel asking;
        return Program_Run(request);
    }();
    bar.finish();
    progress = nullptr;
    pLinkNoteHook = nullptr;
    if (result.end == Program_End::Cancelled) {
        Cli_Error(which, result.reason);
        return EXIT_CANCELLED;
    }
    if (result.end == Program_End::Failed) {
        // The first failure, not what followed from it.
        Cli_Error(which, result.reason);
        return EXIT_FAIL;
    }
    // No question declined: every page up to the last, or up to the end marker, was acknowledged.
    if (args.has("--quiet")) return 0;
    Print_Programmed(module, result);
    return 0;
}
