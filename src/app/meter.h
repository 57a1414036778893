// The memory meter beside the frame slider: the frames the animation uses, the pages they fill of
// the module's 512 or 1024, and how long programming them takes with the pacing chosen in the
// Settings menu.
#pragma once

#include "device/programming.h"

#include <cstdint>
#include <string>

// The meter's two lines, e.g. "frames in use: 100 (0–99), end marker in frame 100" and
// "20 of 512 pages, 2.1 s to program"; under fast pacing the time is "about …" and "(fast)".
std::string Memory_Meter_Text(const Memory_Use& use, Pacing pacing);
// Shows on the memory meter what the animation fills of a module; after every redraw of the current
// frame (the drawn hook), which follows every edit.
void Show_Memory_Meter();
// A duration for people: "105 ms" below a second, "53.8 s" below a minute, then "1 min 48 s".
std::string Duration_Text(std::int64_t ms);
