// The play sub-command: the animation played in a terminal with 24-bit colour, two LED rows to a
// character cell (the upper half block in the upper LED's colour on the lower LED's), by the
// preview's own state machine at the editor's tick, until Ctrl+C.
#include "cli/cli.h"

#include "display/renderer.h"
#include "document/store.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"
#include "platform/os/os.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Refuses bad arguments, an output that is no terminal and missing colour support before the
// project is loaded, so those refusals leave the screen untouched. The loop then ticks a
// Gif_Loop_Player at a fixed pace; when a tick yields a picture, Gif_Draw_Picture renders it,
// Frame_Text turns it into escape sequences and Out buffers them for a flush. The signal handler
// and the loop share only stopSignal, which ends the playing and gives the exit status. The
// handlers go in before the terminal is changed, so a stop signal in between still reaches the
// restoring lines at the end.
const Options_Spec PLAY_OPTIONS = {
    .program = "qobrista-cli play",
    .synopsis = "FILE|- [--module K] [--scale 1|2]",
    .about = "Plays the animation in the terminal as the preview plays it: the loop from frame 0 up to the\n"
             "end marker (without one up to the last frame that holds pixels), each frame its hold and\n"
             "fades in real time, palettes included, two LED rows to a character cell. Needs a terminal\n"
             "with 24-bit colour (COLORTERM truecolor or 24bit). Ctrl+C ends it and restores the terminal.\n"
             "FILE '-' reads the project from standard input.\n",
    .options = {{"--module", 0, "K", "module K alone, 1 to 8 as on the Program buttons (default: the whole chain)"},
                {"--scale", 0, "S", "character columns per LED, 1 or 2 (default 1); 2 also takes two rows a cell"}},
    .minArguments = 1,
    .maxArguments = 1,
    .notes = "Exit status 130 after Ctrl+C (or SIGTERM, SIGHUP); 1 on a terminal without 24-bit colour.\n",
};

constexpr int EXIT_INTERRUPTED = 128 + SIGINT;

// Zero while no stop signal has come, otherwise the number of the latest. A handler may interrupt
// the program anywhere, hence a type written in one piece, and volatile makes the loops read it
// anew each round.
volatile std::sig_atomic_t stopSignal = 0;
void On_Stop(int signal) { stopSignal = signal; }

// An unset variable arrives as null and counts as no support. The comparison is exact, so a value
// in capitals is refused.
bool Truecolor(const char* colorterm) {
    if (!colorterm) return false;
    const std::string value = colorterm;
    return value == "truecolor" || value == "24bit";
}

void Out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The picture's LEDs as text: scale columns per LED, a cell for two half-rows of scale half-rows
// per LED, each cell the upper half block in the upper colour on the lower.
std::string Frame_Text(const QImage& leds, int scale) {
    // Moves the cursor home instead of clearing the screen, so each picture overwrites the last
    // one without flicker.
    std::string text = "\033[H";
    const int halfRows = 8 * scale;
    char code[64];
    for (int row = 0; row < halfRows; row += 2) {
        // The pixels are masked to 24 bits below and can't equal this value, so the first cell of
        // a line sets both colours; later cells set a colour only when it changes.
        QRgb fg = 0xFFFFFFFF, bg = 0xFFFFFFFF; // none yet
        for (int x = 0; x < leds.width() * scale; ++x) {
            // Integer division repeats an LED scale times. At scale 1, row 2 pairs LED rows 2 and
            // 3; at scale 2, both halves of row 2 show LED row 1, and columns 0 and 1 show LED
            // column 0.
            const QRgb top = leds.pixel(x / scale, row / scale) & 0xFFFFFF;
            const QRgb bottom = leds.pixel(x / scale, (row + 1) / scale) & 0xFFFFFF;
            if (top != fg) {
                std::snprintf(code, sizeof code, "\033[38;2;%u;%u;%um", qRed(top), qGreen(top), qBlue(top));
                text += code;
                fg = top;
            }
            if (bottom != bg) {
                std::snprintf(code, sizeof code, "\033[48;2;%u;%u;%um", qRed(bottom), qGreen(bottom), qBlue(bottom));
                text += code;
                bg = bottom;
            }
            text += "\u2580";
        }
        // The reset keeps the last background from spilling past the picture, and is why the next
        // line must set its colours again.
        text += "\033[0m\n";
    }
    return text;
}

