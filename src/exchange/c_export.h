// The animation as a C header for module firmware: the setting bytes and each module's frame bytes
// in the order the module stream sends them, every name under one prefix.
#pragma once

#include <QByteArray>

#include <string>

// Whether text can name C things: a letter or '_', then letters, digits and '_'.
bool C_Name_Valid(const std::string& text);
// The prefix a header written to path is named by when none is given: the file's base name (up to
// its last dot) made a C identifier (other characters become '_', runs of '_' fold into one, none
// at the ends, "qob_" before a leading digit), or "qob" when nothing is left ("-" included).
std::string C_Name_For_File(const std::string& path);

// Frames first..first+count-1 of every active module as a header. prefix names the include guard
// and the macros (in capitals: PREFIX_FRAMES) and the arrays (as given: prefix_module_0); on type 1
// prefix_settings holds the three setting bytes. sourceName is named in the header comment.
QByteArray Export_C(const std::string& sourceName, const std::string& prefix, int first, int count);
