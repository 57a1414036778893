// The text writer: static text into a new frame, scrolling text into new frames behind the current one.
#include "text/text_writer.h"

#include "display/renderer.h"
#include "document/history.h"
#include "document/shift.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "text/bitmap_font.h"
#include "text/font.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>

namespace {

// The built-in tables hold at most 64 pixels, a font file's glyph at most 8 rows of its columns; a
// table without its end mark must still stop.
constexpr int MAX_GLYPH_ENTRIES = 2 * FONT_MAX_ROWS * 2 * FONT_MAX_COLUMNS + 2;

unsigned char* Current_Frame() {
    return ucWorkspace + iFrame * FRAME_BYTES;
}

// Windows-1252 code of a code point, or TEXT_NO_CHAR.
unsigned char Cp1252_Of(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    static constexpr struct {
        std::uint16_t cp;
        unsigned char code;
    } EXTRA[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
    };
    for (const auto& e : EXTRA)
        if (e.cp == cp) return e.code;
    return TEXT_NO_CHAR; // C1 controls included: the code page puts other characters there
}

} // namespace

int Glyph_Width(const std::int32_t* glyph) {
    return glyph ? glyph[0] : 0;
}

int Frame_Draw_Glyph(unsigned char* frame, const std::int32_t* glyph, int column, int width,
                     unsigned char pen) {
    if (!glyph) return 0;
    for (int i = 1; i + 1 < MAX_GLYPH_ENTRIES && glyph[i] >= 0; i += 2) {
        const int x = column + glyph[i];
        const int y = glyph[i + 1];
        if (x >= 0 && x < width && y >= 0 && y < 8) Frame_Set_Pixel(frame, x, y, pen);
    }
    return glyph[0];
}

std::size_t Utf8_To_Cp1252(const char* utf8, unsigned char* target, std::size_t capacity) {
    if (!target || capacity == 0) return 0;
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*s && n + 1 < capacity) {
        const unsigned char lead = *s;
        int follow = 0;
        std::uint32_t cp = lead;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            cp = lead & 0x07u;
        } else if (lead >= 0x80) {
            follow = -1; // a stray continuation byte or an invalid lead
        }
        int used = 1;
        if (follow > 0) {
            for (; used <= follow && (s[used] & 0xC0u) == 0x80u; ++used)
                cp = (cp << 6) | (s[used] & 0x3Fu);
            // A sequence cut short (the zero byte stops it too) stands for one missing character.
            if (used <= follow) follow = -1;
        }
        target[n++] = follow < 0 ? TEXT_NO_CHAR : Cp1252_Of(cp);
        s += used;
    }
    target[n] = 0;
    return n;
}

std::size_t Utf8_Invalid_At(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = s[at];
        int follow = 0;
        // The second byte's range is what rules out overlong forms, surrogates and code points
        // above U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return at + 1;
        }
        if (at + static_cast<std::size_t>(follow) >= size || s[at + 1] < low || s[at + 1] > high)
            return at + 1;
        for (int k = 2; k <= follow; ++k)
            if ((s[at + static_cast<std::size_t>(k)] & 0xC0u) != 0x80u) return at + 1;
        at += static_cast<std::size_t>(follow) + 1;
    }
    return 0;
}

std::vector<std::string> Missing_Glyphs(const char* utf8) {
    std::vector<std::string> missing;
    if (const Bitmap_Font* font = Text_Font()) {
        for (char32_t cp : Utf8_Code_Points(utf8, TEXT_BYTES - 1)) {
            if (font->glyph(cp)) continue;
            const std::string name = Utf8_Of(cp);
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
        }
        return missing;
    }
    const char* s = utf8 ? utf8 : "";
    for (std::size_t count = 0; *s && count + 1 < TEXT_BYTES; ++count) {
        // One character's bytes: its lead and the continuation bytes after it, as the decoder
        // takes them.
        const auto lead = static_cast<unsigned char>(s[0]);
        const std::size_t want = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
        std::size_t n = 1;
        while (n < want && (static_cast<unsigned char>(s[n]) & 0xC0u) == 0x80u) ++n;
        const std::string typed(s, n);
        unsigned char code[8];
        if (Utf8_To_Cp1252(typed.c_str(), code, sizeof code) >= 1 && !Char_Glyph(code[0])) {
            const bool wellFormed = n == want && (lead < 0x80 || lead >= 0xC2);
            const std::string name = wellFormed ? typed : std::string("\xEF\xBF\xBD"); // U+FFFD
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
        }
        s += n;
    }
    return missing;
}

