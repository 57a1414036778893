// The glyph tables and the character map: the table format, the spacing column, the metrics of the
// font, the stored examples and a sample of glyphs checked against their column bytes.
#include "text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// table points at the width, then column and row pairs, then -1. A pointer loses the array's size,
// so entries keeps it for checking where the end mark stands.
struct Glyph {
    int code;
    const char* name;
    const std::int32_t* table;
    std::size_t entries; // the declared array size
};

// Takes the name and the entry count from the table itself, so neither can drift from it.
// std::size needs an array declared with its length.
#define G(code, table)                                                                                       \
    Glyph {                                                                                                  \
        code, #table, table, std::size(table)                                                                \
    }
// Every glyph of the font under its character code.
const Glyph GLYPHS[] = {
    G(32, Font_space),  G(33, Font_excl),  G(34, Font_quot),    G(35, Font_num),    G(36, Font_dollar),
    G(37, Font_percnt), G(38, Font_amp),   G(39, Font_apos),    G(40, Font_lpar),   G(41, Font_rpar),
    G(42, Font_ast),    G(43, Font_plus),  G(44, Font_comma),   G(45, Font_minus),  G(46, Font_period),
    G(47, Font_sol),    G(48, Font_0),     G(49, Font_1),       G(50, Font_2),      G(51, Font_3),
    G(52, Font_4),      G(53, Font_5),     G(54, Font_6),       G(55, Font_7),      G(56, Font_8),
    G(57, Font_9),      G(58, Font_colon), G(59, Font_semi),    G(60, Font_lt),     G(61, Font_equals),
    G(62, Font_gt),     G(63, Font_quest), G(64, Font_commat),  G(65, Font_A),      G(66, Font_B),
    G(67, Font_C),      G(68, Font_D),     G(69, Font_E),       G(70, Font_F),      G(71, Font_G),
    G(72, Font_H),      G(73, Font_I),     G(74, Font_J),       G(75, Font_K),      G(76, Font_L),
    G(77, Font_M),      G(78, Font_N),     G(79, Font_O),       G(80, Font_P),      G(81, Font_Q),
    G(82, Font_R),      G(83, Font_S),     G(84, Font_T),       G(85, Font_U),      G(86, Font_V),
    G(87, Font_W),      G(88, Font_X),     G(89, Font_Y),       G(90, Font_Z),      G(91, Font_lsqb),
    G(92, Font_bsol),   G(93, Font_rsqb),  G(94, Font_circ),    G(95, Font_lowbar), G(96, Font_back_quote),
    G(97, Font_a),      G(98, Font_b),     G(99, Font_c),       G(100, Font_d),     G(101, Font_e),
    G(102, Font_f),     G(103, Font_g),    G(104, Font_h),      G(105, Font_i),     G(106, Font_j),
    G(107, Font_k),     G(108, Font_l),    G(109, Font_m),      G(110, Font_n),     G(111, Font_o),
    G(112, Font_p),     G(113, Font_q),    G(114, Font_r),      G(115, Font_s),     G(116, Font_t),
    G(117, Font_u),     G(118, Font_v),    G(119, Font_w),      G(120, Font_x),     G(121, Font_y),
    G(122, Font_z),     G(123, Font_lcub), G(124, Font_verbar), G(125, Font_rcub),  G(126, Font_tilde),
    G(128, Font_euro),  G(167, Font_sect), G(176, Font_deg),    G(178, Font_sup2),  G(179, Font_sup3),
    G(181, Font_micro), G(196, Font_Auml), G(214, Font_Ouml),   G(220, Font_Uuml),  G(223, Font_szlig),
    G(228, Font_auml),  G(246, Font_ouml), G(252, Font_uuml),
};
#undef G

// ASSERT needs a void function, so a missing code is recorded with ADD_FAILURE instead. The space
// glyph is then returned to give the caller a valid reference.
const Glyph& ByCode(int code) {
    for (const auto& g : GLYPHS)
        if (g.code == code) return g;
    ADD_FAILURE() << "no glyph for code " << code;
    return GLYPHS[0];
}

using Pixels = std::set<std::pair<int, int>>; // (column, row)

Pixels PixelsOf(const std::int32_t* t, std::size_t entries) {
    Pixels p;
    // Stops at the first negative column, and the test of i + 1 keeps both reads inside the table
    // even without an end mark. The entries 2, 0, 6, -1 yield (0, 6) and end the loop at i = 3.
    for (std::size_t i = 1; i + 1 < entries && t[i] >= 0; i += 2)
        p.emplace(t[i], t[i + 1]);
    return p;
}

Pixels PixelsOf(const Glyph& g) {
    return PixelsOf(g.table, g.entries);
}

// Lit rows per column, bit r for row r, from column 0 to the last lit column.
std::vector<int> ColumnBytes(const Glyph& g) {
    std::vector<int> cols;
    for (auto [x, y] : PixelsOf(g)) {
        // The set is sorted by column, so the vector only grows, and a column without pixels in
        // between is filled with 0, as in the middle of Font_quot.
        if (static_cast<int>(cols.size()) <= x) cols.resize(x + 1, 0);
        cols[x] |= 1 << y;
    }
    return cols;
}

