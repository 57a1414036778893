// File ▸ Export GIF… in the editor: the file dialog, the export the command line runs, and a
// progress window with Cancel while it works.
#pragma once

#include "exchange/editor_exchange.h"

#include <string>

// Asks for the file, then writes the GIF of the whole loop at the editor's scale with fades.
// A failure is told in a message; a cancelled export leaves no file. Returns the path chosen.
std::string Export_Gif_Menu(const File_Dialog_Start& start = {});
