// The program sub-command: one module programmed through the editor's Program, with the Programming
// panel's progress shown as a bar on standard error.
#include "cli/cli.h"
#include "cli/progress.h"

#include "app/panels.h"
#include "device/port_options.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb.h"
#include "wiring/catalogue.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

const Options_Spec PROGRAM_OPTIONS = {
    .program = "qobrista-cli program",
    .synopsis = "FILE|- --module M [--port PATH]... [--fast] [--retries N] [-q]",
    .about = "Loads FILE and sends module M's share of it over the USB-serial cable. FILE '-' reads the\n"
             "project from standard input. The progress goes to standard error: on a terminal a bar with\n"
             "pages, percentage, rate and time left, redrawn in place; otherwise one line per tenth of the\n"
             "pages.\n",
    .options = {{"--module", 0, "M",
                 "the module, 1 to 8 as on the Program buttons (within the file's chain)"},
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
        "Exit status 130 after Ctrl+C.\n",
};

constexpr int EXIT_CANCELLED = 128 + SIGINT;

// Ctrl+C: the transfer stops after its page; the handler then falls back to the default, so a
// second Ctrl+C ends the program at once.
volatile std::sig_atomic_t interrupted = 0;
void On_Interrupt(int) { interrupted = 1; }

Cli_Progress* progress = nullptr; // of the transfer under way

} // namespace

int Cmd_Program(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, PROGRAM_OPTIONS, args); code >= 0) return code;
    int module = -1;
    int retries = 0;
    if (!Cli_Module(args, -1, module) || !Cli_Int(args, "--retries", 0, 1000000, 0, retries))
        return EXIT_USAGE;
    if (module < 0) {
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
    request.onPage = [](Page_Count count) { progress->page(count.written, count.total); };
    // The question the editor would put, and the answer --retries gave.
    request.onRetry = [](int, bool again) {
        Cli_Note(std::string("Communication error!: Retry? ") + (again ? "(answered yes)" : "(answered no)"));
    };
    pLinkNoteHook = [](const char* text) { Cli_Note(text); };
    Cli_Progress bar(Cli_Progress::Mode_For_Stderr(args.has("--quiet")));
    progress = &bar;

    interrupted = 0;
    struct sigaction interrupt {}, previous {};
    interrupt.sa_handler = On_Interrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &interrupt, &previous);
    // The run's failure line says what a pop-up said, and the system's reason: one line, not two.
    Cli_Silence_Messages(true);
    const Program_Result result = Program_Run(request);
    Cli_Silence_Messages(false);
    sigaction(SIGINT, &previous, nullptr);
    bar.finish();
    progress = nullptr;
    pLinkNoteHook = nullptr;
    const int modulePages = PAGES_PER_TYPE * (iHardwareTyp + 1);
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
    std::fprintf(stderr, "module %d programmed: %s%s, %s pacing\n", module + 1, Pages_Written_Text(result.pages).c_str(),
                 result.pages.written < modulePages ? ", up to the end marker" : "", Pacing_Name(result.pacing));
    return 0;
}
