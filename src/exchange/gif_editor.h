// File ▸ Export GIF… in the editor: the file dialog, the export the command line runs, and a
// progress window with Cancel while it works.
#pragma once

// Asks for the file, then writes the GIF of the whole loop at the editor's scale with fades.
// A failure is told in a message; a cancelled export leaves no file.
void Export_Gif_Menu();
