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
    std::string out;
    char line[1024];
    std::snprintf(
        line, sizeof line,
        "/* Module data of %s: hardware type %d, %d module(s), frames %d..%d, exported by QOBrista.\n"
        " * Per frame, as the module stream sends it: 24 pixel bytes (colour plane 0 rows 0..7, then\n"
        " * planes 1 and 2; bit b is column b of the module), the transition byte%s.%s */\n",
        shown.c_str(), iHardwareTyp, iModuleCount + 1, first, first + count - 1,
        iHardwareTyp == 1 ? " and the palette number" : "",
        iHardwareTyp == 1 ? "\n * The stream of every module starts with the three setting bytes." : "");
    out += line;
    out += "#ifndef " + macro + "_MODULE_DATA_H\n#define " + macro + "_MODULE_DATA_H\n\n";
    // A program takes the arrays of the modules it drives; the others, and a header compiled on its
    // own, must not make gcc or clang warn of unused variables. The mark goes on a line of its own
    // before each array, so every array still starts its line as plain C.
    out += "#if defined(__GNUC__)\n#define " + macro + "_UNUSED __attribute__((unused))\n#else\n#define " +
           macro + "_UNUSED\n#endif\n\n";
    std::snprintf(line, sizeof line,
                  "#define %s_HARDWARE_TYPE %d\n#define %s_MODULES %d\n#define %s_FRAMES %d\n"
                  "#define %s_FRAME_BYTES %d\n",
                  macro.c_str(), iHardwareTyp, macro.c_str(), iModuleCount + 1, macro.c_str(), count,
                  macro.c_str(), perFrame);
    out += line;

    if (iHardwareTyp == 1) {
        // The setting bytes are the same in every module's stream: its first three bytes.
        const Stream_Source src = Stream_Source_Now(0);
        Stream_Position pos;
        std::snprintf(
            line, sizeof line,
            "#define %s_SETTING_BYTES 3\n\n%s_UNUSED\nstatic const unsigned char %s_settings[3] = {",
            macro.c_str(), macro.c_str(), prefix.c_str());
        out += line;
        for (int i = 0; i < 3; ++i) {
            std::snprintf(line, sizeof line, " 0x%02X,", Stream_Next_Byte(pos, src));
            out += line;
        }
        out += " };\n";
    }

    for (int m = 0; m <= iModuleCount; ++m) {
        const Stream_Source src = Stream_Source_Now(m);
        Stream_Position pos;
        pos.section = 0; // past the setting bytes, at the first frame's pixels
        pos.frame = first;
        std::snprintf(line, sizeof line, "\n%s_UNUSED\nstatic const unsigned char %s_module_%d[%d] = {\n",
                      macro.c_str(), prefix.c_str(), m, count * perFrame);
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
