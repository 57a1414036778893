// The export sub-command: the animation as an animated GIF that plays like the preview, or as a C
// header with each module's frame bytes in the order the module stream sends them.
#include "cli/cli.h"

#include "document/store.h"
#include "exchange/c_export.h"
#include "exchange/frame_picture.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"

#include <string>

namespace {

const Options_Spec EXPORT_OPTIONS = {
    .program = "qobrista-cli export",
    .synopsis = "FILE --format gif|c [-o OUT|-] [--first N] [--count K] [--scale S] [--no-fades] [--loop N]",
    .about = "gif: an animated GIF that plays like the preview: the loop that playback shows once it\n"
             "runs (frame 0 up to the end marker, or without one up to the last frame that holds\n"
             "pixels), every picture as the editor draws it, fade levels and palettes included, each\n"
             "lasting the ticks the preview shows it.\n"
             "c: a C header with one array per module, qob_module_0 ..: per frame the 24 pixel bytes\n"
             "(plane 0 rows 0-7, then planes 1 and 2; bit b is column b), the transition byte and, on\n"
             "type 1, the palette number, as the module stream orders them (the stream's three\n"
             "setting bytes are left out).\n",
    .options = {{"--format", 0, "gif|c", "what to write"},
                {"--first", 0, "N",
                 "gif: start as playback advances to frame N (default 0)\n"
                 "c: the first frame (default 0)"},
                {"--count", 0, "K",
                 "gif: K advances of the loop from there; c: K frames\n"
                 "(default: up to the end marker, or the last frame that holds pixels)"},
                {"--scale", 0, "S",
                 "gif: pixels per LED, 1 to 64 (default 16, the editor's cells); below 8\n"
                 "each LED is a square of its colour"},
                {"--no-fades", 0, "", "gif: every frame at full brightness for its hold alone (3h + 1 ticks)"},
                {"--loop", 0, "N", "gif: times a viewer plays it, 0 for ever (the default)"},
                {"--output", 'o', "OUT", "the file, '-' for standard output (the default)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

int Export_C_Frames(const Cli_Args& args, int first, int count) {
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
    return Cli_Write(args.value("--output", "-"), Export_C(args.positional[0], "qob", first, count)) ? 0 : EXIT_FAIL;
}

} // namespace

int Cmd_Export(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, EXPORT_OPTIONS, args); code >= 0) return code;
    const std::string format = args.value("--format");
    if (format != "gif" && format != "c") {
        Cli_Error("export: --format must be gif or c");
        return EXIT_USAGE;
    }
    Gif_Options options;
    if (!Cli_Int(args, "--first", 0, STORE_FRAMES - 1, 0, options.first) ||
        !Cli_Int(args, "--count", 1, STORE_FRAMES, -1, options.count) ||
        !Cli_Int(args, "--scale", GIF_SCALE_MIN, GIF_SCALE_MAX, 16, options.scale) ||
        !Cli_Int(args, "--loop", 0, 65535, 0, options.loops))
        return EXIT_USAGE;
    options.noFades = args.has("--no-fades");
    if (format == "c" && (args.has("--scale") || args.has("--loop") || options.noFades)) {
        Cli_Error("export: --scale, --no-fades and --loop are for --format gif");
        return EXIT_USAGE;
    }
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    if (format == "c") return Export_C_Frames(args, options.first, options.count);

    std::string error;
    if (Export_Gif_File(args.value("--output", "-"), options, error) != GIF_DONE) {
        Cli_Error("cannot make the GIF: " + error);
        return EXIT_FAIL;
    }
    return 0;
}