std::string Missing_Glyph_Message(const std::string& character) {
    return character + " has no glyph and was left out";
}

int Draw_Char(const std::int32_t* glyph, int column) {
    if (ucPenColor == 0) return Glyph_Width(glyph);
    return Frame_Draw_Glyph(Current_Frame(), glyph, column, Active_Width(), ucPenColor);
}

void Draw_Scroll_Char(const std::int32_t* glyph) {
    const int first = iFrame;
    const int width = Active_Width();
    const int advance = Glyph_Width(glyph);
    if (first + advance >= iMaxFrames) return;
    if (ucPenColor == 0 || advance <= 0) return;

    Frame_Copy(1);
    iFrame = first + 1;
    Frame_Insert(advance);
    iFrame = first;
    // Each new frame is the one before it, shifted left, with one more glyph column at the right edge;
    // the columns drawn before land where they are drawn again.
    for (int k = 0; k < advance; ++k) {
        iFrame = first + 1 + k;
        Frame_Paste();
        Shift_Left();
        Frame_Draw_Glyph(Current_Frame(), glyph, width - 1 - k, width, ucPenColor);
        Frame_Copy(1);
    }
}

int Write_Text(int, int control, int event, void*, int, int) {
    if (event != EV_COMMIT || ucPlayFlag) return 0;
    const bool scroll = control == MAIN_SCROLL_TEXT;
    if (!scroll && control != MAIN_WRITE_TEXT) return 0;

    Undo(); // one snapshot for the whole text
    const int startFrame = iFrame;
    if (!scroll) Frame_Insert(1);

    // The control holds UTF-8; four bytes per character are enough for a full text buffer.
    char typed[4 * (TEXT_BYTES - 1) + 1] = {};
    if (GetCtrlVal(iPanelMain, MAIN_TEXT, typed, sizeof typed) < 0) typed[0] = '\0';
    // The built-in font knows the code page's single bytes; a font file knows code points.
    std::vector<const std::int32_t*> glyphs;
    if (const Bitmap_Font* font = Text_Font()) {
        for (char32_t cp : Utf8_Code_Points(typed, TEXT_BYTES - 1)) glyphs.push_back(font->glyph(cp));
    } else {
        unsigned char text[TEXT_BYTES];
        const std::size_t length = Utf8_To_Cp1252(typed, text, sizeof text);
        for (std::size_t i = 0; i < length; ++i) glyphs.push_back(Char_Glyph(text[i]));
    }
    const std::size_t length = glyphs.size();

    int column = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // A character without a glyph is skipped: it neither repeats the glyph before it nor
        // advances the writing position.
        if (const std::int32_t* glyph = glyphs[i]) {
            if (scroll)
                Draw_Scroll_Char(glyph);
            else
                column += Draw_Char(glyph, column);
        }
        Show_Display(0); // the text grows on the screen character by character
    }
    if (length == 0) Show_Display(0); // the inserted empty frame must show too
    // One entry for the whole text, however many frames it made.
    History_Record(std::string(scroll ? "Scroll text from frame " : "Write text in frame ") + std::to_string(startFrame));
    // Nothing typed vanishes without a word: the Log names what could not be drawn.
    for (const std::string& character : Missing_Glyphs(typed)) {
        const std::string line = Missing_Glyph_Message(character) + "\n";
        SetCtrlVal(iPanelEdit, EDIT_LOG, line.c_str());
    }
    return 0;
}
