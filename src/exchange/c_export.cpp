// C export: the module stream's setting bytes and the bytes of every frame, as arrays named by a
// prefix, so headers of two animations can live in one program.
#include "exchange/c_export.h"

#include "device/programming.h"
#include "document/store.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cstdio>
#include <vector>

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

int C_Part_Frames(int frameBytes) {
    return C_MAX_ARRAY_BYTES / frameBytes;
}

namespace {

// 131069 -> "131,069": sizes read at a glance in the header's comment.
std::string Grouped(long long n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

QByteArray Export_C(const std::string& source, const std::string& prefix, int first, int count, int module) {
    const int perFrame = 24 + (iHardwareTyp == 0 ? 1 : 2);
    const std::string P = Upper(prefix);
    const std::size_t slash = source.find_last_of('/');
    const std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
    // The source name goes into a comment: nothing in it may end the comment or be unprintable.
    std::string shown;
    for (char c : base) {
        const unsigned char u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u >= 0x7F || c == '*' || c == '/') ? '_' : c;
    }
    std::vector<int> modules;
    for (int m = 0; m <= iModuleCount; ++m)
        if (module < 0 || m == module) modules.push_back(m);
    // The frames before the first end marker of the range; the marker's frame itself is data too,
    // since a module reads its hold 63 to know where the animation ends.
    int before = count;
    for (int f = 0; f < count; ++f)
        if ((ucTransition[first + f] & HOLD_MASK) == END_MARKER) {
            before = f;
            break;
        }
    const bool marked = before < count;
    const int settingBytes = iHardwareTyp == 1 ? 3 : 0;
    const long long moduleBytes = static_cast<long long>(count) * perFrame;
    const long long total = settingBytes + moduleBytes * static_cast<long long>(modules.size());
    const int partFrames = C_Part_Frames(perFrame);
    const int parts = (count + partFrames - 1) / partFrames;
    const bool split = parts > 1;
    const bool far = total > C_NEAR_BYTES;

    // Names are as long as the command line or the file name makes them: every line that carries
    // one is put together as a string, never cut to a buffer's length.
    const std::string n = std::to_string(first), last = std::to_string(first + count - 1);
    std::string which;
    if (module >= 0)
        which = "module " + std::to_string(module + 1) + " of a chain of " +
                std::to_string(iModuleCount + 1) + " (the header's module 0)";
    else
        which = std::to_string(iModuleCount + 1) + " module(s)";
    // The comment, paragraph by paragraph, wrapped to lines of reasonable length (a name longer than
    // a line keeps a line of its own, whole).
    std::vector<std::string> paragraphs = {
        "Module data of " + shown + ": hardware type " + std::to_string(iHardwareTyp) + ", " + which +
            ", frames " + n + ".." + last + ", exported by QOBrista.",
        std::string("Per frame, as the module stream sends it: 24 pixel bytes (colour plane 0 rows 0..7, "
                    "then planes 1 "
                    "and 2; bit b is column b of the module), the transition byte") +
            (iHardwareTyp == 1
                 ? " and the palette number. The stream of every module starts with the three setting "
                   "bytes."
                 : "."),
        marked ? "Frame " + std::to_string(first + before) +
                     " holds the end marker (hold 63) and is included as the stream sends it: " + P +
                     "_FRAMES frames come before it, and a module that reaches it goes back to frame " + P +
                     "_LOOP_FRAME."
               : "No frame here holds the end marker: after the last a module goes on with the frames that "
                 "follow "
                 "in its memory, and back to frame " +
                     P + "_LOOP_FRAME after the last of all.",
        "The data needs " + Grouped(total) + " bytes of flash (" + P +
            "_TOTAL_BYTES). On AVR it stays in flash "
            "(PROGMEM) and is read with " +
            (far ? "pgm_read_byte_far, since it exceeds 64 KB" : "pgm_read_byte") +
            "; elsewhere it is const data (.rodata). Read it with " + prefix +
            "_frame_byte(module, frame, i)" +
            (iHardwareTyp == 1 ? " and " + prefix + "_setting_byte(i)" : "") +
            "; to keep it elsewhere, define " + P + "_STORAGE and " + P +
            "_READ_BYTE(address) before including this header (" + P +
            "_ADDRESS(array, offset) makes the address: a pointer, or on AVR above 64 KB a far address).",
    };
    std::string out = "/*";
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        std::string line = p == 0 ? "" : " *";
        std::size_t at = 0;
        const std::string& text = paragraphs[p];
        while (at < text.size()) {
            std::size_t space = text.find(' ', at);
            if (space == std::string::npos) space = text.size();
            const std::string word = text.substr(at, space - at);
            if (line.size() > 3 && line.size() + 1 + word.size() > 100) {
                out += line + "\n";
                line = " *";
            }
            line += " " + word;
            at = space + 1;
        }
        out += line + "\n";
    }
    out += " */\n";
    out += "#ifndef " + P + "_MODULE_DATA_H\n#define " + P + "_MODULE_DATA_H\n\n";

    out += "#define " + P + "_HARDWARE_TYPE " + std::to_string(iHardwareTyp) + "\n";
    out += "#define " + P + "_MODULES " + std::to_string(modules.size()) + "\n";
    out += "#define " + P + "_FIRST_FRAME " + n + "\n";
    out += "#define " + P + "_FRAMES " + std::to_string(before) + "\n";
    out += "#define " + P + "_ARRAY_FRAMES " + std::to_string(count) + "\n";
    out += "#define " + P + "_LOOP_FRAME 0\n";
    out += "#define " + P + "_FRAME_BYTES " + std::to_string(perFrame) + "\n";
    if (iHardwareTyp == 1) out += "#define " + P + "_SETTING_BYTES 3\n";
    out += "#define " + P + "_TOTAL_BYTES " + std::to_string(total) + "\n";
    out += "#define " + P + "_PART_FRAMES " + std::to_string(split ? partFrames : count) + "\n";
    out += "#define " + P + "_PARTS " + std::to_string(parts) + "\n\n";

