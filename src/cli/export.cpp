// The export sub-command: the animation as an animated GIF of the editor's pictures, or as a C
// header with each module's frame bytes in the order the module stream sends them.
#include "cli/cli.h"

#include "app/panels.h"
#include "cli/gif_writer.h"
#include "device/programming.h"
#include "document/store.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const char* EXPORT_USAGE =
    "usage: qobrista-cli export FILE --format gif|c [-o OUT|-] [--first N] [--count K]\n"
    "Exports frames first..first+K-1; without --count, the frames from N up to the end marker, or\n"
    "without one up to the last frame that holds pixels.\n"
    "  --format gif  an animated GIF, looping, each frame drawn as the editor shows it at full\n"
    "                brightness and held for its hold field (hold x 60 ms, at least 20 ms; fades\n"
    "                are not shown)\n"
    "  --format c    a C header with one array per module, qob_module_0 ..: per frame the 24 pixel\n"
    "                bytes (plane 0 rows 0-7, then planes 1 and 2; bit b is column b), the\n"
    "                transition byte and, on type 1, the palette number, as the module stream\n"
    "                orders them (the stream's three setting bytes are left out)\n"
    "  --first N     first frame (default 0)\n"
    "  --count K     number of frames\n"
    "  -o, --output  the file, '-' for standard output (the default)\n";

// Hold ticks of the play timer: three per hold step, 20 ms each, in hundredths of a second.
int Delay_Cs(int frame) {
    return std::max(2, 6 * (ucTransition[frame] & HOLD_MASK));
}

QByteArray Export_Gif(int first, int count, std::string& error) {
    std::vector<Gif_Frame> frames;
    for (int f = first; f < first + count; ++f)
        frames.push_back({Cli_Render(f, 0), Delay_Cs(f)});
    return Gif_Encode(frames, error);
}

QByteArray Export_C(const std::string& source, int first, int count) {
    const int perFrame = 24 + (iHardwareTyp == 0 ? 1 : 2);
    std::string out;
    char line[1024];
    std::snprintf(
        line, sizeof line,
        "/* Module data of %s: hardware type %d, %d module(s), frames %d..%d, exported by qobrista-cli.\n"
        " * Per frame, as the module stream sends it: 24 pixel bytes (colour plane 0 rows 0..7, then\n"
        " * planes 1 and 2; bit b is column b of the module), the transition byte%s. */\n",
        QFileInfo(QString::fromStdString(source)).fileName().toStdString().c_str(), iHardwareTyp,
        iModuleCount + 1, first, first + count - 1, iHardwareTyp == 1 ? " and the palette number" : "");
    out += line;
    out += "#ifndef QOB_MODULE_DATA_H\n#define QOB_MODULE_DATA_H\n\n";
    std::snprintf(line, sizeof line,
                  "#define QOB_HARDWARE_TYPE %d\n#define QOB_MODULES %d\n#define QOB_FRAMES %d\n"
                  "#define QOB_FRAME_BYTES %d\n",
                  iHardwareTyp, iModuleCount + 1, count, perFrame);
    out += line;

    for (int m = 0; m <= iModuleCount; ++m) {
        const Stream_Source src = Stream_Source_Now(m);
        Stream_Position pos;
        pos.section = 0; // past the setting bytes, at the first frame's pixels
        pos.frame = first;
        std::snprintf(line, sizeof line, "\nstatic const unsigned char qob_module_%d[%d] = {\n", m,
                      count * perFrame);
        out += line;
        for (int f = 0; f < count; ++f) {
            out += "   ";
            for (int i = 0; i < perFrame; ++i) {
                std::snprintf(line, sizeof line, " 0x%02X,", Stream_Next_Byte(pos, src));
                out += line;
            }
            std::snprintf(line, sizeof line, " /* frame %d */\n", first + f);
            out += line;
        }
        out += "};\n";
    }
    out += "\n#endif\n";
    return QByteArray::fromStdString(out);
}

} // namespace

int Cmd_Export(int argc, char** argv) {
    Cli_Args args;
    if (const int code =
            Cli_Parse(argc, argv, EXPORT_USAGE, {"--format", "--output", "--first", "--count"}, {}, 1, args);
        code >= 0)
        return code;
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
        int end = Cli_End_Marker();
        if (end < 0) {
            end = 0;
            for (int f = 0; f < iMaxFrames; ++f)
                if (Cli_Frame_Has_Pixels(f)) end = f + 1;
        }
        count = end - first;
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
