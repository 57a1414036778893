// Text in bitmap font files: a BDF made here, with glyphs of known bitmaps and a descender, written
// and scrolled through the text buttons and compared LED for LED; the 5x8 font of xfonts-base against
// its glyph bitmaps read here from the PCF file without FreeType; a font too tall refused; the
// search of the font folders.
#include "app/app_fixture.h"
#include "text/bitmap_font.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A font of 6 rows (ascent 5, descent 1), so it stands in module rows 1..6: "A" sits on the
// baseline, "g" hangs one row below it, "I" is narrow; DWIDTH 4, 4 and 2.
const char* SMALL_BDF = R"(STARTFONT 2.1
FONT -test-tiny-medium-r-normal--6-60-75-75-c-40-iso10646-1
SIZE 6 75 75
FONTBOUNDINGBOX 3 6 0 -1
STARTPROPERTIES 6
FONT_ASCENT 5
FONT_DESCENT 1
FAMILY_NAME "Tiny"
WEIGHT_NAME "Medium"
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 3
STARTCHAR A
ENCODING 65
SWIDTH 666 0
DWIDTH 4 0
BBX 3 5 0 0
BITMAP
40
A0
E0
A0
A0
ENDCHAR
STARTCHAR g
ENCODING 103
SWIDTH 666 0
DWIDTH 4 0
BBX 3 4 0 -1
BITMAP
60
A0
60
C0
ENDCHAR
STARTCHAR I
ENCODING 73
SWIDTH 333 0
DWIDTH 2 0
BBX 1 5 0 0
BITMAP
80
80
80
80
80
ENDCHAR
ENDFONT
)";

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// goes back to a caller that loads it.
std::string Write_File(const std::string& name, const std::string& text) {
    const std::string path = TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

class BitmapFontText : public AppTest {
  protected:
    // Takes back the font that Use_Font sets, which would otherwise stay chosen for tests that run
    // later in the same process.
    void TearDown() override { Set_Text_Font(nullptr); }

    // An ASSERT leaves only the function it stands in, so callers wrap this and Type in
    // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on without its font.
    static void Use_Font(const std::string& path) {
        const Bitmap_Font_Result loaded = Bitmap_Font_Load(path);
        ASSERT_TRUE(loaded.font) << loaded.error;
        Set_Text_Font(loaded.font);
    }
    static void Type(const QString& text) {
        QTest::mouseClick(Widget(iColor[1]), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(ucPenColor, 1);
        auto* edit = qobject_cast<QLineEdit*>(Widget(MAIN_TEXT));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        for (QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        ASSERT_EQ(edit->text(), text);
    }
    // Column bytes of frame f: bit r set for a lit LED in row r.
    static std::vector<int> Columns(int f) {
        std::vector<int> cols;
        for (int x = 0; x < Active_Width(); ++x) {
            int bits = 0;
            for (int y = 0; y < 8; ++y)
                if (PixelOf(f, x, y) != 0) bits |= 1 << y;
            cols.push_back(bits);
        }
        return cols;
    }
};

TEST_F(BitmapFontText, WriteTextPlacesEachGlyphOnTheBaselineAndAdvancesByItsWidth) {
    ASSERT_NO_FATAL_FAILURE(Use_Font(Write_File("tiny.bdf", SMALL_BDF)));
    ASSERT_NO_FATAL_FAILURE(Type("AgI"));
    Click(MAIN_WRITE_TEXT);
    // A: rows 1..5 as 010 / 101 / 111 / 101 / 101; g: rows 3..6 as 011 / 101 / 011 / 110; I: rows 1..5.
    std::vector<int> expected(16, 0);
    // The font's 6 rows leave (8 - 6) / 2 = 1 row free at the top. The advances 4 and 4 put the
    // glyphs at columns 0, 4 and 8, and columns 3 and 7 stay dark as spacing.
    expected[0] = 0b111100;   // column 0 of A: rows 2..5
    expected[1] = 0b001010;   // column 1: rows 1 and 3
    expected[2] = 0b111100;   // column 2: rows 2..5
    // BBX 3 4 0 -1 makes g 4 rows high from one row below the baseline, so its top is 3 above it:
    // row 1 + 5 - 3 = 3.
    expected[4] = 0b1010000;  // g column 0: rows 4 and 6
    expected[5] = 0b1101000;  // g column 1: rows 3, 5, 6
    expected[6] = 0b0111000;  // g column 2: rows 3, 4, 5
    expected[8] = 0b111110;   // I: rows 1..5
    EXPECT_EQ(Columns(iFrame), expected);
    EXPECT_EQ(iFrame, 0);
}

TEST_F(BitmapFontText, ScrollTextTakesOneFrameAColumnOfEachGlyphsWidth) {
    ASSERT_NO_FATAL_FAILURE(Use_Font(Write_File("tiny.bdf", SMALL_BDF)));
    ASSERT_NO_FATAL_FAILURE(Type("AI"));
    Click(MAIN_SCROLL_TEXT);
    EXPECT_EQ(iFrame, 6); // 4 + 2 frames after frame 0
    // The last frame: A shifted two columns left of its end place, I at the right edge.
    std::vector<int> expected(16, 0);
    expected[10] = 0b111100;
    expected[11] = 0b001010;
    expected[12] = 0b111100;
    expected[14] = 0b111110;
    EXPECT_EQ(Columns(6), expected);
    // Frame 1: A's first column at the right edge.
    std::vector<int> first(16, 0);
    first[15] = 0b111100;
    EXPECT_EQ(Columns(1), first);
}

TEST_F(BitmapFontText, ACharacterTheFontLacksIsNamedInTheLog) {
    ASSERT_NO_FATAL_FAILURE(Use_Font(Write_File("tiny.bdf", SMALL_BDF)));
    ASSERT_NO_FATAL_FAILURE(Type(QString::fromUtf8("A\u00e9I")));
    Click(MAIN_WRITE_TEXT);
    char log[4096] = {};
    GetCtrlVal(iPanelEdit, EDIT_LOG, log, sizeof log);
    EXPECT_NE(std::string(log).find("\u00e9 has no glyph and was left out"), std::string::npos) << log;
    EXPECT_EQ(Columns(iFrame)[4], 0b111110); // I follows A at once
}

TEST(BitmapFont, AFontTallerThanAModuleIsRefusedWithItsHeight) {
    // Only the two font properties change; the glyphs stay at most 5 rows high. The refusal
    // therefore has to come from ascent plus descent, 11 + 2 = 13.
    std::string tall = SMALL_BDF;
    tall.replace(tall.find("FONT_ASCENT 5"), 13, "FONT_ASCENT 11");
    tall.replace(tall.find("FONT_DESCENT 1"), 14, "FONT_DESCENT 2");
    const Bitmap_Font_Result r = Bitmap_Font_Load(Write_File("tall.bdf", tall));
    EXPECT_FALSE(r.font);
    EXPECT_EQ(r.error, "the font is 13 rows tall; at most 8 fit");
    const Bitmap_Font_Result none = Bitmap_Font_Load(Write_File("none.bdf", "not a font\n"));
    EXPECT_FALSE(none.font);
    EXPECT_FALSE(none.error.empty());
}

TEST(BitmapFont, RowsAreCentredOnTheModuleRoundedTowardsTheTop) {
    // 8 rows fill the module; 7 leave the bottom row free; 6 a row above and below.
    EXPECT_EQ(Bitmap_Font_Row((8 - 8) / 2, 7, 7), 0);
    EXPECT_EQ(Bitmap_Font_Row((8 - 7) / 2, 6, 6), 0);
    EXPECT_EQ(Bitmap_Font_Row((8 - 6) / 2, 5, 5), 1);
    // Each expected row is the first argument plus the second minus the third, here 1 + 5 - 4 = 2:
    // a glyph one row lower than the ascent starts one row further down.
    EXPECT_EQ(Bitmap_Font_Row((8 - 6) / 2, 5, 4), 2);
}

// ---- The PCF file read without FreeType ----------------------------------------------------------

struct Pcf_Glyph {
    // left and right bound the bitmap relative to the pen, right being exclusive, and width is the
    // advance. The bitmap has ascent + descent rows.
    int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
    std::vector<std::vector<bool>> rows; // rows[r][c]
};

struct Pcf_Font {
    int ascent = 0, descent = 0;
    std::map<int, Pcf_Glyph> glyphs; // by code
};

// A file that cannot be opened gives an empty string, which the test takes as not installed. A
// read error ends the loop like the end of the file and keeps what came before.
std::string Gunzip(const std::string& path) {
    std::string out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    return out;
}

// A cursor over the file's bytes that each read moves on. It holds a reference, so the string must
// outlive it; reading past the end throws.
struct Reader {
    const std::string& d;
    std::size_t at;
    bool msb;
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = static_cast<unsigned char>(d.at(at + static_cast<std::size_t>(i)));
            v |= msb ? b << (8 * (3 - i)) : b << (8 * i);
        }
        at += 4;
        return v;
    }
    int I16() {
        const unsigned b0 = static_cast<unsigned char>(d.at(at)), b1 = static_cast<unsigned char>(d.at(at + 1));
        at += 2;
        // The cast to 16 bits restores the sign: 0xFFFE becomes -2.
        return static_cast<std::int16_t>(msb ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    int U8() { return static_cast<unsigned char>(d.at(at++)); }
};

// The X11 PCF layout: a table of contents, then the metrics, bitmaps, encodings and accelerators.
Pcf_Font Read_Pcf(const std::string& data) {
    Pcf_Font font;
    // The literal is split because the hex escape would otherwise swallow the letters f and c.
    // Data without this mark gives an empty font, whose height of 0 fails the test's check for 8.
    if (data.compare(0, 4, "\x01" "fcp") != 0) return font;
    Reader toc{data, 4, false};
    const std::uint32_t count = toc.U32();
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> tables; // type -> (format, offset)
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t type = toc.U32(), format = toc.U32();
        toc.U32();
        const std::uint32_t offset = toc.U32();
        tables[type] = {format, offset};
    }
    // Places a reader behind the format word that each table repeats at its start, hence offset +
    // 4. A table that is not listed makes at() throw.
    auto open = [&](std::uint32_t type) {
        const auto [format, offset] = tables.at(type);
        Reader r{data, offset + 4, (format & 4) != 0};
        return std::make_pair(r, format);
    };
    {
        auto [r, format] = open(tables.count(0x100) ? 0x100 : 0x2); // BDF accelerators, else accelerators
        (void)format;
        r.at += 8;
        font.ascent = static_cast<int>(r.U32());
        font.descent = static_cast<int>(r.U32());
    }
    // Indexed by glyph number: the metrics create the entries, the bitmaps add rows, and the
    // encodings copy them under their codes. The copy is by value, so the rows must be there
    // first.
    std::vector<Pcf_Glyph> glyphs;
    {
        auto [r, format] = open(0x4); // metrics
        const bool compressed = (format & 0x100) != 0;
        const int n = compressed ? r.I16() : static_cast<int>(r.U32());
        for (int i = 0; i < n; ++i) {
            Pcf_Glyph g;
            if (compressed) {
                // A compressed metric is one byte with 0x80 added, so 0x85 means 5 and 0x7F means
                // -1.
                g.left = r.U8() - 0x80, g.right = r.U8() - 0x80, g.width = r.U8() - 0x80;
                g.ascent = r.U8() - 0x80, g.descent = r.U8() - 0x80;
            } else {
                g.left = r.I16(), g.right = r.I16(), g.width = r.I16(), g.ascent = r.I16(), g.descent = r.I16();
                // The attributes end an uncompressed entry; unless they are read past, the next
                // glyph would start two bytes early.
                r.I16();
            }
            glyphs.push_back(g);
        }
    }
    {
        auto [r, format] = open(0x8); // bitmaps
        const std::uint32_t n = r.U32();
        std::vector<std::uint32_t> offsets;
        for (std::uint32_t i = 0; i < n; ++i) offsets.push_back(r.U32());
        r.at += 16;
        const std::size_t base = r.at;
        const int pad = 1 << (format & 3);
        const bool msbit = (format & 8) != 0;
        for (std::uint32_t i = 0; i < n && i < glyphs.size(); ++i) {
            Pcf_Glyph& g = glyphs[i];
            const int w = g.right - g.left, h = g.ascent + g.descent;
            // Rows are padded to a multiple of pad bytes: 5 columns need 1 byte, which pad 4 makes
            // (1 + 3) / 4 * 4 = 4.
            const int stride = ((w + 7) / 8 + pad - 1) / pad * pad;
            for (int y = 0; y < h; ++y) {
                std::vector<bool> row;
                for (int x = 0; x < w; ++x) {
                    const auto byte = static_cast<unsigned char>(data.at(base + offsets[i] + static_cast<std::size_t>(y * stride + x / 8)));
                    // The format tells which end of the byte is the left column. With msbit, 0xA0
                    // gives lit, dark, lit for the first three columns.
                    row.push_back(((msbit ? byte >> (7 - x % 8) : byte >> (x % 8)) & 1) != 0);
                }
                g.rows.push_back(row);
            }
        }
    }
    {
        auto [r, format] = open(0x20); // encodings
        (void)format;
        const int min2 = r.I16(), max2 = r.I16(), min1 = r.I16(), max1 = r.I16();
        r.I16();
        for (int b1 = min1; b1 <= max1; ++b1)
            for (int b2 = min2; b2 <= max2; ++b2) {
                // The mask undoes the sign of I16, so the mark for no glyph compares as 0xFFFF and
                // not as -1. Unmapped codes are read too, to keep the reader in step.
                const int index = r.I16() & 0xFFFF;
                if (index != 0xFFFF && static_cast<std::size_t>(index) < glyphs.size()) font.glyphs[b1 * 256 + b2] = glyphs[static_cast<std::size_t>(index)];
            }
    }
    return font;
}

constexpr const char* XFONT_5X8 = "/usr/share/fonts/X11/misc/5x8.pcf.gz";

TEST_F(BitmapFontText, TheFiveByEightFontWritesHelloAsItsGlyphBitmapsSay) {
    const std::string data = Gunzip(XFONT_5X8);
    if (data.empty()) GTEST_SKIP() << XFONT_5X8 << " is not installed (Debian: xfonts-base)";
    const Pcf_Font pcf = Read_Pcf(data);
    ASSERT_EQ(pcf.ascent + pcf.descent, 8);
    // Index 3 means 4 modules, 32 columns: five letters of 5 columns take 25, more than two
    // modules hold.
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 3);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Use_Font(XFONT_5X8));
    ASSERT_NO_FATAL_FAILURE(Type("Hello"));
    Click(MAIN_WRITE_TEXT);

    std::vector<std::vector<int>> expected(32, std::vector<int>(8, 0));
    int pen = 0;
    for (char ch : std::string("Hello")) {
        const Pcf_Glyph& g = pcf.glyphs.at(ch);
        for (int y = 0; y < static_cast<int>(g.rows.size()); ++y)
            for (int x = 0; x < static_cast<int>(g.rows[static_cast<std::size_t>(y)].size()); ++x)
                if (g.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                    // With a font ascent of 7 and a glyph ascent of 5, the first bitmap row falls
                    // in row 2. No gap is added at the top, as the 8 rows fill the module.
                    const int col = pen + g.left + x, row = pcf.ascent - g.ascent + y;
                    if (col < 32) expected[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = 1;
                }
        pen += g.width;
    }
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(PixelOf(iFrame, x, y) != 0, expected[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] != 0)
                << "column " << x << ", row " << y;
}

TEST(BitmapFontScan, OffersOneEntryPerFontThatFitsAndPrefersIso10646) {
    const std::string dir = TempDir();
    std::ofstream(dir + "/tiny.bdf") << SMALL_BDF;
    std::string latin = SMALL_BDF;
    latin.replace(latin.find("iso10646-1"), 10, "iso8859-1");
    latin.replace(latin.find("\"ISO10646\""), 10, "\"ISO8859\"");
    std::ofstream(dir + "/tiny-ISO8859-1.bdf") << latin;
    std::string tall = SMALL_BDF;
    tall.replace(tall.find("FONT_ASCENT 5"), 13, "FONT_ASCENT 11");
    std::ofstream(dir + "/tall.bdf") << tall;
    std::ofstream(dir + "/readme.txt") << "no font";
    const std::vector<Bitmap_Font_Entry> found = Bitmap_Font_Scan({dir});
    ASSERT_EQ(found.size(), 1u);
    // By name, tiny-ISO8859-1.bdf sorts before tiny.bdf, as '-' comes before '.', so the charset
    // and not the order of names has to decide.
    EXPECT_EQ(found[0].path, dir + "/tiny.bdf");
    EXPECT_EQ(found[0].rows, 6);
    EXPECT_NE(found[0].label.find("Tiny"), std::string::npos) << found[0].label;
}

} // namespace
