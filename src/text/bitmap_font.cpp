// Bitmap font files read with FreeType into glyph tables, and the search of the font folders.
#include "text/bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Turns bitmap font files into glyph tables and keeps the font that text is written with. Loading
// and scanning share one path: a FreeType library, one face opened at its first strike, then a
// check that its rows fit a module. A load goes on to render each mapped character into a table,
// while a scan renders nothing and only picks one file for each distinct font. Text is first split
// into code points, which are the keys of those tables. This pointer is the one piece of state
// kept between calls.
std::shared_ptr<const Bitmap_Font> g_textFont;

// One FreeType library per use: loads are rare (a font chosen, a scan), and nothing is shared.
struct Ft_Library {
    FT_Library lib = nullptr;
    Ft_Library() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~Ft_Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

// Declare it after the Ft_Library it was opened with: locals are destroyed in reverse order, and
// FT_Done_FreeType also frees the library's remaining faces, so the face has to be closed first.
struct Ft_Face {
    FT_Face face = nullptr;
    ~Ft_Face() {
        if (face) FT_Done_Face(face);
    }
};

// A missing property, a face without BDF properties and a property holding text all end in the
// fallback.
int Bdf_Integer(FT_Face face, const char* name, int fallback) {
    BDF_PropertyRec prop{};
    if (FT_Get_BDF_Property(face, name, &prop) != 0) return fallback;
    if (prop.type == BDF_PROPERTY_TYPE_INTEGER) return static_cast<int>(prop.u.integer);
    if (prop.type == BDF_PROPERTY_TYPE_CARDINAL) return static_cast<int>(prop.u.cardinal);
    return fallback;
}

struct Face_Metrics {
    int ascent = 0;
    int descent = 0;
};

// The font's ascent and descent in rows: its FONT_ASCENT and FONT_DESCENT, or the strike's metrics
// where the file gives none.
Face_Metrics Metrics_Of(FT_Face face) {
    // FreeType gives these in 1/64 pixel, so 448 becomes 7 rows. The descender is negative below
    // the baseline: -64 becomes a descent of 1.
    const int ascent = static_cast<int>(face->size ? face->size->metrics.ascender >> 6 : 0);
    const int descent = static_cast<int>(face->size ? -(face->size->metrics.descender >> 6) : 0);
    return {Bdf_Integer(face, "FONT_ASCENT", ascent), Bdf_Integer(face, "FONT_DESCENT", descent)};
}

// Opens a bitmap font's first strike; the reason in error when it is none.
bool Open_Bitmap_Face(FT_Library lib, const std::string& path, Ft_Face& out, std::string& error) {
    if (FT_New_Face(lib, path.c_str(), 0, &out.face) != 0) {
        // Null keeps the Ft_Face destructor from releasing a face that was never opened. After the
        // later failures the face stays open, and the caller's Ft_Face closes it.
        out.face = nullptr;
        error = "not a font FreeType can read (BDF, PCF or PCF.gz)";
        return false;
    }
    if (FT_IS_SCALABLE(out.face) || out.face->num_fixed_sizes < 1) {
        error = "not a bitmap font (BDF, PCF or PCF.gz)";
        return false;
    }
    // Selecting the strike fills the size metrics that Metrics_Of falls back on, and makes later
    // glyph loads use its bitmaps.
    if (FT_Select_Size(out.face, 0) != 0) {
        error = "its bitmaps cannot be read";
        return false;
    }
    return true;
}

bool Is_Iso10646(FT_Face face) {
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 || !registry) return false;
    std::string reg(registry);
    std::transform(reg.begin(), reg.end(), reg.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return reg == "ISO10646";
}

// The suffix must be given in lower case, as only the name is lowered. The length check comes
// first because std::equal reads as many characters of the name as the suffix has.
bool Has_Suffix(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool Is_Font_File(const std::string& name) {
    return Has_Suffix(name, ".bdf") || Has_Suffix(name, ".pcf") || Has_Suffix(name, ".pcf.gz") ||
           Has_Suffix(name, ".bdf.gz");
}

// A glyph slot's bitmap as a glyph table.
std::vector<std::int32_t> Glyph_Table(FT_GlyphSlot slot, int top, int ascent) {
    std::vector<std::int32_t> table;
    const int advance = static_cast<int>(slot->advance.x >> 6);
    table.push_back(std::clamp(advance, 0, FONT_MAX_COLUMNS));
    const FT_Bitmap& bm = slot->bitmap;
    const int firstRow = Bitmap_Font_Row(top, ascent, slot->bitmap_top);
    for (unsigned col = 0; col < bm.width; ++col) {
        const int x = slot->bitmap_left + static_cast<int>(col);
        if (x < -FONT_MAX_COLUMNS || x >= FONT_MAX_COLUMNS) continue;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = firstRow + static_cast<int>(row);
            if (y < 0 || y >= FONT_MAX_ROWS) continue;
            // The pitch is the distance in bytes between rows, padding included, so it cannot be
            // worked out from the width.
            const unsigned char* line = bm.buffer + static_cast<long>(row) * bm.pitch;
            bool lit = false;
            // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: column 10 is
            // byte 1, bit 5. Gray ones have a byte per pixel and count as lit from half
            // brightness; other modes give no pixels.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                lit = (line[col >> 3] >> (7 - (col & 7))) & 1;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                lit = line[col] >= 128;
            if (!lit) continue;
            table.push_back(x);
            table.push_back(y);
        }
    }
    table.push_back(-1);
    return table;
}

} // namespace

