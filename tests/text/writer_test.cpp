// The text writer inside the started editor: static text in a new frame, text scrolled in over new
// frames, characters that do not fit near the end of the capacity, characters without a glyph,
// texts that draw nothing, refusal during playback, and the conversion of the typed text.
#include "app/app_fixture.h"
#include "text/font.h"
#include "text/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using frames::Content;
using frames::Pattern;

namespace {

// A glyph as its lit rows per column (bit r = row r), placed with its column 0 at `at`.
struct Placed {
    int at;
    std::vector<int> columns;
};

const std::vector<int> A = {0x7E, 0x09, 0x09, 0x09, 0x7E};
const std::vector<int> B = {0x7F, 0x49, 0x49, 0x49, 0x36};
const std::vector<int> I = {0x41, 0x7F, 0x41};
const std::vector<int> PERIOD = {0x40};

// Lights the placed glyphs in colour pen over base, within columns 0..width-1.
Content Drawn(Content base, const std::vector<Placed>& glyphs, int width, unsigned char pen) {
    for (const auto& g : glyphs)
        for (int c = 0; c < static_cast<int>(g.columns.size()); ++c)
            for (int r = 0; r < 8; ++r) {
                const int x = g.at + c;
                if ((g.columns[c] >> r & 1) && x >= 0 && x < width)
                    Frame_Set_Pixel(base.px.data(), x, r, pen);
            }
    return base;
}

// base moved n columns to the left over the active width; the columns coming in are empty and the
// module slots beyond the active width keep their bits.
Content Shifted(const Content& base, int n, int width) {
    Content c = base;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            Frame_Set_Pixel(c.px.data(), x, y, x + n < width ? Frame_Get_Pixel(base.px.data(), x + n, y) : 0);
    return c;
}

class TextWriterTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        M = iMaxFrames;
    }
    static void SetText(const std::string& utf8) {
        ASSERT_EQ(SetCtrlVal(iPanelMain, MAIN_TEXT, utf8.c_str()), 0);
    }
    static void Press(int button, int event = EV_COMMIT) {
        EXPECT_EQ(Write_Text(iPanelMain, button, event, nullptr, 0, 0), 0);
    }
    int M = 0;
};

} // namespace

TEST_F(TextWriterTest, StaticTextFillsANewFrameAtTheCurrentPosition) {
    frames::Stamp_Store();
    GoTo(3);
    ucPenColor = 5;
    SetText("AB");
    const unsigned char palette = static_cast<unsigned char>(iPaletteNum);
    Press(MAIN_WRITE_TEXT);

    EXPECT_EQ(iFrame, 3);
    EXPECT_TRUE(frames::Same(frames::Store(3), Drawn(frames::Empty(palette), {{0, A}, {6, B}}, 16, 5)));
    EXPECT_TRUE(frames::Same(frames::Store(2), Pattern(2)));
    EXPECT_TRUE(frames::Same(frames::Store(4), Pattern(3)));
    EXPECT_TRUE(frames::Same(frames::Store(M - 1), Pattern(M - 2)));
    EXPECT_EQ(Value(MAIN_INSERT_COUNT), 1);
    EXPECT_TRUE(ShowsFrame(3));
}