    // Where the data lives and how a byte of it is read: flash on AVR, whose gcc would otherwise
    // copy every const array into the few KB of RAM; plain const data elsewhere. Each may be
    // defined before the header is included.
    out += "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n";
    out += "#ifndef " + P + "_STORAGE\n#if defined(__AVR__)\n#define " + P +
           "_STORAGE PROGMEM\n#else\n#define " + P + "_STORAGE\n#endif\n#endif\n";
    out += "#ifndef " + P + "_READ_BYTE\n#if defined(__AVR__) && " + P + "_TOTAL_BYTES > 65535\n";
    out += "#define " + P + "_ADDRESS(array, offset) (pgm_get_far_address(array) + (offset))\n";
    out += "#define " + P + "_READ_BYTE(address) pgm_read_byte_far(address)\n";
    out += "#elif defined(__AVR__)\n#define " + P + "_READ_BYTE(address) pgm_read_byte(address)\n";
    out += "#else\n#define " + P + "_READ_BYTE(address) (*(address))\n#endif\n#endif\n";
    out += "#ifndef " + P + "_ADDRESS\n#define " + P + "_ADDRESS(array, offset) (&(array)[offset])\n#endif\n";
    // A program takes the arrays of the modules it drives; the others, and a header compiled on its
    // own, must not make gcc or clang warn of unused variables. The marks go on a line of their own
    // before each array, so every array still starts its line as plain C.
    out += "#ifndef " + P + "_UNUSED\n#if defined(__GNUC__)\n#define " + P +
           "_UNUSED __attribute__((unused))\n#else\n#define " + P + "_UNUSED\n#endif\n#endif\n";

    char hex[8];
    auto put = [&](unsigned char byte) {
        std::snprintf(hex, sizeof hex, " 0x%02X,", byte);
        out += hex;
    };
    const std::string marks = P + "_UNUSED " + P + "_STORAGE\n";
    if (iHardwareTyp == 1) {
        // The setting bytes are the same in every module's stream: its first three bytes.
        const Stream_Source src = Stream_Source_Now(0);
        Stream_Position pos;
        out += "\n" + marks + "static const unsigned char " + prefix + "_settings[3] = {";
        for (int i = 0; i < 3; ++i)
            put(Stream_Next_Byte(pos, src));
        out += " };\n";
    }

    auto arrayName = [&](std::size_t index, int part) {
        return prefix + "_module_" + std::to_string(index) + (split ? "_part_" + std::to_string(part) : "");
    };
    for (std::size_t index = 0; index < modules.size(); ++index) {
        const int m = modules[index];
        const Stream_Source src = Stream_Source_Now(m);
        Stream_Position pos;
        pos.section = 0; // past the setting bytes, at the first frame's pixels
        pos.frame = first;
        for (int part = 0; part < parts; ++part) {
            const int from = part * partFrames;
            const int frames = std::min(count - from, split ? partFrames : count);
            out += "\n";
            out += "/* module " + std::to_string(m + 1) + " of the chain" +
                   (split ? ", frames " + std::to_string(first + from) + ".." +
                                std::to_string(first + from + frames - 1)
                          : "") +
                   " */\n";
            out += marks + "static const unsigned char " + arrayName(index, part) + "[" +
                   std::to_string(frames * perFrame) + "] = {\n";
            for (int f = 0; f < frames; ++f) {
                out += "   ";
                for (int i = 0; i < perFrame; ++i)
                    put(Stream_Next_Byte(pos, src));
                out += " /* frame " + std::to_string(first + from + f) + " */\n";
            }
            out += "};\n";
        }
    }

    // The accessor hides the parts: the same bytes in the same order as one array per module.
    out += "\n/* Byte i (0.." + P + "_FRAME_BYTES - 1) of frame `frame` (0.." + P +
           "_ARRAY_FRAMES - 1, from " + P +
           "_FIRST_FRAME)\n"
           " * of module `module` (0.." +
           P + "_MODULES - 1, in this header's order); 0 outside them. */\n";
    out += "static inline unsigned char " + prefix +
           "_frame_byte(unsigned module, unsigned frame, unsigned i) {\n";
    out += "    unsigned part, offset;\n";
    out += "    if (module >= " + P + "_MODULES || frame >= " + P + "_ARRAY_FRAMES || i >= " + P +
           "_FRAME_BYTES) return 0;\n";
    out += "    part = frame / " + P + "_PART_FRAMES;\n";
    out += "    offset = (frame % " + P + "_PART_FRAMES) * " + P + "_FRAME_BYTES + i;\n";
    out += "    switch (module * " + P + "_PARTS + part) {\n";
    for (std::size_t index = 0; index < modules.size(); ++index)
        for (int part = 0; part < parts; ++part)
            out += "    case " +
                   std::to_string(index * static_cast<std::size_t>(parts) + static_cast<std::size_t>(part)) +
                   ": return " + P + "_READ_BYTE(" + P + "_ADDRESS(" + arrayName(index, part) +
                   ", offset));\n";
    out += "    default: return 0;\n    }\n}\n";
    if (iHardwareTyp == 1)
        out += "\n/* Setting byte i (0..2), as the module stream starts with them; 0 for another i. */\n"
               "static inline unsigned char " +
               prefix +
               "_setting_byte(unsigned i) {\n"
               "    return i < 3 ? " +
               P + "_READ_BYTE(" + P + "_ADDRESS(" + prefix + "_settings, i)) : 0;\n}\n";
    out += "\n#endif\n";
    return QByteArray::fromStdString(out);
}