// The pointer leads into the font's own vector, so it is good only while the font lives.
const std::int32_t* Bitmap_Font::glyph(char32_t cp) const {
    const auto it = glyphs.find(cp);
    return it == glyphs.end() ? nullptr : it->second.data();
}

// Example: with the font's top at row 1, an ascent of 5 and a bitmap reaching 3 rows above the
// baseline, the bitmap starts at row 1 + 5 - 3 = 3.
int Bitmap_Font_Row(int fontTop, int ascent, int bitmapTop) {
    return fontTop + ascent - bitmapTop;
}

Bitmap_Font_Result Bitmap_Font_Load(const std::string& path) {
    Ft_Library ft;
    if (!ft.lib) return {nullptr, "FreeType cannot start"};
    Ft_Face face;
    std::string error;
    if (!Open_Bitmap_Face(ft.lib, path, face, error)) return {nullptr, error};

    const Face_Metrics m = Metrics_Of(face.face);
    const int rows = m.ascent + m.descent;
    if (rows > FONT_MAX_ROWS)
        return {nullptr, "the font is " + std::to_string(rows) + " rows tall; at most " +
                             std::to_string(FONT_MAX_ROWS) + " fit"};
    if (rows <= 0) return {nullptr, "the font gives no height (FONT_ASCENT, FONT_DESCENT)"};

    auto font = std::make_shared<Bitmap_Font>();
    font->path = path;
    font->family = face.face->family_name ? face.face->family_name : "";
    font->style = face.face->style_name ? face.face->style_name : "";
    font->rows = rows;
    font->ascent = m.ascent;
    font->top = (FONT_MAX_ROWS - rows) / 2; // an odd row left over goes below

    // Code points need a Unicode map; a font of another named encoding still shares ASCII with it,
    // and one that names none (made by hand) is taken to number its glyphs by code point.
    const bool unicode = FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) == 0;
    // Without a selected map the walk below would find no characters, so the first map serves in
    // place of a Unicode one.
    if (!unicode && face.face->num_charmaps > 0) FT_Set_Charmap(face.face, face.face->charmaps[0]);
    const char* encoding = nullptr;
    const char* registry = nullptr;
    const bool named = FT_Get_BDF_Charset_ID(face.face, &encoding, &registry) == 0 && registry && *registry;
    const bool asciiOnly = !unicode && named;
    FT_UInt index = 0;
    // The end is marked by glyph index 0, not by the code, since 0 can be a valid character code.
    for (FT_ULong cp = FT_Get_First_Char(face.face, &index); index != 0; cp = FT_Get_Next_Char(face.face, cp, &index)) {
        // Above ASCII the code means something else in each encoding: 0xE4 is a Cyrillic letter in
        // ISO 8859-5 but ä as a code point.
        if (asciiOnly && cp >= 0x80) continue;
        if (FT_Load_Glyph(face.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
        // The slot is overwritten by the next FT_Load_Glyph, so its pixels are copied into a table
        // straight away.
        font->glyphs.emplace(static_cast<char32_t>(cp), Glyph_Table(face.face->glyph, font->top, font->ascent));
    }
    if (font->glyphs.empty()) return {nullptr, "the font holds no glyph for any character"};
    return {font, ""};
}

// Each file that opens and fits competes for the place of its key in a map, and the winners are
// then sorted by label. Files that cannot be used are passed over without a report.
std::vector<Bitmap_Font_Entry> Bitmap_Font_Scan(const std::vector<std::string>& folders) {
    struct Candidate {
        Bitmap_Font_Entry entry;
        bool iso10646 = false;
    };
    std::map<std::string, Candidate> best; // by family, style and size
    Ft_Library ft;
    if (!ft.lib) return {};
    for (const std::string& folder : folders) {
        std::error_code ec;
        namespace fs = std::filesystem;
        // With an error code the iterator does not throw: a folder that does not exist ends its
        // loop at once and the next folder is tried.
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!Is_Font_File(name) || !it->is_regular_file(ec)) continue;
            Ft_Face face;
            std::string error;
            const std::string path = it->path().string();
            if (!Open_Bitmap_Face(ft.lib, path, face, error)) continue;
            const Face_Metrics m = Metrics_Of(face.face);
            const int rows = m.ascent + m.descent;
            if (rows <= 0 || rows > FONT_MAX_ROWS) continue;
            const std::string family = face.face->family_name ? face.face->family_name : name;
            std::string style = face.face->style_name ? face.face->style_name : "";
            if (style == "Regular" || style == "Medium" || style == "Normal") style.clear();
            // Index 0 exists, because Open_Bitmap_Face refuses a face without strikes.
            const int size = face.face->available_sizes[0].height;
            const std::string stem = name.substr(0, name.find('.'));
            // The file names of the X11 folders carry the encoding after the size: 5x8-ISO8859-1.
            const std::string shortName = stem.substr(0, stem.find('-'));
            Candidate c;
            c.entry.label = family + (style.empty() ? "" : " " + style) + " " + std::to_string(size) + " px (" +
                            shortName + ")";
            c.entry.path = path;
            c.entry.rows = rows;
            c.iso10646 = Is_Iso10646(face.face);
            // The line breaks keep the parts apart, so that family "A B" without a style and
            // family "A" with style "B" get different keys.
            const std::string key = family + '\n' + style + '\n' + std::to_string(size) + '\n' + shortName;
            auto found = best.find(key);
            // Of the same font in several encodings, ISO 10646 has them all; else the shortest name.
            if (found == best.end() || (c.iso10646 && !found->second.iso10646) ||
                (c.iso10646 == found->second.iso10646 && path < found->second.entry.path))
                best[key] = c;
        }
    }
    std::vector<Bitmap_Font_Entry> entries;
    for (auto& [key, c] : best) entries.push_back(c.entry);
    std::sort(entries.begin(), entries.end(),
              [](const Bitmap_Font_Entry& a, const Bitmap_Font_Entry& b) { return a.label < b.label; });
    return entries;
}

