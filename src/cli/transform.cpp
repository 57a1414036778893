// qobrista-cli transform: flips, rotations, invert, colour replacement and shifts of a project's
// frames, in the order given, through the editor's own Transform_Store.
#include "cli/cli.h"

#include "document/store.h"
#include "document/transform.h"
#include "exchange/frame_picture.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Step_Order walks the same command line by its own rules, so an option added here that takes a
// value also belongs in WITH_VALUE, and one that changes frames in STEPS, Read_Step and Step_Form.
const Options_Spec TRANSFORM_OPTIONS = {
    .program = "qobrista-cli transform",
    .synopsis = "FILE|- [--flip h|v] [--rotate 90|180|270] [--invert] [--replace A:B]\n"
                "       [--shift DIRECTION[:N]] [--frames FIRST-LAST] [--region X,Y,W,H] [-o OUT|-]",
    .about = "Changes the frames of a project as the editor's Transform buttons do, each step in the order\n"
             "given (every step may be given more than once), and writes the project.\n"
             "The frames are those in use (up to and with the end marker, all without one) unless --frames\n"
             "names others; the region is the whole chain (8 LEDs per module x 8) unless --region names\n"
             "one. Without a region every step leaves the slots of modules beyond the chain alone, except\n"
             "--shift up and down, which move whole rows as the shift buttons do.\n",
    .options = {{"--flip", 0, "h|v", "flip horizontally (h) or vertically (v); repeatable", OPTION_REPEATS},
                {"--rotate", 0, "DEGREES",
                 "turn clockwise by 90, 180 or 270 degrees (90 and 270: square\n"
                 "region only)",
                 OPTION_REPEATS},
                {"--each-module", 0, "", "--rotate turns each module's 8 x 8 on its own (no --region)"},
                {"--invert", 0, "", "colour c becomes 7 - c; repeatable", OPTION_REPEATS},
                {"--replace", 0, "A:B", "colour A (0 to 7) becomes colour B; repeatable", OPTION_REPEATS},
                {"--shift", 0, "DIR[:N]",
                 "move N LEDs (default 1) left, right, up or down; what leaves\n"
                 "is lost; without --region exactly the shift buttons, N times",
                 OPTION_REPEATS},
                {"--frames", 0, "FIRST-LAST", "frames FIRST to LAST (from 0), or one frame N"},
                {"--region", 0, "X,Y,W,H", "the rectangle of W x H LEDs from column X, row Y (from 0)"},
                {"--output", 'o', "OUT",
                 "the project file, '-' for standard output (the default; to a\n"
                 "terminal only with -o -)"}},
    .minArguments = 1,
    .maxArguments = 1,
};

// The options that become a Transform. --each-module is not among them: it only modifies --rotate.
const std::set<std::string> STEPS = {"--flip", "--rotate", "--invert", "--replace", "--shift"};
// Options whose value may be the next word. Step_Order skips that word, so that a value is not
// mistaken for a step.
const std::set<std::string> WITH_VALUE = {"--flip",   "--rotate", "--replace", "--shift",
                                          "--frames", "--region", "--output"};

// The transform options in the order they stand on the command line (argv[0] is "transform").
std::vector<std::string> Step_Order(int argc, char** argv) {
    // Cli_Args hands out values by option name, which loses the order between different options,
    // so the words are walked a second time. "--flip h --invert --flip=v" gives --flip, --invert,
    // --flip.
    std::vector<std::string> order;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // What follows "--" is positional even if it looks like an option.
        if (word == "--") break;
        if (word.rfind("--", 0) == 0) {
            const std::size_t equals = word.find('=');
            // Without "=" the position is npos and substr returns the whole word.
            const std::string name = word.substr(0, equals);
            if (STEPS.count(name)) order.push_back(name);
            // "--flip=h" carries its value along; "--flip h" has it in the next word, which is
            // stepped over.
            if (equals == std::string::npos && WITH_VALUE.count(name)) ++i;
        } else if (word.size() > 1 && word[0] == '-') {
            // Short flags pack; -o takes the rest of the word or the next one.
            const std::size_t o = word.find('o', 1);
            // Only the first 'o' counts. In "-o" it ends the word, so the next word is the file
            // name and is skipped; in "-oout.qob" the name is already in this word.
            if (o != std::string::npos && o + 1 == word.size()) ++i;
        }
    }
    return order;
}