int RowsUsed(const Glyph& g) {
    // Columns are merged: a bit is set when its row is lit anywhere in the glyph, so the
    // underscore gives 0x80.
    int rows = 0;
    for (auto [x, y] : PixelsOf(g))
        rows |= 1 << y;
    return rows;
}

} // namespace

TEST(TextFont, EveryTableIsWidthThenDistinctPairsInRangeThenOneEndMark) {
    // 95 codes from 32 to 126 and 13 above 127.
    ASSERT_EQ(std::size(GLYPHS), 108u);
    for (const auto& g : GLYPHS) {
        SCOPED_TRACE(g.name);
        const std::int32_t* t = g.table;
        const int advance = t[0];
        EXPECT_GE(advance, 2);
        EXPECT_LE(advance, 8);
        // 2 n + 2 entries: the width, n pairs, and the end mark as the very last entry.
        ASSERT_EQ(g.entries % 2, 0u);
        EXPECT_EQ(t[g.entries - 1], -1);
        // Font_1 has 28 entries, so (28 - 2) / 2 = 13 pairs. An end mark too early would be read
        // as a coordinate here and fail the checks against 0.
        const std::size_t pairs = (g.entries - 2) / 2;
        for (std::size_t i = 0; i < pairs; ++i) {
            const int x = t[1 + 2 * i], y = t[2 + 2 * i];
            EXPECT_GE(x, 0) << "pair " << i;
            EXPECT_GE(y, 0) << "pair " << i;
            EXPECT_LE(y, 7) << "pair " << i;
            EXPECT_LE(x, advance - 2) << "pair " << i << ": the last advance column must stay empty";
        }
        // The set keeps equal pairs once, so a pixel listed twice makes it smaller than the number
        // of pairs.
        EXPECT_EQ(PixelsOf(g).size(), pairs) << "a pixel is listed twice";
    }
}

TEST(TextFont, EveryGlyphButTheSpaceSpansColumnZeroToTheSpacingColumn) {
    for (const auto& g : GLYPHS) {
        if (g.code == 32) continue;
        SCOPED_TRACE(g.name);
        const Pixels p = PixelsOf(g);
        ASSERT_FALSE(p.empty());
        int lo = 99, hi = -1;
        for (auto [x, y] : p) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        EXPECT_EQ(lo, 0);
        // Stricter than the limit in the table test: exactly one column stays empty, so a glyph of
        // advance 6 must light column 4.
        EXPECT_EQ(hi, g.table[0] - 2);
    }
}

TEST(TextFont, StoredExamplesMatchEntryForEntry) {
    const std::vector<std::int32_t> one = {6, 0, 2, 1, 1, 2, 0, 2, 1, 2, 2, 2, 3, 2,
                                           4, 2, 5, 0, 6, 1, 6, 2, 6, 3, 6, 4, 6, -1};
    // Compares the raw arrays, so the order of the pairs counts too, which a comparison of pixel
    // sets would not see.
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(Font_1), std::end(Font_1)), one);
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(Font_period), std::end(Font_period)),
              (std::vector<std::int32_t>{2, 0, 6, -1}));
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(Font_space), std::end(Font_space)),
              (std::vector<std::int32_t>{3, -1}));
}

TEST(TextFont, SampleGlyphsMatchTheirColumnBytes) {
    // Bit r of a column stands for row r: 0x44, the first column of code 49, lights rows 2 and 6.
    // Each list has advance - 1 entries, since ColumnBytes ends at the last lit column.
    const struct {
        int code;
        int advance;
        std::vector<int> columns;
    } cases[] = {
        {34, 4, {0x03, 0x00, 0x03}}, // an empty column inside the glyph
        {37, 8, {0x42, 0x25, 0x12, 0x08, 0x24, 0x52, 0x21}},
        {49, 6, {0x44, 0x42, 0x7F, 0x40, 0x40}},
        {64, 7, {0x7E, 0x81, 0x99, 0xA5, 0xA5, 0x1E}},
        {71, 6, {0x3E, 0x41, 0x49, 0x49, 0x3A}},
        {74, 5, {0x21, 0x41, 0x41, 0x3F}},
        {102, 5, {0x10, 0xFE, 0x11, 0x02}},
        {103, 6, {0x98, 0xA4, 0xA4, 0xA4, 0x7C}},
        {126, 5, {0x02, 0x01, 0x02, 0x01}},
        {128, 6, {0x14, 0x3E, 0x55, 0x55, 0x41}},
        {178, 4, {0x19, 0x15, 0x12}},
        {196, 6, {0x7D, 0x0A, 0x0A, 0x0A, 0x7D}},
        {223, 6, {0xFE, 0x01, 0x49, 0x49, 0x36}},
        {252, 6, {0x3C, 0x41, 0x40, 0x41, 0x7C}},
    };
    for (const auto& c : cases) {
        const Glyph& g = ByCode(c.code);
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.table[0], c.advance);
        EXPECT_EQ(ColumnBytes(g), c.columns);
    }
}