TEST_F(TextWriterTest, StaticTextIsCutAtTheActiveWidth) {
    const struct {
        int moduleIndex; // ring index: modules minus one
        const char* text;
        std::vector<Placed> shown;
    } cases[] = {
        // The second H crosses the edge of one module and shows its first two columns; the third none.
        {0, "HHH", {{0, {0x7F, 0x08, 0x08, 0x08, 0x7F}}, {6, {0x7F, 0x08}}}},
        {1,
         "WWW",
         {{0, {0x7F, 0x20, 0x10, 0x20, 0x7F}},
          {6, {0x7F, 0x20, 0x10, 0x20, 0x7F}},
          {12, {0x7F, 0x20, 0x10, 0x20}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, c.moduleIndex));
        ucPenColor = 7;
        SetText(c.text);
        Press(MAIN_WRITE_TEXT);
        // Nothing reaches the module slots beyond the active width: the new frame stays empty there.
        EXPECT_TRUE(frames::Same(frames::Store(iFrame),
                                 Drawn(frames::Empty(ucPalette[iFrame]), c.shown, Active_Width(), 7)));
    }
}

TEST_F(TextWriterTest, ScrollingTextAddsOneFramePerColumnBehindTheCurrentFrame) {
    frames::Stamp_Store();
    Content start = Pattern(10);
    start.tr = 0x80 | END_MARKER; // every generated frame carries the end marker along
    start.pal = 9;
    frames::Put(10, start);
    GoTo(10);
    ucPenColor = 3;
    SetText("I");
    Press(MAIN_SCROLL_TEXT);

    const int W = Active_Width();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // In step k the glyph's columns 0..k stand at the right edge over the picture shifted k + 1 times.
        const std::vector<int> visible(I.begin(), I.begin() + std::min<int>(k + 1, 3));
        EXPECT_TRUE(frames::Same(frames::Store(11 + k),
                                 Drawn(Shifted(start, k + 1, W), {{W - 1 - k, visible}}, W, 3)));
    }
    // Frame 14 holds the whole I in columns W-4..W-2 with the last column empty.
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 14 * FRAME_BYTES, W - 1, 3), 0);
    EXPECT_TRUE(frames::Same(frames::Store(10), start));
    EXPECT_TRUE(frames::Same(frames::Store(15), Pattern(11)));
    EXPECT_TRUE(frames::Same(frames::Store(M - 1), Pattern(M - 5)));
    EXPECT_EQ(iFrame, 14);
    EXPECT_EQ(iCopyBufferLen, 1);
    EXPECT_TRUE(frames::Same(frames::Buffer(0), frames::Store(14)));
    EXPECT_EQ(Value(MAIN_INSERT_COUNT), 4);
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 1);
    EXPECT_TRUE(ShowsFrame(14));
}

TEST_F(TextWriterTest, EachScrollingCharacterStartsFromTheFramesOfTheOneBefore) {
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 0)); // 8 columns
    ucTransition[0] = END_MARKER;
    ucPenColor = 1;
    SetText("AB");
    Press(MAIN_SCROLL_TEXT);

    ASSERT_EQ(iFrame, 12);
    const Content none = frames::Empty(ucPalette[0]);
    Content a = Drawn(none, {{2, A}}, 8, 1);
    a.tr = END_MARKER;
    EXPECT_TRUE(frames::Same(frames::Store(6), a));
    // Six more columns later only A's last column is left, at column 0, beside the whole B.
    Content ab = Drawn(none, {{-4, A}, {2, B}}, 8, 1);
    ab.tr = END_MARKER;
    EXPECT_TRUE(frames::Same(frames::Store(12), ab));
    for (int f = 1; f <= 12; ++f)
        EXPECT_EQ(ucTransition[f], END_MARKER) << "frame " << f;
    EXPECT_TRUE(frames::Same(frames::Store(13), Content{})); // nothing generated beyond
}

TEST_F(TextWriterTest, ScrollingSkipsEachCharacterWhoseFramesWouldPassTheCapacity) {
    const struct {
        int fromEnd; // the scroll starts at frame M - fromEnd
        const char* text;
        int added;
    } cases[] = {
        {5, "A.", 2}, // A needs 6 frames, the full stop after it still gets its 2
        {2, ".", 0},  // F + w = M
        {3, ".", 2},  // F + w = M - 1: the new frames end on the last frame
        {7, "A", 6},
        {20, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 18}, // three a-umlauts fit, the fourth does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.fromEnd);
        frames::Stamp_Store();
        const int F = M - c.fromEnd;
        GoTo(F);
        ucPenColor = 2;
        SetText(c.text);
        Press(MAIN_SCROLL_TEXT);

        EXPECT_EQ(iFrame, F + c.added);
        EXPECT_TRUE(frames::Same(frames::Store(F), Pattern(F)));
        for (int f = F + 1 + c.added; f < M; ++f)
            ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f - c.added))) << "frame " << f;
        if (c.added > 0) {
            // The last generated frame ends with the last glyph's spacing column; each of these
            // glyphs lights row 6 in the column before it.
            EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + iFrame * FRAME_BYTES, Active_Width() - 2, 6), 2);
            EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + iFrame * FRAME_BYTES, Active_Width() - 1, 6), 0);
        }
        EXPECT_TRUE(frames::Same(frames::Store(STORE_FRAMES - 1), Pattern(STORE_FRAMES - 1)));
    }
}

