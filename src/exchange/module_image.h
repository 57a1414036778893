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