std::vector<std::string> Bitmap_Font_Folders() {
    std::vector<std::string> folders{"/usr/share/fonts/X11"};
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/.local/share/fonts");
    return folders;
}

std::vector<char32_t> Utf8_Code_Points(const char* utf8, std::size_t limit) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*s && out.size() < limit) {
        const unsigned char lead = *s;
        // The lead byte gives the number of bytes to follow. C0 and C1 could only begin overlong
        // forms and F5 upwards only values past U+10FFFF, so they get -1, as does a continuation
        // byte without a lead.
        int follow = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                                   : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
        char32_t cp = follow == 0 ? lead : follow == 1 ? (lead & 0x1Fu) : follow == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
        int used = 1;
        if (follow > 0) {
            // The closing zero is no continuation byte, so a sequence cut off by the end of the
            // text stops here and nothing after it is read. E2 82 AC gives 2, then 0x82, then
            // 0x20AC.
            for (; used <= follow && (s[used] & 0xC0u) == 0x80u; ++used)
                cp = (cp << 6) | (s[used] & 0x3Fu);
            if (used <= follow) follow = -1;
            // Overlong forms, surrogates and values past U+10FFFF are no characters.
            if (follow == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) follow = -1;
            if (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) follow = -1;
        }
        out.push_back(follow < 0 ? char32_t(0xFFFD) : cp);
        // Only the bytes taken are skipped. After E2 41 that is one byte, giving U+FFFD, and the
        // 41 is then read as "A".
        s += used;
    }
    return out;
}

// The reverse of the decoder above: 0x20AC becomes E2 82 AC. The value is not checked, so it
// should be a valid code point.
std::string Utf8_Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The former font is freed here if nobody else shares it, and pointers got earlier from Text_Font
// or glyph then no longer hold.
void Set_Text_Font(std::shared_ptr<const Bitmap_Font> font) {
    g_textFont = std::move(font);
}

const Bitmap_Font* Text_Font() {
    return g_textFont.get();
}