TEST_F(TextWriterTest, TextsThatDrawNothingStillTakeTheSnapshot) {
    const struct {
        const char* text;
        unsigned char pen;
        int button;
    } cases[] = {
        {"", 7, MAIN_WRITE_TEXT},
        {"", 7, MAIN_SCROLL_TEXT},
        {"AB", 0, MAIN_WRITE_TEXT},
        {"AB", 0, MAIN_SCROLL_TEXT},
        {"\xC3\xA9\xE2\x80\xA6", 7, MAIN_SCROLL_TEXT}, // e-acute and an ellipsis: no glyphs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.button == MAIN_WRITE_TEXT ? "write" : "scroll");
        frames::Stamp_Store();
        GoTo(8);
        SetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, 5);
        iCopyBufferLen = 3;
        ucPenColor = c.pen;
        SetText(c.text);
        const unsigned char palette = static_cast<unsigned char>(iPaletteNum);
        Press(c.button);

        EXPECT_EQ(iUndoFrame, 8);
        for (int f = 0; f < M; ++f)
            ASSERT_TRUE(frames::Same(frames::Snapshot(f), Pattern(f))) << "snapshot of frame " << f;
        EXPECT_EQ(iFrame, 8);
        EXPECT_EQ(iCopyBufferLen, 3);
        if (c.button == MAIN_WRITE_TEXT) {
            EXPECT_TRUE(frames::Same(frames::Store(8), frames::Empty(palette)));
            EXPECT_TRUE(frames::Same(frames::Store(9), Pattern(8)));
            EXPECT_EQ(Value(MAIN_INSERT_COUNT), 1);
            EXPECT_TRUE(ShowsFrame(8)) << "the inserted frame is on the screen";
        } else {
            for (int f = 0; f < M; ++f)
                ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << "frame " << f;
            EXPECT_EQ(Value(MAIN_INSERT_COUNT), 5);
        }
    }
}

TEST_F(TextWriterTest, CharactersWithoutAGlyphAreSkipped) {
    ucPenColor = 4;
    // e-acute first, a CJK character and a control in the middle: the text reads as AB.
    SetText("\xC3\xA9"
            "A\xE6\xBC\xA2\x01"
            "B");
    Press(MAIN_WRITE_TEXT);
    EXPECT_TRUE(frames::Same(frames::Store(0), Drawn(frames::Empty(ucPalette[0]), {{0, A}, {6, B}}, 16, 4)));

    // Neither the glyph before is repeated nor a frame added for them.
    SetText("\xC3\xA9I\xC2\x81");
    Press(MAIN_SCROLL_TEXT);
    EXPECT_EQ(iFrame, 4);
    EXPECT_TRUE(frames::Same(frames::Store(5), Content{}));
}

TEST_F(TextWriterTest, AFullControlOfWideCharactersIsWrittenWhole) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "\xC3\xA4"; // two bytes each as the control hands them over
    SetText(text);
    ucPenColor = 6;
    Press(MAIN_SCROLL_TEXT);
    EXPECT_EQ(iFrame, 600);
    // The last frame shows the last two a-umlauts whole and the right end of the one before.
    const std::vector<int> auml = {0x20, 0x55, 0x54, 0x55, 0x78};
    EXPECT_TRUE(frames::Same(frames::Store(600),
                             Drawn(frames::Empty(ucPalette[0]), {{-2, auml}, {4, auml}, {10, auml}}, 16, 6)));
}

