// C export: the module stream's bytes of every frame, past the setting bytes, as arrays.
#include "exchange/c_export.h"

#include "device/programming.h"
#include "document/store.h"
#include "wiring/shell_state.h"

#include <cstdio>

QByteArray Export_C(const std::string& source, int first, int count) {
    const int perFrame = 24 + (iHardwareTyp == 0 ? 1 : 2);
    std::string out;
    char line[1024];
    std::snprintf(
        line, sizeof line,
        "/* Module data of %s: hardware type %d, %d module(s), frames %d..%d, exported by qobrista-cli.\n"
        " * Per frame, as the module stream sends it: 24 pixel bytes (colour plane 0 rows 0..7, then\n"
        " * planes 1 and 2; bit b is column b of the module), the transition byte%s. */\n",
        source.substr(source.rfind('/') + 1).c_str(), iHardwareTyp,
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
