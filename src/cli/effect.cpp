// The effect sub-command: frames generated from one frame of a project, as Frame ▸ Effects… makes them.
#include "cli/cli.h"

#include "document/store.h"
#include "exchange/effects.h"

#include <string>

namespace {

// Cmd_Effect looks each option up by the spelling used here. The ranges in the help texts are
// typed by hand, while the checks use STORE_FRAMES - 1 and END_MARKER - 1, so a change to either
// constant needs new text here too.
const Options_Spec EFFECT_OPTIONS = {
    .program = "qobrista-cli effect",
    .synopsis = "FILE|- --kind KIND [--direction D] [--frame F] [--count N] [--hold H] [--fade F] [--seed S] "
                "[-o OUT]",
    .about = "Generates frames from frame F (default 0) and inserts them right after it, as the editor's\n"
             "Frame > Effects... does. KIND is one of:\n"
             "  scroll-out, scroll-in   the picture leaves or comes in, one LED a frame\n"
             "  wipe-on, wipe-off       a column (or row) of the picture appears or goes a frame\n"
             "  dissolve-in, dissolve-out\n"
             "                          the lit LEDs appear or go in an order drawn from --seed, in N frames\n"
             "  blink                   the picture and an empty frame, N times\n"
             "  cycle                   every lit LED's colour steps 1 > 2 > ... > 7 > 1, N frames\n"
             "The scrolls and wipes move the way --direction says and make one frame per LED of the\n"
             "chain's width (left, right) or height (up, down). Every new frame takes the hold and fade\n"
             "given and the palette of frame F. FILE '-' reads the project from standard input.\n",
    .options = {{"--kind", 0, "KIND", "the effect (above)"},
                {"--direction", 0, "D", "left, right, up or down (default left)"},
                {"--frame", 0, "F", "the frame the effect starts from, from 0 (default 0)"},
                {"--count", 0, "N", "frames (dissolves, cycle) or pairs (blink), 1 to 5040 (default 8)"},
                {"--hold", 0, "H", "hold field of the new frames, 0 to 62 (default 0)"},
                {"--fade", 0, "F", "none, in, out or both (default none)"},
                {"--seed", 0, "S", "the dissolve's order, 0 to 4294967295 (default 1)"},
                {"--output", 'o', "OUT", "the project file, '-' for standard output (the default; to a\n"
                                         "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// The position of a name is the number that goes into request.fade, so the order matters, and the
// search in Cmd_Effect runs over exactly these four.
constexpr const char* FADE_NAMES[] = {"none", "in", "out", "both"};

} // namespace

// Everything the command line alone can decide is checked before Cli_Start and Cli_Load, so a
// mistyped option costs no start or load. Only the check of --frame against the file has to wait
// for the project.
int Cmd_Effect(int argc, char** argv) {
    Cli_Args args;
    // A code of 0 or more means the command is over and is its exit status; a negative one means
    // go on.
    if (const int code = Cli_Parse(argc, argv, EFFECT_OPTIONS, args); code >= 0) return code;

    Effect_Request request;
    const int kind = Effect_Kind_From_Name(args.value("--kind"));
    // The sign is tested while the result is still an int, so the cast to Effect_Kind below never
    // sees the "no such name" value. A missing --kind goes through the same lookup.
    if (kind < 0) {
        Cli_Error("--kind", "must be scroll-out, scroll-in, wipe-on, wipe-off, dissolve-in, dissolve-out, blink or "
                            "cycle");
        return EXIT_USAGE;
    }
    request.kind = static_cast<Effect_Kind>(kind);
    if (args.has("--direction")) {
        const int direction = Effect_Direction_From_Name(args.value("--direction"));
        if (direction < 0) {
            Cli_Error("--direction", "must be left, right, up or down");
            return EXIT_USAGE;
        }
        request.direction = static_cast<Effect_Direction>(direction);
    }
    int frame = 0;
    // Each call takes the lowest value, the highest, the default and the target. STORE_FRAMES - 1
    // bounds --frame only by the store; the loaded file's own limit is applied further down.
    if (!Cli_Int(args, "--frame", 0, STORE_FRAMES - 1, 0, frame) ||
        !Cli_Int(args, "--count", 1, STORE_FRAMES - 1, 8, request.count) ||
        !Cli_Int(args, "--hold", 0, END_MARKER - 1, 0, request.hold))
        return EXIT_USAGE;
    if (args.has("--fade")) {
        // -1 stands for "no name matched" until the loop finds one; "out", for instance, leaves 2.
        request.fade = -1;
        for (int i = 0; i < 4; ++i)
            if (args.value("--fade") == FADE_NAMES[i]) request.fade = i;
        if (request.fade < 0) {
            Cli_Error("--fade", "must be none, in, out or both");
            return EXIT_USAGE;
        }
    }
    if (args.has("--seed")) {
        const std::string text = args.value("--seed");
        std::size_t used = 0;
        unsigned long long seed = 0;
        try {
            seed = std::stoull(text, &used, 10);
        } catch (...) {
            used = 0;
        }
        // stoull stops at the first character that is no digit, so "12x" leaves used at 2 against
        // a size of 3 and is refused. It also takes "-1" and wraps it to a huge value, hence the
        // look at the first character. An empty text needs its own test, because used and size are
        // then both 0.
        if (text.empty() || used != text.size() || text[0] == '-' || seed > 0xFFFFFFFFull) {
            Cli_Error("--seed", "must be a whole number from 0 to 4294967295");
            return EXIT_USAGE;
        }
        request.seed = static_cast<unsigned>(seed);
    }
    if (!Cli_Binary_Output_Allowed(args) || !Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    // Frames count from 0, so a frame equal to iMaxFrames is already one too far.
    if (frame >= iMaxFrames) {
        Cli_Error("--frame", "frame " + std::to_string(frame) + " is beyond this file's " + std::to_string(iMaxFrames) +
                                 " frames");
        return EXIT_USAGE;
    }

    // The request carries no start frame: Effect_Apply gets it through iFrame, which therefore has
    // to be set after the load and before the call.
    iFrame = frame;
    const Effect_Result result = Effect_Apply(request);
    // This return comes before Cli_Save, so a refused effect writes no output.
    if (!result.applied) {
        Cli_Error(args.positional[0], "nothing was changed: the frames at the end hold pixels that the new frames "
                                      "would push off");
        return EXIT_FAIL;
    }
    const int made = Effect_Frame_Count(request, Active_Width());
    // A shortened effect is still saved and ends with status 0. If 5 frames of a dissolve with
    // --count 8 fit, the warning says "only 5 of the effect's 8 frames fit".
    if (result.frames < made)
        Cli_Warn("only " + std::to_string(result.frames) + " of the effect's " + std::to_string(made) +
                  " frames fit before the end of the frame capacity");
    return Cli_Save(Cli_Output(args)) ? 0 : EXIT_FAIL;
}
