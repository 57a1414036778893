// Project files: the shared transfer buffer, the file layout as pure functions, and Load and Save.
// docs/file-format.md describes the file byte by byte.
#pragma once

#include "project/image_digest.h"

#include <string>

constexpr long SBUFFER_BYTES = 1000000;
// The shared transfer buffer: Load and Save hold the whole file image in it (header at its start),
// programming builds and receives its packets at its start.
extern unsigned char sBuffer[SBUFFER_BYTES];

constexpr int PROJECT_MAGIC_BYTES = 10;
constexpr int PROJECT_MAX_MODULE = 7; // highest module-count byte: eight modules
constexpr const char* PROJECT_MAGIC_1 = "QOBrista10";
constexpr const char* PROJECT_MAGIC_2 = "QOBrista20";

// Frames in a file of this version (1: 2621, 2: 5041); 0 for any other version.
int Project_Frames(int version);
// Header bytes before the first frame record (1: 11, 2: 14); 0 for any other version.
int Project_Header_Length(int version);
// Total length of a file; moduleCount is the module-count byte (modules minus one, 0..7).
// -1 when the version or the module count is out of range.
long Project_File_Length(int version, int moduleCount);
// File offset of the pixel byte of frame f, row r, module k, colour plane p; -1 when out of range.
long Project_Byte_Offset(int version, int moduleCount, int frame, int row, int module, int plane);
// Version named by the first ten header bytes: 1 or 2, 0 when neither magic is there. Case is
// ignored; a zero byte among the ten ends the text, so such a header matches nothing.
int Project_Version(const unsigned char* header);
// Version of a file whose header starts with the `available` bytes at header (which holds at least
// the magic and the module byte): 1 or 2, or 0 when the file is refused before anything is taken
// from it: fewer than ten bytes, no magic, or a module byte above 7. A file that ends right after
// its magic passes; its missing module byte is a length error.
int Project_Header_Version(const unsigned char* header, long available);

// Writes the header (magic, module-count byte, and the three setting bytes for version 2) into
// header, which must hold PROJECT_MAX_HEADER bytes; its length, or -1 when out of range.
long Project_Header(unsigned char* header, int version, int moduleCount, const unsigned char* settings);
// Writes the whole file image of the given frame arrays into image, which must hold
// Project_File_Length bytes; settings (three bytes) and palette are used by version 2 only.
// Returns the length written, or -1 (nothing written) when the version or module count is out of range.
long Project_Pack(unsigned char* image, int version, int moduleCount, const unsigned char* workspace,
                  const unsigned char* transition, const unsigned char* palette,
                  const unsigned char* settings);
// The same image as up to four pieces whose concatenation is what Project_Pack writes, without
// copying the frames where it can: with eight modules the frame records, transition bytes and
// palette numbers are the arrays themselves and only the header is written, into header (PROJECT_MAX_HEADER bytes);
// with fewer modules the image is packed into scratch (Project_File_Length bytes). Returns the
// number of pieces, 0 when the version or module count is out of range.
constexpr int PROJECT_PIECES = 4;
constexpr int PROJECT_MAX_HEADER = 14; // the longest header (version 2)
int Project_Pieces(Image_Piece* pieces, unsigned char* header, unsigned char* scratch, int version, int moduleCount,
                   const unsigned char* workspace, const unsigned char* transition, const unsigned char* palette,
                   const unsigned char* settings);
// Spreads the first `available` bytes of a file body (everything after the header) over the frame
// arrays, as far as they go; bytes the body does not reach are left alone, and bytes beyond the
// layout are ignored. The palette array is written by version 2 only.
void Project_Unpack_Body(const unsigned char* body, long available, int version, int moduleCount,
                         unsigned char* workspace, unsigned char* transition, unsigned char* palette);

// The frame records of a file body into the store's frame planes, as Load leaves them: the first
// `available` bytes of the records (of `frames` frames of moduleCount + 1 modules) go to their
// places; every other byte of frames 0..cleared-1 becomes 0; the rest of the frames above keep what
// they held. records may be workspace itself when the layouts agree (eight modules).
void Project_Take_Records(const unsigned char* records, long available, int frames, int moduleCount, int cleared,
                          unsigned char* workspace);
// One byte per frame (transition bytes, palette numbers), as Load leaves them: the first `available`
// of `count` bytes from `from` (null: none), then `fill` up to frame cleared-1.
void Project_Take_Bytes(unsigned char* target, const unsigned char* from, long available, int count, int cleared,
                        unsigned char fill);
// The whole file image that Save would write now (version from the hardware type, the settings from
// their controls) into image, which must hold Project_File_Length bytes. Returns its length.
long Project_Pack_Current(unsigned char* image);

// Project_Pieces of what Save would write now (as Project_Pack_Current packs it).
int Project_Pieces_Current(Image_Piece* pieces, unsigned char* header, unsigned char* scratch);
// Project_Header of what Save would write now.
long Project_Header_Current(unsigned char* header);

// Asks for an existing project file and replaces the animation by its content.
void Load();
// Load without its dialog: replaces the animation by the content of the file at path, with Load's
// checks and messages. 1 when the whole file was read, else 0. shortExpected: a file cut short is
// taken as far as it goes without "Wrong file len!" (a recovery file offered as damaged).
int Load_Path(const char* path, bool shortExpected = false);
// Asks for a file name and writes the animation into it (Save_Path with the name chosen).
void Save();
// Save without its dialog: writes the animation into the file at path, with Save's checks and
// messages. 1 when every byte was written, else 0.
int Save_Path(const char* path);
// A file that could not be opened (or was read only in part): the open-failure hook (wiring/hooks.h)
// is told the line that names it and says why, which the shell puts in the Log and the main
// window's status bar; the pop-up that says why is the caller's.
void Report_Open_Failure(const char* path, const std::string& why);
// The text of "ERROR WRITING FILE!" after a file call failed: "Can't write file!", with where the
// old file's copy is when a write in place failed midway, or why a device or FIFO was refused.
std::string Write_Failed_Text();
