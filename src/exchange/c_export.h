// The animation as a C header: each module's frame bytes in the order the module stream sends them.
#pragma once

#include <QByteArray>

#include <string>

// Frames first..first+count-1 of every active module; sourceName is named in the header comment.
QByteArray Export_C(const std::string& sourceName, int first, int count);
