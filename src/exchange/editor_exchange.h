// The editor's own import and export commands beyond project files, run from the File menu: the
// same code as the command line's, with the editor's dialogs around it.
#pragma once

#include <string>

// Where a file dialog of these commands opens: its folder ("" for the working folder) and the name
// offered in it ("" for none).
struct File_Dialog_Start {
    std::string directory;
    std::string name;
};

// Asks for a picture (PNG or GIF) and reads it for the chain, hardware type and palette in use;
// for a picture of another size it offers to scale it or, when the picture is made for another
// number of modules, to use that many ("Use 8 modules"); then "All data will be lost!" as New does.
// On yes it takes the undo snapshot and replaces the animation (with the module count chosen), so
// Undo brings the old frames back. Returns the path chosen in the dialog ("" when cancelled).
std::string Import_Picture(const File_Dialog_Start& start = {});
// Asks which module (when the chain has more than one) and for a file, and writes the bytes that
// programming the module sends, up to the page that holds the end marker. Returns the path chosen.
std::string Export_Module_Image(const File_Dialog_Start& start = {});