TEST(TextFont, CharacterMapGivesEachCodeItsGlyphAndNothingElse) {
    // Codes missing from GLYPHS stay null, so the loop also fails when the map has a glyph the
    // list does not. Tables are compared by address, not by content.
    std::vector<const std::int32_t*> expected(256, nullptr);
    for (const auto& g : GLYPHS)
        expected[g.code] = g.table;
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(Char_Glyph(static_cast<unsigned char>(code)), expected[code]) << "code " << code;

    EXPECT_EQ(Char_Glyph(128), Font_euro);
    // 31 and 127 lie just outside 32..126 and 129 just after the euro sign; 233 is a letter
    // without a glyph.
    for (int code : {0, 31, 127, 129, 233, 255})
        EXPECT_EQ(Char_Glyph(static_cast<unsigned char>(code)), nullptr) << "code " << code;
    int above127 = 0;
    // Each non-null pointer adds 1, and the total is 108 - 95 = 13.
    for (int code = 128; code < 256; ++code)
        above127 += Char_Glyph(static_cast<unsigned char>(code)) != nullptr;
    EXPECT_EQ(above127, 13);
}

TEST(TextFont, SpaceAdvancesThreeColumnsAndLightsNothing) {
    EXPECT_EQ(Font_space[0], 3);
    EXPECT_TRUE(PixelsOf(ByCode(32)).empty());
}

TEST(TextFont, PercentIsTheOnlyWidestGlyphAndFiveSignsAreTheNarrowest) {
    // Whole sets are compared, so a further glyph of width 8 or 2 fails as well as a missing one.
    // An advance of 2 means one lit column and the spacing column.
    std::set<std::string> widest, narrowest;
    for (const auto& g : GLYPHS) {
        if (g.table[0] == 8) widest.insert(g.name);
        if (g.table[0] == 2) narrowest.insert(g.name);
    }
    EXPECT_EQ(widest, (std::set<std::string>{"Font_percnt"}));
    EXPECT_EQ(narrowest,
              (std::set<std::string>{"Font_excl", "Font_apos", "Font_period", "Font_colon", "Font_verbar"}));
}

TEST(TextFont, OnlyDescendersAndTheUnderscoreReachRowSeven) {
    std::set<std::string> bottom;
    for (const auto& g : GLYPHS)
        if (RowsUsed(g) & 0x80) bottom.insert(g.name);
    EXPECT_EQ(bottom, (std::set<std::string>{"Font_g", "Font_j", "Font_p", "Font_q", "Font_y", "Font_comma",
                                             "Font_semi", "Font_f", "Font_micro", "Font_szlig", "Font_commat",
                                             "Font_lowbar"}));
    EXPECT_EQ(RowsUsed(ByCode('_')), 0x80);
    EXPECT_EQ(PixelsOf(ByCode('_')), (Pixels{{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}}));

    // Code 103 has the columns 0x98, 0xA4, 0xA4, 0xA4, 0x7C: bit 7 is set in the first four and
    // clear in the last.
    Pixels gBottom;
    for (auto p : PixelsOf(ByCode('g')))
        if (p.second == 7) gBottom.insert(p);
    EXPECT_EQ(gBottom, (Pixels{{0, 7}, {1, 7}, {2, 7}, {3, 7}}));
}

TEST(TextFont, CapitalsDigitsAndSmallLettersKeepToTheirRows) {
    for (int code = 'A'; code <= 'Z'; ++code) {
        const Glyph& g = ByCode(code);
        SCOPED_TRACE(g.name);
        EXPECT_EQ(RowsUsed(g) & ~0x7F, 0) << "capitals stand in rows 0..6";
        if (code != 'I' && code != 'J') {
            EXPECT_EQ(g.table[0], 6);
        }
    }
    for (int code = '0'; code <= '9'; ++code) {
        const Glyph& g = ByCode(code);
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.table[0], 6);
        EXPECT_EQ(RowsUsed(g) & ~0x7F, 0);
    }
    // Left out are, among others, i for its dot in row 0 and g for its tail in row 7. 0x7C is bits
    // 2..6.
    for (char c : std::string("acemnorsuvwxz")) {
        const Glyph& g = ByCode(c);
        SCOPED_TRACE(g.name);
        EXPECT_EQ(RowsUsed(g) & ~0x7C, 0) << "small letters without ascender use rows 2..6";
    }
}

TEST(TextFont, CapitalsWithDiaeresisHaveDotsInRowZeroOverAShortenedBody) {
    for (int code : {196, 214, 220}) {
        const Glyph& g = ByCode(code);
        SCOPED_TRACE(g.name);
        Pixels dots;
        for (auto p : PixelsOf(g))
            if (p.second == 0) dots.insert(p);
        // Code 196 has 0x7D at both ends, rows 0 and 2..6, and 0x0A between them, rows 1 and 3, so
        // row 0 is lit in columns 0 and 4 only. A body reaching row 0 would add pixels to the set
        // and fail.
        EXPECT_EQ(dots, (Pixels{{0, 0}, {4, 0}}));
        EXPECT_EQ(RowsUsed(g) & 0x80, 0) << "the body stays within rows 1..6";
    }
}