// The narrowing to int loses nothing as long as callers pass bounds that fit an int, as those here
// do. On failure value keeps what it had.
bool Number(const std::string& text, long long low, long long high, int& value) {
    long long v = 0;
    if (!Plain_Decimal(text, low, high, v)) return false;
    value = static_cast<int>(v);
    return true;
}

// "3,0,5,8" into a region; false when it is not four plain numbers.
bool Read_Region(const std::string& text, Region& r) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Cuts at each comma and keeps empty parts, so "1,2,3,4," yields five parts and is refused by
    // the count below.
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is tested first, which keeps the four indexes in range. 999 is just a coarse
    // bound; whether the rectangle fits the chain is decided by Region_Inside once the file is
    // loaded. A false result can leave r partly filled.
    return parts.size() == 4 && Number(parts[0], 0, 999, r.x) && Number(parts[1], 0, 999, r.y) &&
           Number(parts[2], 0, 999, r.w) && Number(parts[3], 0, 999, r.h);
}

// Fills t from one option and its value, setting the fields that kind needs. A name that matches
// no branch is read as --shift, so a new step needs its own branch above that part.
bool Read_Step(const std::string& name, const std::string& value, bool eachModule, Transform& t) {
    if (name == "--flip") {
        if (value != "h" && value != "v") return false;
        t.kind = value == "h" ? TRANSFORM_FLIP_H : TRANSFORM_FLIP_V;
        return true;
    }
    if (name == "--rotate") {
        if (value != "90" && value != "180" && value != "270") return false;
        // Three quarter turns clockwise equal one counter-clockwise, so 270 maps to
        // TRANSFORM_ROTATE_CCW.
        t.kind = value == "90"    ? TRANSFORM_ROTATE_CW
                 : value == "180" ? TRANSFORM_ROTATE_180
                                  : TRANSFORM_ROTATE_CCW;
        // The flag stands once for the whole command line and so applies to every --rotate on it,
        // before or after.
        t.eachModule = eachModule;
        return true;
    }
    if (name == "--invert") {
        t.kind = TRANSFORM_INVERT;
        return true;
    }
    if (name == "--replace") {
        const std::size_t colon = value.find(':');
        int a = 0, b = 0;
        // The colon test comes first so that colon + 1 is never computed from npos. "3:5" gives
        // from 3 and to 5.
        if (colon == std::string::npos || !Number(value.substr(0, colon), 0, 7, a) ||
            !Number(value.substr(colon + 1), 0, 7, b))
            return false;
        t.kind = TRANSFORM_REPLACE;
        t.from = static_cast<unsigned char>(a);
        t.to = static_cast<unsigned char>(b);
        return true;
    }
    // --shift
    const std::size_t colon = value.find(':');
    const std::string direction = value.substr(0, colon);
    const std::map<std::string, Direction> directions = {
        {"left", DIR_LEFT}, {"right", DIR_RIGHT}, {"up", DIR_UP}, {"down", DIR_DOWN}};
    const auto it = directions.find(direction);
    if (it == directions.end()) return false;
    t.kind = TRANSFORM_SHIFT;
    t.direction = it->second;
    t.steps = 1;
    // "left" alone moves one LED, "left:3" three. A count of 0 is accepted as well.
    return colon == std::string::npos || Number(value.substr(colon + 1), 0, 64, t.steps);
}

// --invert has no text here because Read_Step cannot refuse it; the last line serves --shift.
const char* Step_Form(const std::string& name) {
    if (name == "--flip") return "must be h or v";
    if (name == "--rotate") return "must be 90, 180 or 270";
    if (name == "--replace") return "must be A:B, two colours from 0 to 7";
    return "must be left, right, up or down, with :N (0 to 64) for more than one LED";
}

} // namespace