TEST_F(TextWriterTest, RefusedDuringPlaybackAndOnOtherEvents) {
    frames::Stamp_Store();
    GoTo(2);
    ucPenColor = 7;
    SetText("AB");
    const frames::State before = frames::Take();
    const struct {
        unsigned char play;
        int control;
        int event;
    } cases[] = {
        {1, MAIN_WRITE_TEXT, EV_COMMIT},     {1, MAIN_SCROLL_TEXT, EV_COMMIT},
        {0, MAIN_WRITE_TEXT, EV_LEFT_CLICK}, {0, MAIN_SCROLL_TEXT, EV_VALUE_CHANGED},
        {0, MAIN_TEXT, EV_COMMIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ucPlayFlag = c.play;
        Press(c.control, c.event);
        EXPECT_TRUE(frames::Unchanged(before));
    }
}

TEST(TextWriterCore, TypedTextBecomesOneWindows1252CodePerCharacter) {
    const struct {
        const char* utf8;
        std::vector<int> codes;
    } cases[] = {
        {"Hi 1!", {'H', 'i', ' ', '1', '!'}},
        {"\xE2\x82\xAC", {0x80}}, // euro sign
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC", {196, 214, 220, 223, 228, 246, 252}},
        {"\xC2\xA7\xC2\xB0\xC2\xB2\xC2\xB3\xC2\xB5", {167, 176, 178, 179, 181}},
        {"\xC3\xA9\xE2\x80\xA6\xC5\xBE", {0xE9, 0x85, 0x9E}}, // in the code page, without a glyph
        {"\xE6\xBC\xA2"
         "a",
         {TEXT_NO_CHAR, 'a'}},                // outside the code page
        {"\xF0\x9F\x98\x80", {TEXT_NO_CHAR}}, // one character outside the BMP
        {"\xC2\x85", {TEXT_NO_CHAR}},         // C1 control: its byte means an ellipsis
        {"\x80"
         "a\xC3",
         {TEXT_NO_CHAR, 'a', TEXT_NO_CHAR}}, // stray and cut-off sequences
        {"\xC3(", {TEXT_NO_CHAR, '('}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        unsigned char out[TEXT_BYTES];
        const std::size_t n = Utf8_To_Cp1252(c.utf8, out, sizeof out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.codes);
        EXPECT_EQ(out[n], 0);
    }
}

TEST(TextWriterCore, FindsTheFirstByteThatIsNoUtf8) {
    const struct {
        std::string text;
        std::size_t at; // 1-based; 0: valid
    } cases[] = {
        {"", 0},
        {"Hi 1!", 0},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 0}, // two, three and four bytes
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 0},           // the last code points of the BMP and of Unicode
        {"ab\xff" "cd", 3},
        {"\x80" "a", 1},                    // a stray continuation byte
        {"ab\xC3", 3},                      // cut short at the end
        {"\xC3(", 1},                       // cut short by another character
        {"x\xE2\x82" "y", 2},
        {"\xC0\xAF", 1}, {"\xC1\xBF", 1}, // overlong two-byte forms
        {"\xE0\x80\xAF", 1},              // overlong three-byte form
        {"\xF0\x80\x80\xAF", 1},          // overlong four-byte form
        {"ok\xED\xA0\x80", 3},             // a surrogate
        {"\xF4\x90\x80\x80", 1},          // above U+10FFFF
        {"\xF5\x80\x80\x80", 1},
        {"\xC3\xA4\xFE", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8_Invalid_At(c.text), c.at);
    }
}

TEST(TextWriterCore, ConversionKeepsToTheBuffer) {
    unsigned char out[TEXT_BYTES + 8];
    std::memset(out, 0xEE, sizeof out);
    const std::string longText(300, 'A');
    EXPECT_EQ(Utf8_To_Cp1252(longText.c_str(), out, TEXT_BYTES), TEXT_BYTES - 1);
    EXPECT_EQ(out[TEXT_BYTES - 1], 0);
    EXPECT_EQ(out[TEXT_BYTES], 0xEE);

    // A two-byte character counts once against the capacity.
    EXPECT_EQ(Utf8_To_Cp1252("\xC3\xA4\xC3\xA4\xC3\xA4", out, 3), 2u);
    EXPECT_EQ(out[0], 228);
    EXPECT_EQ(out[1], 228);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(Utf8_To_Cp1252("A", out, 1), 0u);
    EXPECT_EQ(out[0], 0);
}

TEST(TextWriterCore, GlyphLightsOnlyItsPixelsAndDropsThoseBeyondTheWidth) {
    // A at column 13 of 16: columns 0..2 of the A show, the rest of the frame keeps its colours,
    // the unlit pixels inside the glyph and the module slots beyond the width included.
    const Content base = Pattern(77);
    Content frame = base;
    EXPECT_EQ(Frame_Draw_Glyph(frame.px.data(), Font_A, 13, 16, 6), 6);
    EXPECT_TRUE(frames::Same(frame, Drawn(base, {{13, {0x7E, 0x09, 0x09}}}, 16, 6)));

    Content none = base;
    EXPECT_EQ(Frame_Draw_Glyph(none.px.data(), Font_percnt, 16, 16, 6), 8);
    EXPECT_TRUE(frames::Same(none, base));
}
