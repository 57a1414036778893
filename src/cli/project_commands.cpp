// The sub-commands that read or write project files: info, render, convert and text.
#include "cli/cli.h"

#include "app/panels.h"
#include "display/renderer.h"
#include "document/store.h"
#include "exchange/frame_picture.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "text/bitmap_font.h"
#include "text/text_writer.h"
#include "wiring/catalogue.h"

#include <QBuffer>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace {

// Cmd_Info reads positional[0] with no count check of its own, so it relies on minArguments
// staying 1 here. The same holds for the other three specs and their commands.
const Options_Spec INFO_OPTIONS = {
    .program = "qobrista-cli info",
    .synopsis = "FILE|- [-o OUT|-]",
    .about =
        "Prints what a project file holds: version and hardware type, modules, frame capacity, the frames\n"
        "in use (those before the end marker: \"frames in use: 25 (0–24), end marker in frame 25\"), the\n"
        "frames that hold lit pixels, and on type 1 the setting bytes and the palette numbers the\n"
        "animation uses (frames before the end marker, or all without one).\n"
        "A project is known by its content, whatever its name. FILE '-' reads it from standard input.\n",
    .options = {{"--output", 'o', "OUT", "the file to write to, '-' for standard output (the default)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// The level range 0 to 3 and the default frame 0 are written again in Cmd_Render's Cli_Int calls.
// A change to one has to be made in the other, or the help misstates what is accepted.
const Options_Spec RENDER_OPTIONS = {
    .program = "qobrista-cli render",
    .synopsis = "FILE|- [-f N] [--level L] [-o OUT.png|-]",
    .about = "Draws frame N (default 0) as the editor shows it, every active module side by side:\n"
             "a PNG of (modules x 128) x 128 pixels. FILE '-' reads the project from standard input.\n",
    .options = {{"--frame", 'f', "N", "frame number, from 0"},
                {"--level", 0, "L", "brightness level 0 (full) to 3"},
                {"--output", 'o', "OUT",
                 "the PNG file, '-' for standard output (the default; to a\n"
                 "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// The help names 2620 as the last frame kept, while Cmd_Convert works from FRAMES_TYPE_0; the two
// have to agree. No default is listed for --type because it depends on the file loaded.
const Options_Spec CONVERT_OPTIONS = {
    .program = "qobrista-cli convert",
    .synopsis = "FILE|- [-o OUT|-] [--type 0|1]",
    .about =
        "Writes the animation as a file of the other hardware type (or of the one given).\n"
        "Type 1 to 0 keeps frames 0..2620 and the pixels (no palettes); frames beyond that are lost and a\n"
        "warning names them if they hold pixels. Type 0 to 1 adds empty frames with palette 0.\n"
        "FILE '-' reads the project from standard input.\n",
    .options = {{"--type", 0, "T", "hardware type of the new file: 0 (version 1) or 1 (version 2)"},
                {"--output", 'o', "OUT",
                 "the new file, '-' for standard output (the default; to a\n"
                 "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// Cmd_Text repeats these ranges and defaults when it reads the numbers: 1 to 8 modules, pens 1 to
// 7, types 0 and 1.
const Options_Spec TEXT_OPTIONS = {
    .program = "qobrista-cli text",
    .synopsis = "TEXT [--scroll] [--modules N] [--pen C] [--type 0|1] [--font FILE] [-o OUT.qob|-]",
    .about = "Makes a new animation with TEXT written into frame 0 (Write text), or scrolling in from the\n"
             "right, one column per frame, after an empty frame 0 (Scroll text). The frame after the text\n"
             "gets the end marker, so the animation holds just the text. With --font, the text is written\n"
             "in a bitmap font file (BDF, PCF or PCF.gz, at most 8 rows tall), any character it has;\n"
             "else in the built-in font.\n",
    .options = {{"--scroll", 0, "", "scroll the text in instead of writing it"},
                {"--font", 0, "FILE", "a BDF or PCF bitmap font of at most 8 rows"},
                {"--modules", 0, "N", "modules in the chain, 1 to 8 (default 1)"},
                {"--pen", 0, "C", "pen colour 1 to 7 (default 1)"},
                {"--type", 0, "T", "hardware type 0 or 1 (default 0)"},
                {"--output", 'o', "OUT",
                 "the project file, '-' for standard output (the default; to a\n"
                 "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// Applies a hardware type as the Hardware ring does.
void Apply_Type(int type) {
    // The callback is handed no type, just the panel, control and event, so the control has to
    // hold the new value before the call.
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
}

} // namespace

// Arguments and the input source are checked before Cli_Start, so a usage mistake ends with
// EXIT_USAGE without starting the editor or loading a file; later failures give EXIT_FAIL.
int Cmd_Info(int argc, char** argv) {
    Cli_Args args;
    // A negative result means go on. Zero or more is the exit code itself, so 0 also ends the
    // command here.
    if (const int code = Cli_Parse(argc, argv, INFO_OPTIONS, args); code >= 0) return code;
    if (!Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;

    // Negative when the project has no end marker; the palette loop below then runs over the whole
    // capacity.
    const int end = Exchange_End_Marker();
    int withPixels = 0;
    // Counts over the full capacity, not just the frames in use, so pixels left behind the end
    // marker count too and this number can exceed the frames in use.
    for (int f = 0; f < iMaxFrames; ++f)
        withPixels += Exchange_Frame_Has_Pixels(f) ? 1 : 0;
    // One buffer serves every formatted line, and snprintf cuts what does not fit. The palette
    // list can grow long, so its numbers are printed one at a time rather than joined here.
    char line[160];
    auto print = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        Cli_Print(line);
    };
    // The stored type and module count both start at 0: type 1 prints as version 2, and a stored
    // module count of 3 prints as 4.
    print("version: %d (hardware type %d)\n", iHardwareTyp + 1, iHardwareTyp);
    print("modules: %d\n", iModuleCount + 1);
    print("frame capacity: %d\n", iMaxFrames);
    print("%s\n", Frames_In_Use_Text(end, iMaxFrames).c_str());
    print("frames with pixels: %d\n", withPixels);
    if (iHardwareTyp == 1) {
        int settings[3] = {};
        const int controls[3] = {MAIN_SETTING_1, MAIN_SETTING_2, MAIN_SETTING_3};
        for (int i = 0; i < 3; ++i)
            GetCtrlVal(iPanelMain, controls[i], &settings[i]);
        // The mask shows each setting as the byte 0 to 255, whatever the control's int holds: -1
        // prints as 255 and 261 as 5.
        print("settings: %d %d %d\n", settings[0] & 0xFF, settings[1] & 0xFF, settings[2] & 0xFF);
        // The set drops repeats and sorts, so frames with palettes 3, 0, 3 print as " 0 3".
        std::set<int> used;
        // The marker's own frame is left out: with the marker in frame 25, frames 0 to 24 are
        // read. With the marker in frame 0 the list stays empty.
        for (int f = 0; f < (end >= 0 ? end : iMaxFrames); ++f)
            used.insert(ucPalette[f]);
        Cli_Print("palettes used:");
        for (int p : used)
            print(" %d", p);
        Cli_Print("\n");
    }
    return Cli_Finish_Text(args) ? 0 : EXIT_FAIL;
}

// The frame number is checked twice: against STORE_FRAMES while reading the arguments, which is a
// usage error, and against the loaded file's capacity afterwards, which is a failure of this file.
int Cmd_Render(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, RENDER_OPTIONS, args); code >= 0) return code;
    int frame = 0;
    int level = 0;
    if (!Cli_Int(args, "--frame", 0, STORE_FRAMES - 1, 0, frame) || !Cli_Int(args, "--level", 0, 3, 0, level))
        return EXIT_USAGE;
    const std::string out = Cli_Output(args);
    if (!Cli_Binary_Output_Allowed(args) || !Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    // iMaxFrames depends on the project loaded, so this test cannot move ahead of Cli_Load. A file
    // with 100 frames takes 0 to 99.
    if (frame >= iMaxFrames) {
        Cli_Error("--frame", "frame " + std::to_string(frame) + " is beyond this file's " +
                                 std::to_string(iMaxFrames) + " frames");
        return EXIT_FAIL;
    }
    const QImage image = Exchange_Render(frame, level);
    // The PNG is built in memory first, so an encoding failure returns before Cli_Write and leaves
    // the output untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        Cli_Error(out == "-" ? "standard output" : out, "cannot make the PNG picture");
        return EXIT_FAIL;
    }
    return Cli_Write(out, png) ? 0 : EXIT_FAIL;
}

// The steps depend on their order: load, settle the target type, count what will be lost or clear
// what will be added, and then switch the type. Both middle blocks need iMaxFrames to still be the
// loaded file's capacity, so Apply_Type comes after them.
int Cmd_Convert(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, CONVERT_OPTIONS, args); code >= 0) return code;
    // -1 lies outside the accepted 0 to 1 and so marks an option not given.
    int type = -1;
    if (!Cli_Int(args, "--type", 0, 1, -1, type)) return EXIT_USAGE;
    const std::string out = Cli_Output(args);
    if (!Cli_Binary_Output_Allowed(args) || !Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    // Picks the opposite type: 1 - 0 = 1 and 1 - 1 = 0. This needs the loaded file's type, hence
    // its place after Cli_Load.
    if (type < 0) type = 1 - iHardwareTyp;

    if (type == 0 && iMaxFrames > FRAMES_TYPE_0) {
        int lost = 0;
        for (int f = FRAMES_TYPE_0; f < iMaxFrames; ++f)
            lost += Exchange_Frame_Has_Pixels(f) ? 1 : 0;
        // Lost pixels are worth a word even from a quiet tool.
        if (lost > 0)
            Cli_Warn(std::to_string(lost) + " frame(s) from frame " + std::to_string(FRAMES_TYPE_0) +
                     " on hold pixels that a type 0 file cannot keep");
    }
    if (type == 1 && iMaxFrames < FRAMES_TYPE_1) {
        // The new frames are empty with palette 0, whatever the store held beyond the old capacity.
        for (int f = iMaxFrames; f < FRAMES_TYPE_1; ++f) {
            // Frames lie one after another in the workspace, FRAME_BYTES each, so frame f starts
            // at f * FRAME_BYTES.
            std::fill_n(ucWorkspace + f * FRAME_BYTES, FRAME_BYTES, 0);
            // This array also carries the end marker, so an old entry left here would go into the
            // new file.
            ucTransition[f] = 0;
            ucPalette[f] = 0;
        }
    }
    Apply_Type(type);
    return Cli_Save(out) ? 0 : EXIT_FAIL;
}

// Builds the animation by setting the editor's controls and calling their callbacks in turn: type,
// module count, pen, text. Text and font are checked before Cli_Start, the field's length limit
// only afterwards because it needs the control.
int Cmd_Text(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, TEXT_OPTIONS, args); code >= 0) return code;
    int modules = 1;
    int pen = 1;
    int type = 0;
    if (!Cli_Int(args, "--modules", 1, 8, 1, modules) || !Cli_Int(args, "--pen", 1, 7, 1, pen) ||
        !Cli_Int(args, "--type", 0, 1, 0, type))
        return EXIT_USAGE;
    const std::string out = Cli_Output(args);
    if (!Cli_Binary_Output_Allowed(args)) return EXIT_USAGE;
    const std::string& text = args.positional[0];
    // Bytes that are no UTF-8 would be drawn as some other character; the text is refused as it is.
    if (const std::size_t bad = Utf8_Invalid_At(text); bad > 0) {
        // The position counts from 1, since 0 means valid text: a bad first byte is reported as
        // byte 1.
        Cli_Error("the text is not valid UTF-8 at byte " + std::to_string(bad));
        return EXIT_USAGE;
    }
    if (args.has("--font")) {
        const std::string fontPath = args.value("--font");
        Bitmap_Font_Result font = Bitmap_Font_Load(fontPath);
        if (!font.font) {
            Cli_Error(fontPath, font.error);
            return EXIT_FAIL;
        }
        // The font has to be in place before Missing_Glyphs and Write_Text run, as both depend on
        // which characters it has.
        Set_Text_Font(font.font);
    }
    if (!Cli_Start()) return EXIT_FAIL;

    Apply_Type(type);
    // The control counts from 0, so --modules 8 is stored as 7.
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, modules - 1);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    // The pen indexes iColor directly; the range 1 to 7 checked above keeps the index within the
    // pens offered.
    Select_Color(iPanelMain, iColor[pen], EV_LEFT_CLICK, nullptr, 0, 0);

    SetCtrlVal(iPanelMain, MAIN_TEXT, text.c_str());
    // The text field has a length limit; a cut text would be a different animation.
    std::string held(4 * TEXT_BYTES + 1, '\0');
    GetCtrlVal(iPanelMain, MAIN_TEXT, held.data(), held.size());
    // c_str() ends the comparison at the first NUL. Comparing held itself would also count its
    // padding and refuse every text shorter than the buffer.
    if (held.c_str() != text) {
        Cli_Error("TEXT", "longer than the editor's text field takes");
        return EXIT_FAIL;
    }
    const int button = args.has("--scroll") ? MAIN_SCROLL_TEXT : MAIN_WRITE_TEXT;
    // Writing starts from the current frame, so it is set to 0 before the callback.
    iFrame = 0;
    // A missing glyph brings a warning for that character but does not stop the file from being
    // made.
    for (const std::string& character : Missing_Glyphs(held.c_str()))
        Cli_Warn(Missing_Glyph_Message(character));
    Write_Text(iPanelMain, button, EV_COMMIT, nullptr, 0, 0);
    // iFrame is taken as the last frame of the text: if it is 0 the marker goes into frame 1, if
    // 40 into frame 41. Text that reaches the last frame of the capacity leaves no room, and no
    // marker is set.
    if (iFrame + 1 < iMaxFrames) ucTransition[iFrame + 1] = END_MARKER;
    return Cli_Save(out) ? 0 : EXIT_FAIL;
}
