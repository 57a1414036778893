#include "platform/ui/words.h"

#include <QCoreApplication>

std::string Words::tr(const char* text, const char* disambiguation, int n)
{
    return QCoreApplication::translate("Words", text, disambiguation, n).toStdString();
}
