// The text writer: the text control's text drawn in the pen colour, either as a still picture in a
// new frame or as frames that scroll it in from the right edge, one column per frame.
#pragma once

#include <string>
#include <vector>

#include <cstddef>
#include <cstdint>

constexpr std::size_t TEXT_BYTES = 128;      // the text buffer: at most 127 characters
constexpr unsigned char TEXT_NO_CHAR = 0x1A; // stands for a character the code page lacks; no glyph

// Advance width of a glyph table, in columns.
int Glyph_Width(const std::int32_t* glyph);

// Lights the pixels of glyph in one frame's planes with its column 0 at column, each in colour pen;
// pixels outside columns 0..width-1 are dropped one by one, so a glyph at an edge shows in part.
// Returns the advance width. The core of Draw_Char and of each scrolling step.
int Frame_Draw_Glyph(unsigned char* frame, const std::int32_t* glyph, int column, int width,
                     unsigned char pen);

// Converts zero-terminated UTF-8 into Windows-1252 codes, one byte per character, writing at most
// capacity - 1 of them and a terminating zero. Characters the code page lacks and malformed bytes
// become TEXT_NO_CHAR. Returns the number of codes written.
std::size_t Utf8_To_Cp1252(const char* utf8, unsigned char* target, std::size_t capacity);

// Where text stops being well-formed UTF-8: the 1-based position of the first byte that starts no
// valid sequence (a stray continuation byte, an invalid or overlong lead, a sequence cut short, a
// surrogate or a code point above U+10FFFF); 0 when all of it is valid.
std::size_t Utf8_Invalid_At(const std::string& text);

// The characters of a UTF-8 text that have no glyph, each once, in the order they first appear, as
// the UTF-8 they were typed in (a broken sequence as U+FFFD). Only the first TEXT_BYTES - 1
// characters count, as only they are written. With a font file chosen (Set_Text_Font), the
// characters that font lacks.
std::vector<std::string> Missing_Glyphs(const char* utf8);
// The line that names one of them: "é has no glyph and was left out".
std::string Missing_Glyph_Message(const std::string& character);

// Draws glyph into the current frame at column in the pen colour (nothing with pen colour 0).
// Returns the advance width.
int Draw_Char(const std::int32_t* glyph, int column);

// Adds the frames in which glyph scrolls in behind the current frame and leaves the last of them
// current; adds nothing when they would not fit below the frame capacity or the pen colour is 0.
void Draw_Scroll_Char(const std::int32_t* glyph);

// Callback of MAIN_WRITE_TEXT and MAIN_SCROLL_TEXT.
int Write_Text(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
