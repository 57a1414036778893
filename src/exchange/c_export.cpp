// C export: the module stream's setting bytes and the bytes of every frame, as arrays named by a
// prefix, so headers of two animations can live in one program.
#include "exchange/c_export.h"

#include "device/programming.h"
#include "document/store.h"
#include "wiring/shell_state.h"

#include <cstdio>

namespace {

// Only ASCII counts: the locale must not decide what a C compiler accepts.
bool Ascii_Alnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

bool C_Name_Valid(const std::string& text) {
    if (text.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first >= '0' && first <= '9') return false;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!Ascii_Alnum(u) && u != '_') return false;
    }
    return true;
}

std::string C_Name_For_File(const std::string& path) {
    if (path == "-") return "qob";
    const std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const auto dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    std::string name;
    for (char c : base) {
        const bool keep = Ascii_Alnum(static_cast<unsigned char>(c));
        // '_' runs fold into one, and none starts the name: "__" and "_X" are the compiler's own.
        if (keep)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.empty()) return "qob";
    if (name[0] >= '0' && name[0] <= '9') name = "qob_" + name;
    return name;
}

QByteArray Export_C(const std::string& source, const std::string& prefix, int first, int count) {
    const int perFrame = 24 + (iHardwareTyp == 0 ? 1 : 2);
    const std::string macro = Upper(prefix);
    const std::size_t slash = source.find_last_of('/');
    const std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
    // The source name goes into a comment: nothing in it may end the comment or be unprintable.
    std::string shown;
    for (char c : base) {
        const unsigned char u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u >= 0x7F || c == '*' || c == '/') ? '_' : c;
    }
    // Names are as long as the command line or the file name makes them: every line that carries
    // one is put together as a string, never cut to a buffer's length.
    const std::string n = std::to_string(first), last = std::to_string(first + count - 1);
    std::string out =
        "/* Module data of " + shown + ": hardware type " + std::to_string(iHardwareTyp) + ", " +
        std::to_string(iModuleCount + 1) + " module(s), frames " + n + ".." + last +
        ", exported by QOBrista.\n"
        " * Per frame, as the module stream sends it: 24 pixel bytes (colour plane 0 rows 0..7, then\n"
        " * planes 1 and 2; bit b is column b of the module), the transition byte" +
        (iHardwareTyp == 1 ? " and the palette number" : "") + "." +
        (iHardwareTyp == 1 ? "\n * The stream of every module starts with the three setting bytes." : "") +
        " */\n";
    out += "#ifndef " + macro + "_MODULE_DATA_H\n#define " + macro + "_MODULE_DATA_H\n\n";
    // A program takes the arrays of the modules it drives; the others, and a header compiled on its
    // own, must not make gcc or clang warn of unused variables. The mark goes on a line of its own
    // before each array, so every array still starts its line as plain C.
    out += "#if defined(__GNUC__)\n#define " + macro + "_UNUSED __attribute__((unused))\n#else\n#define " +
           macro + "_UNUSED\n#endif\n\n";
    out += "#define " + macro + "_HARDWARE_TYPE " + std::to_string(iHardwareTyp) + "\n";
    out += "#define " + macro + "_MODULES " + std::to_string(iModuleCount + 1) + "\n";
    out += "#define " + macro + "_FRAMES " + std::to_string(count) + "\n";
    out += "#define " + macro + "_FRAME_BYTES " + std::to_string(perFrame) + "\n";

    char hex[8];
    auto put = [&](unsigned char byte) {
        std::snprintf(hex, sizeof hex, " 0x%02X,", byte);
        out += hex;
    };
    if (iHardwareTyp == 1) {
        // The setting bytes are the same in every module's stream: its first three bytes.
        const Stream_Source src = Stream_Source_Now(0);
        Stream_Position pos;
        out += "#define " + macro + "_SETTING_BYTES 3\n\n" + macro + "_UNUSED\nstatic const unsigned char " +
               prefix + "_settings[3] = {";
        for (int i = 0; i < 3; ++i)
            put(Stream_Next_Byte(pos, src));
        out += " };\n";
    }

    for (int m = 0; m <= iModuleCount; ++m) {
        const Stream_Source src = Stream_Source_Now(m);
        Stream_Position pos;
        pos.section = 0; // past the setting bytes, at the first frame's pixels
        pos.frame = first;
        out += "\n" + macro + "_UNUSED\nstatic const unsigned char " + prefix + "_module_" +
               std::to_string(m) + "[" + std::to_string(count * perFrame) + "] = {\n";
        for (int f = 0; f < count; ++f) {
            out += "   ";
            for (int i = 0; i < perFrame; ++i)
                put(Stream_Next_Byte(pos, src));
            out += " /* frame " + std::to_string(first + f) + " */\n";
        }
        out += "};\n";
    }
    out += "\n#endif\n";
    return QByteArray::fromStdString(out);
}
