// The export sub-command: the animation as an animated GIF of the editor's pictures, or as a C
// header with each module's frame bytes in the order the module stream sends them.
#include "cli/cli.h"

#include "document/store.h"
#include "exchange/c_export.h"
#include "exchange/frame_picture.h"
#include "exchange/gif_export.h"

#include <string>

namespace {

const Options_Spec EXPORT_OPTIONS = {
    .program = "qobrista-cli export",
    .synopsis = "FILE --format gif|c [-o OUT|-] [--first N] [--count K]",
    .about = "Exports frames first..first+K-1; without --count, the frames from N up to the end marker, or\n"
             "without one up to the last frame that holds pixels.\n",
    .options = {{"--format", 0, "gif|c",
                 "gif: an animated GIF, looping, each frame drawn as the editor shows it at full\n"
                 "brightness and held for its hold field (hold x 60 ms, at least 20 ms; fades\n"
                 "are not shown)\n"
                 "c: a C header with one array per module, qob_module_0 ..: per frame the 24 pixel\n"
                 "bytes (plane 0 rows 0-7, then planes 1 and 2; bit b is column b), the\n"
                 "transition byte and, on type 1, the palette number, as the module stream\n"
                 "orders them (the stream's three setting bytes are left out)"},
                {"--first", 0, "N", "first frame (default 0)"},
                {"--count", 0, "K", "number of frames"},
                {"--output", 'o', "OUT", "the file, '-' for standard output (the default)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

} // namespace

int Cmd_Export(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, EXPORT_OPTIONS, args); code >= 0) return code;
    const std::string format = args.value("--format");
    if (format != "gif" && format != "c") {
        Cli_Error("export: --format must be gif or c");
        return EXIT_USAGE;
    }
    int first = 0;
    int count = -1;
    if (!Cli_Int(args, "--first", 0, STORE_FRAMES - 1, 0, first) ||
        !Cli_Int(args, "--count", 1, STORE_FRAMES, -1, count))
        return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    if (first >= iMaxFrames) {
        Cli_Error("frame " + std::to_string(first) + " is beyond this file's " + std::to_string(iMaxFrames) +
                  " frames");
        return EXIT_FAIL;
    }
    if (count < 0) {
        count = Exchange_Default_End() - first;
        if (count <= 0) {
            Cli_Error("no frames to export from frame " + std::to_string(first) + " (give --count)");
            return EXIT_FAIL;
        }
    }
    if (first + count > iMaxFrames) {
        Cli_Error("frames " + std::to_string(first) + ".." + std::to_string(first + count - 1) +
                  " go beyond this file's " + std::to_string(iMaxFrames) + " frames");
        return EXIT_FAIL;
    }

    QByteArray bytes;
    if (format == "gif") {
        std::string error;
        bytes = Export_Gif(first, count, error);
        if (bytes.isEmpty()) {
            Cli_Error("cannot make the GIF: " + error);
            return EXIT_FAIL;
        }
    } else {
        bytes = Export_C(args.positional[0], first, count);
    }
    return Cli_Write(args.value("--output", "-"), bytes) ? 0 : EXIT_FAIL;
}
