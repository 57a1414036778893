// The import sub-command: a picture or an animated GIF made into a new project file, through the
// same import the editor's File menu runs.
#include "cli/cli.h"

#include "app/panels.h"
#include "document/store.h"
#include "exchange/picture_import.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <string>

namespace {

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
                {"--output", 'o', "OUT",
                 "the project file, '-' for standard output (the default; to a\n"
                 "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
    .notes = "\nPictures above 4096 x 4096 pixels are refused before they are decoded.\n",
};

// No picture file is this large; a stream that long is refused before it fills the memory.
constexpr long long IMPORT_MAX_BYTES = 1LL << 30;

} // namespace

int Cmd_Import(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, IMPORT_OPTIONS, args); code >= 0) return code;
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
        palette = 0;
    }

    const std::string& input = args.positional[0];
    const std::string shown = input == "-" ? "standard input" : input;
    QByteArray bytes;
    if (!Cli_Read_Input(input, IMPORT_MAX_BYTES + 1, bytes)) return EXIT_FAIL;
    if (bytes.size() > IMPORT_MAX_BYTES) {
        Cli_Error(shown, "larger than any picture this tool reads (1 GiB)");
        return EXIT_FAIL;
    }
    if (!Cli_Start()) return EXIT_FAIL;
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);

    Import_Animation animation;
    std::string error;
    bool wrongSize = false;
    Import_Request request = Import_Request_Now(modules, args.has("--strip"), args.has("--fit"), palette);
    request.gain = gain;
    if (!Import_Decode(bytes, request, animation, error, &wrongSize)) {
        Cli_Error(shown, error + (wrongSize ? "; --fit scales it" : ""));
        return EXIT_FAIL;
    }
    const std::size_t slash = shown.find_last_of('/');
    for (const std::string& warning : Import_Warnings(
             animation, slash == std::string::npos ? shown : shown.substr(slash + 1), request, "--gain"))
        Cli_Warn(warning);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, animation.modules - 1);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    Import_Replace(animation, palette);
    return Cli_Save(args.value("--output", "-")) ? 0 : EXIT_FAIL;
}
