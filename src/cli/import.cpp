// The import sub-command: a picture or an animated GIF made into a new project file, through the
// same import the editor's File menu runs.
#include "cli/cli.h"
#include "cli/progress.h"

#include "app/panels.h"
#include "document/store.h"
#include "exchange/picture_import.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

// The texts repeat numbers that the code holds elsewhere: 256 MB is IMPORT_MAX_BYTES, the second
// before progress shows is PROGRESS_QUIET_MS, and exit status 130 is EXIT_CANCELLED. Change them
// together.
const Options_Spec IMPORT_OPTIONS = {
    .program = "qobrista-cli import",
    .synopsis =
        "PICTURE|- [-o OUT.qob|-] [--modules N] [--type 0|1] [--palette P] [--gain F] [--fit] [--strip]",
    .about = "Makes a new animation of a picture (PNG, or what else Qt reads) or of an animated GIF.\n"
             "A frame is 8N x 8 pixels for N modules, one pixel per LED, or k times that on both sides\n"
             "(the editor's renders, GIFs at any scale), read at the LED centres. A GIF gives one frame\n"
             "per GIF frame as a viewer shows it, its delays made holds with the rounding carried from\n"
             "frame to frame (0 and 1 cs read as 10 cs); the frame after the last gets the end marker.\n"
             "Every pixel becomes the nearest colour of the palette. An animated PNG gives its first\n"
             "frame, with a warning; so does a picture whose every LED comes out off.\n"
             "PICTURE '-' reads it from standard input.\n",
    .options = {{"--modules", 0, "N",
                 "modules in the chain, 1 to 8 (default: as the picture's size says;\n"
                 "1 for a strip)"},
                {"--type", 0, "T", "hardware type of the new file, 0 or 1 (default 0)"},
                {"--palette", 0, "P",
                 "the palette whose colours the pixels take, 0 to 63 (default 0; type 0\n"
                 "has palette 0 only); on type 1 every frame gets palette P"},
                {"--gain", 0, "F",
                 "multiply every pixel's brightness by F (above 0, up to 255; default 1)\n"
                 "before the nearest colour is chosen: a dark picture lights up"},
                {"--fit", 0, "", "scale a picture of any other size to the chain"},
                {"--strip", 0, "", "the picture holds frames side by side"},
                {"--quiet", 'q', "", "no progress for a long import and no warnings; errors are still reported"},
                {"--output", 'o', "OUT",
                 "the project file, '-' for standard output (the default; to a\n"
                 "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
    .notes = "\nAn input above 256 MB, a picture above 4096 x 4096 pixels a frame, a GIF with more frames\n"
             "than the hardware type holds or more than 2^31 decoded pixels in all are refused before\n"
             "any picture is decoded. An import that takes longer than a second shows its progress on\n"
             "standard error (a bar on a terminal, else a line per tenth of the frames); Ctrl+C stops\n"
             "it and writes nothing (exit status 130).\n",
};

// No picture this tool reads comes near this; a longer input is refused before it is read (a file,
// by its size) or as soon as it has sent that much (a pipe or a device).
constexpr long long IMPORT_MAX_BYTES = 256LL << 20;
constexpr int PROGRESS_QUIET_MS = 1000; // an import over within a second says nothing
// SIGINT is 2, so this is 130, the status a shell reports for a program ended by Ctrl+C.
constexpr int EXIT_CANCELLED = 128 + SIGINT;

// Set by the signal handler and polled by the read loop, the progress callback and the last check
// before the document is replaced. volatile sig_atomic_t is the type a handler may write to.
// Nothing sets it back to 0.
volatile std::sig_atomic_t interrupted = 0;
void On_Interrupt(int) {
    interrupted = 1;
}

// Whether the first bytes of a stream look like a picture: a GIF, or anything a Qt image plug-in
// claims by its content. Bytes that are none (/dev/zero) are refused before more is read.
bool Looks_Like_Picture(const QByteArray& head) {
    // The two GIF signatures are compared directly, so a GIF is recognised even where Qt has no
    // plug-in for it.
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return true;
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

// The input as a seekable device that is never held in memory whole: a regular file as it is (its
// size checked first), anything else (standard input, a pipe, a device) copied into a temporary
// file up to the limit. false after a message; interrupted tells a Ctrl+C.
bool Open_Input(const std::string& input, const std::string& shown, QFile& file, QTemporaryFile& spool) {
    // Standard input is duplicated so that every path below can close fd, or give it to a QFile,
    // without closing the program's own standard input. O_NOCTTY keeps a terminal opened by name
    // from becoming the controlling terminal.
    const int fd =
        input == "-" ? ::dup(STDIN_FILENO) : ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // The message is built before the close, which could overwrite errno.
        Cli_Error(shown, std::string("cannot read the file: ") + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        Cli_Error(shown, "cannot read the file: it is a folder");
        ::close(fd);
        return false;
    }
    // This also holds for standard input redirected from a file, which then needs no copy.
    if (S_ISREG(st.st_mode)) {
        // A file of exactly 256 MB, 268435456 bytes, still passes.
        if (st.st_size > IMPORT_MAX_BYTES) {
            Cli_Error(shown, "the file is " + std::to_string(static_cast<long long>(st.st_size)) +
                                    " bytes, more than the 256 MB an import reads");
            ::close(fd);
            return false;
        }
        // With AutoCloseHandle the QFile owns fd once open succeeds, so the success path must not
        // close it; after a failure it is still ours to close.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            Cli_Error(shown, "cannot read the file: " + file.errorString().toStdString());
            ::close(fd);
            return false;
        }
        return true;
    }
    if (::isatty(fd)) {
        Cli_Error(shown, "is a terminal: name a file or pipe one in");
        ::close(fd);
        return false;
    }
    // The temporary file belongs to the caller's QTemporaryFile, which removes it when destroyed,
    // so spool has to live until the import has read it.
    if (!spool.open()) {
        Cli_Error(shown,
                     "cannot make a temporary file to read it into: " + spool.errorString().toStdString());
        ::close(fd);
        return false;
    }
    // Static to keep 64 KB off the stack, which means that two calls must not run at the same
    // time.
    static char chunk[65536];
    long long total = 0;
    bool checked = false;
    QByteArray head;
    for (;;) {
        // Returns without a message: the caller sees interrupted and reports the cancellation
        // itself.
        if (interrupted) {
            ::close(fd);
            return false;
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal that arrives while read waits makes it fail with EINTR; going round again leads
        // to the interrupted test above.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Cli_Error(shown, std::string("cannot read the file: ") + std::strerror(errno));
            ::close(fd);
            return false;
        }
        // Short reads gather in head until 64 bytes are there or the input ends. A pipe that sends
        // 40 bytes and then 40 more is checked on the second read, with 80 bytes. An input that
        // ends early is checked with what it gave, even if that is nothing.
        if (!checked && (n == 0 || head.size() + n >= 64)) {
            head.append(chunk, qsizetype(n));
            if (!Looks_Like_Picture(head)) {
                Cli_Error(shown, "not a picture (PNG or GIF)");
                ::close(fd);
                return false;
            }
            // From here on head is done with: its bytes go to the temporary file in one write, and
            // later chunks are written directly.
            checked = true;
            if (spool.write(head) != head.size()) break;
            total += head.size();
            // The check may have been set off by the end of the input, and then there is nothing
            // more to read.
            if (n == 0) break;
            continue;
        }
        if (n == 0) break;
        if (!checked) {
            head.append(chunk, qsizetype(n));
            continue;
        }
        // Counted before the write, so the temporary file never grows past the limit.
        total += n;
        if (total > IMPORT_MAX_BYTES) {
            Cli_Error(shown, "more than the 256 MB an import reads");
            ::close(fd);
            return false;
        }
        // A short write leaves the loop just as the end of the input does; spool.error() below
        // tells the two apart.
        if (spool.write(chunk, n) != n) break;
    }
    ::close(fd);
    if (spool.error() != QFileDevice::NoError) {
        Cli_Error(shown, "cannot keep it in a temporary file: " + spool.errorString().toStdString());
        return false;
    }
    // The writes left the position at the end, and the import has to read from the first byte.
    return spool.seek(0);
}

} // namespace

// Reads the input before starting the editor code, so an unreadable one is refused early. Then it
// sets the hardware type, decodes into an Import_Animation, and only after a complete import sets
// the module count, replaces the document and saves. A failure or cancellation on the way
// therefore leaves no output.
int Cmd_Import(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, IMPORT_OPTIONS, args); code >= 0) return code;
    // 0 means that --modules was not given, and the size of the picture then decides.
    int modules = 0;
    int type = 0;
    int palette = 0;
    double gain = 1.0;
    if (!Cli_Int(args, "--modules", 1, 8, 0, modules) || !Cli_Int(args, "--type", 0, 1, 0, type) ||
        !Cli_Int(args, "--palette", 0, 63, 0, palette) || !Cli_Factor(args, "--gain", 255.0, 1.0, gain))
        return EXIT_USAGE;
    if (!Cli_Binary_Output_Allowed(args) || !Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (type == 0 && palette != 0) {
        // The palette changes nothing a type 0 module shows: worth a word even from a quiet tool.
        Cli_Warn("type 0 has no palettes; the colours of palette 0 are used");
        // Both the import request and Import_Replace use this variable, so resetting it here keeps
        // the two in step.
        palette = 0;
    }

    const std::string& input = args.positional[0];
    const std::string shown = input == "-" ? "standard input" : input;

    // Ctrl+C stops the import and nothing is written; the handler then falls back to the default,
    // so a second one ends the program at once.
    struct sigaction interrupt {
    }, previous{};
    interrupt.sa_handler = On_Interrupt;
    sigemptyset(&interrupt.sa_mask);
    // SA_RESTART is left out on purpose of the read loop: a read waiting on a silent pipe must
    // return with EINTR, or Ctrl+C would go unnoticed until more data came.
    interrupt.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &interrupt, &previous);
    // The destructor puts the earlier SIGINT handling back on every return, and also when an
    // exception such as bad_alloc leaves for main.
    struct Restore {
        struct sigaction* previous;
        ~Restore() { sigaction(SIGINT, previous, nullptr); }
    } restore{&previous};

    QFile file;
    QTemporaryFile spool;
    if (!Open_Input(input, shown, file, spool)) {
        // Without an interruption Open_Input has already printed the reason, so a second message
        // would be too much.
        if (!interrupted) return EXIT_FAIL;
        Cli_Error(shown, "cancelled before it was read; nothing was written");
        return EXIT_CANCELLED;
    }
    // After success one of the two is open: file for a regular file, spool for everything else.
    QIODevice& device = file.isOpen() ? static_cast<QIODevice&>(file) : static_cast<QIODevice&>(spool);
    if (!Cli_Start()) return EXIT_FAIL;
    // Import_Request_Now below is not given the type, so the type has to be in place before it is
    // called. The control is set first and its callback then run by hand, with the commit event.
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);

    Cli_Progress bar(Cli_Progress::Mode_For_Stderr(args.has("--quiet")), "frames", PROGRESS_QUIET_MS);
    int done = 0, total = 0;
    // Runs during Import_Read. Returning false asks it to stop, and the two counts are kept for
    // the cancellation message.
    const auto progress = [&](int d, int t) {
        done = d;
        total = t;
        bar.page(d, t);
        return !interrupted;
    };
    Import_Animation animation;
    std::string error;
    Import_Request request = Import_Request_Now(modules, args.has("--strip"), args.has("--fit"), palette);
    request.gain = gain;
    const Import_Status status = Import_Read(device, request, animation, error, progress);
    // Closes the progress display before any message, so that an error does not land on the same
    // line as the bar.
    bar.finish();
    // Only Done goes on; the other outcomes return before the document is touched. For No_Memory,
    // error names what the memory was for, so it completes the sentence instead of standing alone.
    switch (status) {
    case Import_Status::Done:
        break;
    case Import_Status::Cancelled:
        Cli_Error(shown, "cancelled after " + std::to_string(done) + " of " + std::to_string(total) +
                                " frames; nothing was written");
        return EXIT_CANCELLED;
    case Import_Status::No_Memory:
        Cli_Error("not enough memory for " + error);
        return EXIT_FAIL;
    case Import_Status::Wrong_Size:
        Cli_Error(shown, error + "; --fit scales it");
        return EXIT_FAIL;
    case Import_Status::Refused:
        Cli_Error(shown, error);
        return EXIT_FAIL;
    }
    // Ctrl+C may come after the last progress call, when the import can still report Done. This is
    // the last look at the flag.
    if (interrupted) {
        Cli_Error(shown, "cancelled; nothing was written");
        return EXIT_CANCELLED;
    }
    // The warnings name the file without its folder: "pics/a.gif" becomes "a.gif", and "standard
    // input" has no slash and stays whole.
    const std::size_t slash = shown.find_last_of('/');
    for (const std::string& warning : Import_Warnings(
             animation, slash == std::string::npos ? shown : shown.substr(slash + 1), request, "--gain"))
        Cli_Warn(warning);
    // The control counts from 0, so a chain of 2 modules is stored as 1. The number comes from the
    // finished import, not from --modules, which may not have been given.
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, animation.modules - 1);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    // Comes after the type and the module count have been committed, so the frames go into a
    // document already set to the right shape.
    Import_Replace(animation, palette);
    return Cli_Save(args.value("--output", "-")) ? 0 : EXIT_FAIL;
}
