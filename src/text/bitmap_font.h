// Bitmap fonts from files (BDF, PCF, gzip-compressed PCF), read with FreeType, as glyph tables of the
// same form as the built-in font's, so the text writer writes and scrolls them the same way; and the
// search of the X11 font folders for the fonts that fit a module's 8 rows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int FONT_MAX_ROWS = 8;     // a module's height
constexpr int FONT_MAX_COLUMNS = 64; // columns kept of one glyph: a whole chain

struct Bitmap_Font {
    std::string path;
    std::string family; // as the font names it ("Fixed")
    std::string style;  // "Regular", "Bold", …
    int rows = 0;       // FONT_ASCENT + FONT_DESCENT
    int ascent = 0;
    int top = 0; // the module row of the font's first row: its rows centred, rounded towards the top
    // Glyph tables by code point: advance width (the glyph's DWIDTH), (column, row) pairs, -1.
    std::map<char32_t, std::vector<std::int32_t>> glyphs;

    // The glyph table of a code point, or null when the font lacks it.
    const std::int32_t* glyph(char32_t cp) const;
};

struct Bitmap_Font_Result {
    std::shared_ptr<const Bitmap_Font> font; // null on failure
    std::string error;                       // why not: "the font is 13 rows tall; at most 8 fit"
};

// Reads a bitmap font file whole. A font taller than 8 rows, a scalable font and a file FreeType
// cannot read are refused with the reason.
Bitmap_Font_Result Bitmap_Font_Load(const std::string& path);

// The module row of a glyph bitmap's first row: the bitmap stands on the font's baseline, the font's
// rows centred on the module. The pure rule behind the glyph tables.
int Bitmap_Font_Row(int fontTop, int ascent, int bitmapTop);

// One font the chooser can offer.
struct Bitmap_Font_Entry {
    std::string label; // "Fixed 8 px (5x8)"
    std::string path;
    int rows = 0;
};

// The fonts of at most 8 rows in the given folders and their subfolders, one entry per family, style
// and size, the ISO 10646 encoding preferred over the others; sorted by label.
std::vector<Bitmap_Font_Entry> Bitmap_Font_Scan(const std::vector<std::string>& folders);
// The folders the editor scans: every folder under /usr/share/fonts/X11, and ~/.local/share/fonts.
std::vector<std::string> Bitmap_Font_Folders();

// UTF-8 as code points, at most limit of them; a malformed sequence becomes U+FFFD.
std::vector<char32_t> Utf8_Code_Points(const char* utf8, std::size_t limit);
// A code point as UTF-8.
std::string Utf8_Of(char32_t cp);

// The font the text writer uses: null is the built-in font (the default everywhere).
void Set_Text_Font(std::shared_ptr<const Bitmap_Font> font);
const Bitmap_Font* Text_Font();
