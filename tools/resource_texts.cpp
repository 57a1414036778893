// Prints the texts of a panel resource file that the panels show through the translation, as
// QT_TRANSLATE_NOOP lines of context "Words", for lupdate to collect beside the Words::tr calls
// (scripts/update-translations.sh).
#include "platform/ui/ui.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A C string literal of UTF-8 text: quotes, backslashes and line ends escaped.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resource_texts RESOURCE.uir\n");
        return 2;
    }
    std::vector<std::string> texts;
    if (ResourceTextsToTranslate(argv[1], texts) != UI_OK) {
        std::fprintf(stderr, "resource_texts: %s: cannot be read\n", argv[1]);
        return 1;
    }
    std::printf("// Made by tools/resource_texts from the panel resource; not compiled.\n");
    for (const std::string& text : texts) std::printf("QT_TRANSLATE_NOOP(\"Words\", %s);\n", Literal(text).c_str());
    return 0;
}
