// The export sub-command: the animation as an animated GIF that plays like the preview, as a C
// header with each module's frame bytes in the order the module stream sends them, or as the image
// of one module's memory.
#include "cli/cli.h"

#include "document/store.h"
#include "exchange/c_export.h"
#include "exchange/frame_picture.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"
#include "exchange/gif_writer.h"
#include "exchange/module_image.h"

#include <string>

namespace {

// Most help texts start with the format an option belongs to; the calls of only() in Cmd_Export
// enforce the same pairing, so both change together. --module has no such call, since all three
// formats take it.
const Options_Spec EXPORT_OPTIONS = {
    .program = "qobrista-cli export",
    .synopsis = "FILE|- --format gif|c|bin [-o OUT|-] [--first N] [--count K] [--scale S] [--no-fades]\n"
                "       [--loop N] [--global-palette] [--threads N] [--name PREFIX] [--module K] [--full]",
    .about = "gif: an animated GIF that plays like the preview: the loop that playback shows once it\n"
             "runs (frame 0 up to the end marker, or without one up to the last frame that holds\n"
             "pixels), every picture as the editor draws it, fade levels and palettes included, each\n"
             "lasting the ticks the preview shows it.\n"
             "c: a C header for module firmware: on type 1 the three setting bytes (PREFIX_settings),\n"
             "then the frames of every module (or of --module K alone), up to and with the end-marker\n"
             "frame: per frame the 24 pixel bytes (plane 0 rows 0-7, then planes 1 and 2; bit b is\n"
             "column b), the transition byte and, on type 1, the palette number, as the module stream\n"
             "orders them; read with PREFIX_frame_byte(module, frame, i). The data lives where\n"
             "PREFIX_STORAGE puts it (PROGMEM on AVR) and is read with PREFIX_READ_BYTE(address).\n"
             "bin: the module image, exactly the bytes programming module K sends: 128-byte pages,\n"
             "setting bytes included, up to and with the page that holds the end marker.\n"
             "FILE '-' reads the project from standard input.\n",
    .options = {{"--format", 0, "gif|c|bin", "what to write"},
                {"--first", 0, "N",
                 "gif: start as playback advances to frame N (default 0)\n"
                 "c: the first frame (default 0)"},
                {"--count", 0, "K",
                 "gif: K advances of the loop from there; c: K frames\n"
                 "(default: gif up to the end marker, c up to and with it; without one up to the\n"
                 "last frame that holds pixels)"},
                {"--scale", 0, "S",
                 "gif: pixels per LED, 1 to 64 (default 16, the editor's cells); below 8\n"
                 "each LED is a square of its colour"},
                {"--no-fades", 0, "",
                 "gif: every frame at full brightness for its hold alone (3h + 1 ticks)"},
                {"--loop", 0, "N",
                 "gif: the GIF plays N times (1 to 65536: a loop count of N - 1, none for 1);\n"
                 "0 for ever (the default)"},
                {"--global-palette", 0, "",
                 "gif: one colour table for the whole GIF instead of one per picture (tools\n"
                 "such as gifsicle -U take it apart); fails when the colours exceed 256"},
                {"--threads", 0, "N",
                 "gif: threads that draw and encode the pictures, 1 to 256 (default: the cores;\n"
                 "1 does it all on one); the GIF is the same whatever N is"},
                {"--name", 0, "PREFIX",
                 "c: the prefix of the include guard, the macros (PREFIX in capitals) and the\n"
                 "arrays; default: the output file's name made a C identifier, else qob"},
                {"--module", 0, "K",
                 "bin: the module, 1 to 8 as on the Program buttons (within the file's chain)\n"
                 "c: that module alone (default: every module of the chain)\n"
                 "gif: module K alone, as it plays what programming it sends (its own loop: up\n"
                 "to the end marker, or without one up to the last frame it shows pixels in)"},
                {"--full", 0, "",
                 "bin: every page of the module (512 or 1024), the stream running on past the\n"
                 "end marker"},
                {"--output", 'o', "OUT",
                 "the file, '-' for standard output (the default; gif and bin go to a terminal\n"
                 "only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// Writes frames first to first + count - 1 as a C header and returns the exit status. The project
// must already be loaded, because the limits come from iMaxFrames and the end marker. A negative
// count means that --count was not given, and a negative module that none was chosen.
int Export_C_Frames(const Cli_Args& args, const std::string& name, int first, int count, int module) {
    const std::string& input = args.positional[0];
    const std::string shown = input == "-" ? "standard input" : input;
    // The option parser bounded first by STORE_FRAMES only; this holds it to the frames of the
    // loaded file.
    if (first >= iMaxFrames) {
        Cli_Error("--first", "frame " + std::to_string(first) + " is beyond this file's " +
                                 std::to_string(iMaxFrames) + " frames");
        return EXIT_FAIL;
    }
    if (count < 0) {
        // Up to and with the end marker, which a module reads to know where the animation ends.
        const int marker = Exchange_End_Marker();
        // Both ends are exclusive here, hence the + 1 that keeps the marker frame itself. With
        // first 2 and the marker at frame 9 the count is 10 - 2 = 8, frames 2 to 9. A marker
        // before first is passed over and Exchange_Default_End() gives the end instead.
        count = (marker >= first ? marker + 1 : Exchange_Default_End()) - first;
        // The end can lie at or before first: an end of 5 with first 7 gives -2, which must not
        // reach Export_C as a count.
        if (count <= 0) {
            Cli_Error(shown, "no frames to export from frame " + std::to_string(first) + " (give --count)");
            return EXIT_FAIL;
        }
    }
    // The sum is the frame after the last one, so it may equal iMaxFrames. First 10 with count 5
    // covers frames 10 to 14 and needs a file of at least 15 frames.
    if (first + count > iMaxFrames) {
        Cli_Error("--count", "frames " + std::to_string(first) + ".." + std::to_string(first + count - 1) +
                                 " go beyond this file's " + std::to_string(iMaxFrames) + " frames");
        return EXIT_FAIL;
    }
    return Cli_Write(Cli_Output(args),
                     Export_C(input == "-" ? "standard input" : input, name, first, count, module))
               ? 0
               : EXIT_FAIL;
}

} // namespace

// Checks the command line first, then loads the project, then branches by format. C and bin return
// from their own lines, and what follows them is for GIF alone. A command line mistake gives
// EXIT_USAGE; once starting and loading begin, a failure gives EXIT_FAIL.
int Cmd_Export(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, EXPORT_OPTIONS, args); code >= 0) return code;
    const std::string format = args.value("--format");
    if (format != "gif" && format != "c" && format != "bin") {
        // An empty format drops the tail of the message, which would otherwise end in a pair of
        // empty quotes.
        Cli_Error("--format",
                  "must be gif, c or bin" + (format.empty() ? std::string() : ", not '" + format + "'"));
        return EXIT_USAGE;
    }
    // Options of another format would be silently dropped: a mistake worth saying.
    auto only = [&](const char* option, const char* formats, bool fits) {
        // An option that was not given passes whatever the format. The calls below are joined with
        // ||, so the first misfit ends the chain and just one error line is printed.
        if (!args.has(option) || fits) return true;
        Cli_Error(option, std::string("goes with --format ") + formats);
        return false;
    };
    // --first and --count serve two formats, so their test is "not bin" where the others name
    // their one format.
    if (!only("--scale", "gif", format == "gif") || !only("--loop", "gif", format == "gif") ||
        !only("--global-palette", "gif", format == "gif") || !only("--threads", "gif", format == "gif") ||
        !only("--no-fades", "gif", format == "gif") ||
        !only("--name", "c", format == "c") ||
        !only("--full", "bin", format == "bin") || !only("--first", "gif or c", format != "bin") ||
        !only("--count", "gif or c", format != "bin"))
        return EXIT_USAGE;
    Gif_Options options;
    // The defaults -1 for --count and 0 for --threads lie outside the ranges a user may give, so
    // later code can tell "not given" from a real value. For --loop the default 0 is a value the
    // user may give too, and means for ever. --count reaches STORE_FRAMES while --first stops one
    // short, because one is an amount and the other an index from 0.
    if (!Cli_Int(args, "--first", 0, STORE_FRAMES - 1, 0, options.first) ||
        !Cli_Int(args, "--count", 1, STORE_FRAMES, -1, options.count) ||
        !Cli_Int(args, "--scale", GIF_SCALE_MIN, GIF_SCALE_MAX, 16, options.scale) ||
        !Cli_Int(args, "--loop", 0, GIF_MAX_PLAYS, 0, options.loops) ||
        !Cli_Int(args, "--threads", 1, 256, 0, options.threads))
        return EXIT_USAGE;
    options.noFades = args.has("--no-fades");
    options.globalPalette = args.has("--global-palette");
    const std::string output = Cli_Output(args);
    const std::string name = args.value("--name", C_Name_For_File(output));
    // The name becomes part of identifiers in the C header, so one that the compiler would reject
    // is refused before the project is loaded. The check covers a given name and one derived from
    // the output file alike.
    if (!C_Name_Valid(name)) {
        Cli_Error("--name",
                  "must be a C identifier (letters, digits and '_', not a digit first), not '" + name + "'");
        return EXIT_USAGE;
    }
    // -1 means that no module was chosen; the tests below take 0 or more as a choice.
    int module = -1;
    if (!Cli_Module(args, -1, module)) return EXIT_USAGE;
    // A module image is the memory of a single module, so bin has no "every module" default as c
    // has.
    if (format == "bin" && module < 0) {
        Cli_Error("--format bin", "needs --module K (1 to 8, as on the Program buttons)");
        return EXIT_USAGE;
    }
    // The C header is plain text and may go to a terminal, so only the other two formats need this
    // check.
    if (format != "c" && !Cli_Binary_Output_Allowed(args)) return EXIT_USAGE;
    if (!Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    const std::string shown = args.positional[0] == "-" ? "standard input" : args.positional[0];
    // The length of the chain is known only from the loaded project, so this cannot move up to the
    // other option checks.
    if (module >= 0 && !Cli_Module_In_Chain(shown, module)) return EXIT_FAIL;
    if (format == "c") return Export_C_Frames(args, name, options.first, options.count, module);
    // Module_Image returns the bytes and Cli_Write puts them out, whereas the GIF exporter below
    // is handed the output name and does its own writing.
    if (format == "bin") return Cli_Write(output, Module_Image(module, args.has("--full"))) ? 0 : EXIT_FAIL;
    options.module = module;

    std::string error;
    // Any status but GIF_DONE counts as a failure, and error then supplies the reason for the
    // message.
    if (Export_Gif_File(output, options, error) != GIF_DONE) {
        // The file is named once, at the start of the line.
        if (const std::string named = "cannot write " + output + ": "; error.rfind(named, 0) == 0)
            error = "cannot write the file: " + error.substr(named.size());
        // For out.gif, an error of "cannot write out.gif: disk full" has become "cannot write the
        // file: disk full" by now, with the name given as the subject. An error that does not
        // begin that way is shown unchanged.
        Cli_Error(output == "-" ? "standard output" : output, error);
        return EXIT_FAIL;
    }
    return 0;
}
