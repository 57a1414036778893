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

// An array longer than this does not compile everywhere (avr-gcc's limit, 2^15 - 1 bytes): longer
// module data is split into parts of whole frames, which the header's accessor hides.
constexpr int C_MAX_ARRAY_BYTES = 32767;
// Frames per part for frames of frameBytes bytes (1310 of 25 bytes, 1260 of 26).
int C_Part_Frames(int frameBytes);
// Above this much data an AVR reads it with far addresses (pgm_read_byte_far).
constexpr long C_NEAR_BYTES = 65535;

// Frames first..first+count-1 of every active module (module -1), or of the one chain module
// (0-based), as a header for module firmware. prefix names the include guard and the macros (in
// capitals: PREFIX_FRAMES) and the arrays and the accessor (as given: prefix_module_0,
// prefix_frame_byte); on type 1 prefix_settings holds the three setting bytes. The arrays are
// declared through PREFIX_STORAGE (PROGMEM on AVR) and read through PREFIX_READ_BYTE by the static
// inline accessor prefix_frame_byte(module, frame, i). sourceName is named in the header comment.
QByteArray Export_C(const std::string& sourceName, const std::string& prefix, int first, int count,
                    int module = -1);