// Works in three stages: read the whole command line, load the file and check the request against
// its capacity and chain, then apply the steps and save. The first two stages change no frame, so
// a refusal in either leaves nothing half done.
int Cmd_Transform(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, TRANSFORM_OPTIONS, args); code >= 0) return code;

    // Every step is read before the file is: a bad command line writes nothing.
    const bool eachModule = args.has("--each-module");
    // Counts how many values of each option are used up, pairing the order from Step_Order with
    // the values from args. For "--flip h --invert --flip v" the third step finds taken["--flip"]
    // at 1 and gets "v".
    std::map<std::string, std::size_t> taken;
    std::vector<Transform> steps;
    const std::vector<std::string> order = Step_Order(argc, argv);
    for (const std::string& name : order) {
        const std::vector<std::string> values = args.all(name);
        const std::size_t index = taken[name]++;
        const std::string value = index < values.size() ? values[index] : "";
        Transform t;
        if (!Read_Step(name, value, eachModule, t)) {
            Cli_Error(name, std::string(Step_Form(name)) + ", not '" + value + "'");
            return EXIT_USAGE;
        }
        steps.push_back(t);
    }
    if (eachModule && !args.has("--rotate")) {
        Cli_Error("--each-module", "goes with --rotate");
        return EXIT_USAGE;
    }
    Region region;
    const bool hasRegion = args.has("--region");
    if (hasRegion && !Read_Region(args.value("--region"), region)) {
        Cli_Error("--region", "must be X,Y,W,H, four whole numbers, not '" + args.value("--region") + "'");
        return EXIT_USAGE;
    }
    // Without --frames, last stays -1 until the end marker is known after the load.
    int first = 0, last = -1;
    const bool hasFrames = args.has("--frames");
    if (hasFrames) {
        const std::string text = args.value("--frames");
        const std::size_t dash = text.find('-');
        // A single number is read into both ends, so "5" means frames 5 to 5, while "3-7" is split
        // at the dash.
        const bool ok =
            dash == std::string::npos
                ? Number(text, 0, STORE_FRAMES - 1, first) && Number(text, 0, STORE_FRAMES - 1, last)
                : Number(text.substr(0, dash), 0, STORE_FRAMES - 1, first) &&
                      Number(text.substr(dash + 1), 0, STORE_FRAMES - 1, last);
        if (!ok || last < first) {
            Cli_Error("--frames",
                      "must be FIRST-LAST with FIRST <= LAST, or one frame N, not '" + text + "'");
            return EXIT_USAGE;
        }
    }
    const std::string out = Cli_Output(args);
    if (!Cli_Binary_Output_Allowed(args) || !Cli_Input_Allowed(args.positional[0])) return EXIT_USAGE;
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;

    // What the file holds decides the rest: its capacity, its chain.
    if (hasFrames && last >= iMaxFrames) {
        Cli_Error("--frames", "frames " + std::to_string(first) + "-" + std::to_string(last) +
                                  " are not all within this file's " + std::to_string(iMaxFrames) +
                                  " frames");
        return EXIT_USAGE;
    }
    if (!hasFrames) {
        // The marker's frame is included: with the marker in frame 25, frames 0 to 25 are changed.
        const int end = Exchange_End_Marker();
        last = end >= 0 ? end : iMaxFrames - 1;
    }
    // Null stands for no region given, which is not the same as a region covering the chain: steps
    // then follow the whole-chain rules described in the help.
    const Region* within = hasRegion ? &region : nullptr;
    if (hasRegion && !Region_Inside(region, Active_Width())) {
        // The region is checked apart from the steps, so a bad one is refused even when no step
        // was given. A default Transform serves to get the message.
        Cli_Error("--region", Transform_Refusal(Transform{}, within, Active_Width()));
        return EXIT_USAGE;
    }
    // All steps are checked before the first is applied. steps[i] was built from order[i], so the
    // same index names the option in the message.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string why = Transform_Refusal(steps[i], within, Active_Width());
        if (!why.empty()) {
            Cli_Error(order[i], why);
            return EXIT_USAGE;
        }
    }
    // Each step works on the result of the one before: --replace 1:2 followed by --replace 2:3
    // turns colour 1 into 3.
    for (const Transform& t : steps)
        Transform_Store(t, within, first, last);
    return Cli_Save(out) ? 0 : EXIT_FAIL;
}
