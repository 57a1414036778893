// The File menu around the project file's Load and Save: Save to the open file without a dialog,
// Open recent, and where the dialogs of the exchange commands open.
#pragma once

#include "exchange/editor_exchange.h"

#include <string>
#include <vector>

constexpr int RECENT_FILES = 8; // files File > Open recent lists

// ---- Pure functions ------------------------------------------------------------------------------
// The recent list after path was opened or saved: path first, no path twice, at most RECENT_FILES.
std::vector<std::string> Recent_Files_With(const std::vector<std::string>& files, const std::string& path);
// The name an export offers for the open file: "/a/anim.qob" and ".gif" give "anim.gif"; "" when
// no file is open.
std::string Dialog_Name_For(const std::string& documentPath, const std::string& extension);
// The folder part of a path ("/a/b.gif" gives "/a", "b.gif" gives "").
std::string Path_Folder(const std::string& path);

// ---- The menu ------------------------------------------------------------------------------------
// File > Save: the open file written again through Save's own steps, without a dialog; an
// animation without a file (untitled or recovered) gets File > Save…'s dialog.
void Save_To_Open_File();
// File > Open… and File > Save…: Load and Save, the file then in the recent list.
void Open_With_Dialog();
void Save_With_Dialog();
// After a Load or Save that began at serial (Document_Serial()): the file it named goes to the top
// of the recent list.
void Note_Recent_File(unsigned long serial);
// Puts the recent list on File > Open recent, a file that no longer exists dimmed (start-up, and
// each time the submenu opens).
void Show_Recent_Files();
// File > Import picture…, Export GIF…, Export module image…: each dialog opens in the folder last
// used for its kind of file (else beside the open file) with a name made from the open file's.
void Import_Picture_Menu();
void Export_Gif_From_Menu();
void Export_Module_Image_Menu();
// The start of the dialog of a kind ("picture", "gif", "module_image") offering extension.
File_Dialog_Start Dialog_Start_For(const std::string& kind, const std::string& extension);
