// The module image: the bytes one module's memory receives when it is programmed, page by page.
#pragma once

#include "device/programming.h"

#include <QByteArray>

// Pages of the module stream of src, 128 bytes each, built exactly as the transfer builds them:
// up to and with the page that holds the end marker, or, with full, every page of the type (512 or
// 1024), the stream running on past the end marker.
QByteArray Module_Image_Of(const Stream_Source& src, bool full);
// The image of module as the editor holds it now (store, type, setting controls).
QByteArray Module_Image(int module, bool full);

// The other way: puts what a module's memory holds (a module image, or the whole memory as the
// simulator keeps it) into the editor as the module reads it, as a chain of one module of
// hardwareType: every frame's pixel bytes into module 1, its transition byte and palette number,
// and on type 1 the three setting bytes into the setting controls; the frame store is cleared
// first, and memory beyond the end of the bytes given reads as erased flash (0xFF). Each byte goes
// where the stream took it from: the position steps with the transfer's own Stream_Next_Byte.
void Module_Image_Take(const unsigned char* memory, int bytes, int hardwareType);
