// Helpers shared by the USB back ends; not part of the driver's public calls.
#pragma once

#include "platform/usb/usb.h"

#include <cstdint>
#include <string>
#include <vector>

// Copies each description into the next buffer of the null-terminated array (cut to
// FT_DESCRIPTION_SIZE - 1 characters and terminated), stopping at the array's end, and stores the
// number of all descriptions in count.
void Usb_Fill_List(const std::vector<std::string>& descriptions, char** buffers, std::int32_t* count);