// Sleeps up to the clock time (monotonic nanoseconds) unless a stop signal comes first.
void Sleep_Until(std::int64_t ns) {
    const timespec at {time_t(ns / 1000000000), long(ns % 1000000000)};
    // clock_nanosleep returns its error instead of setting errno. The deadline is absolute, so
    // resuming after an unrelated signal doesn't lengthen the wait.
    while (stopSignal == 0 && ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

std::int64_t Now_Ns() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int Cmd_Play(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, PLAY_OPTIONS, args); code >= 0) return code;
    int module = -1, scale = 1;
    if (!Cli_Module(args, -1, module) || !Cli_Int(args, "--scale", 1, 2, 1, scale)) return EXIT_USAGE;
    if (!::isatty(STDOUT_FILENO)) {
        Cli_Error("standard output", "is not a terminal: play draws on one (export --format gif makes a file)");
        return EXIT_USAGE;
    }
    if (!Truecolor(std::getenv("COLORTERM"))) {
        Cli_Error("the terminal", "has no 24-bit colour (COLORTERM is neither truecolor nor 24bit)");
        return EXIT_FAIL;
    }
    if (!Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    const std::string shown = args.positional[0] == "-" ? "standard input" : args.positional[0];
    // The chain's length comes with the project, so this check has to follow the load.
    if (module >= 0 && !Cli_Module_In_Chain(shown, module)) return EXIT_FAIL;

    Gif_Options options;
    options.module = module;
    const unsigned char* pixels = Gif_Pixels(options);
    Gif_Look look = Gif_Editor_Look(1);
    look.modules = Gif_Modules(options);
    const int loopFrames = Gif_Loop_Frames(Play_Source_Now(), pixels, look.modules);
    if (loopFrames == 0) {
        Cli_Error(shown, "nothing to play: there is no end marker and no frame holds pixels");
        return EXIT_FAIL;
    }
    const std::int64_t tickNs = std::int64_t(Gif_Tick_Ms()) * 1000000;

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction stop {};
        stop.sa_handler = On_Stop;
        sigemptyset(&stop.sa_mask);
        sigaction(signal, &stop, nullptr);
    }
    // Keys typed meanwhile are neither shown nor kept for the shell; the terminal gets its modes back.
    termios saved {};
    // With the project piped in, standard input is no terminal and has no modes to change or
    // restore.
    const bool keys = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (keys) {
        termios quiet = saved;
        // ISIG stays set, so Ctrl+C still raises SIGINT.
        quiet.c_lflag &= ~tcflag_t(ECHO | ICANON);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    Out("\033[?25l\033[2J");
    std::fflush(stdout);

    Gif_Loop_Player player(Play_Source_Now(), loopFrames);
    QImage leds;
    // Deadlines advance from the previous deadline, not from the time drawing ended, so drawing
    // time doesn't add up to a drift. After a slow picture the overdue waits return at once until
    // the player has caught up.
    std::int64_t next = Now_Ns();
    while (stopSignal == 0) {
        Play_Shown picture;
        if (player.Tick(picture)) {
            const QImage* sheet = Gif_Sheet(picture.palette);
            if (sheet) {
                Gif_Draw_Picture(look, pixels + picture.frame * FRAME_BYTES, *sheet, picture.level, leds);
                if (!leds.isNull()) {
                    // The erase at the end of the status line removes leftover characters when the
                    // frame number gets shorter, as from 10 back to 0.
                    Out(Frame_Text(leds, scale) + "frame " + std::to_string(picture.frame) + " of " +
                        std::to_string(loopFrames) + " \u2014 Ctrl+C ends\033[K\n");
                    std::fflush(stdout);
                }
            }
        }
        next += tickNs;
        Sleep_Until(next);
    }
    Out("\033[0m\033[?25h\n");
    std::fflush(stdout);
    if (keys) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The loop ends only once stopSignal is set, so it isn't zero here; SIGINT is 2 and gives 130.
    return 128 + stopSignal;
}
