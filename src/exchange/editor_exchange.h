// The editor's own import and export commands beyond project files, run from the File menu: the
// same code as the command line's, with the editor's dialogs around it.
#pragma once

// Asks for a picture (PNG or GIF) and reads it for the chain, hardware type and palette in use;
// asks whether to scale a picture of another size, then "All data will be lost!" as New does. On
// yes it takes the undo snapshot and replaces the animation, so Undo brings the old one back.
void Import_Picture();
// Asks which module (when the chain has more than one) and for a file, and writes the bytes that
// programming the module sends, up to the page that holds the end marker.
void Export_Module_Image();
