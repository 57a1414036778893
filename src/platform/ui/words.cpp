#include "platform/ui/words.h"

#include <QCoreApplication>

#include <vector>

std::string Words::tr(const char* text, const char* disambiguation, int n)
{
    return QCoreApplication::translate("Words", text, disambiguation, n).toStdString();
}

std::string Words::arg(const std::string& text, std::initializer_list<std::string> args) {
    // In one pass, so that a part put in (a file name with a "%2" in it) is never read again.
    const std::vector<std::string> parts(args);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < parts.size()) {
                out += parts[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
