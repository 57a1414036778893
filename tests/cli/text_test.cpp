// qobrista-cli text: written and scrolled text, compared with the editor's font drawn in the test
// process.
#include "cli/cli_fixture.h"

#include "text/font.h"
#include "text/text_writer.h"

#include <QFile>

#include <cstring>

namespace {

// Expected frames are drawn here with the font code linked into the test, while actual ones are
// read from ucWorkspace after Load_Project has filled it from what the command wrote. Comparing
// whole frames also catches stray pixels around the text.
struct CliText : CliTest {
    // One frame with the glyphs of text (single-byte codes) drawn from column on in pen colour.
    static std::vector<unsigned char> Written(const char* text, int column, int width, unsigned char pen) {
        std::vector<unsigned char> frame(FRAME_BYTES, 0);
        // Each call returns the columns its glyph took, which moves column on to the next glyph.
        // The cast keeps codes above 127 from turning negative where char is signed.
        for (const char* c = text; *c; ++c)
            column += Frame_Draw_Glyph(frame.data(), Char_Glyph(static_cast<unsigned char>(*c)), column,
                                       width, pen);
        return frame;
    }
    // Returns a copy, so the result stays valid when a later load overwrites the workspace.
    static std::vector<unsigned char> Frame(int f) {
        return std::vector<unsigned char>(ucWorkspace + f * FRAME_BYTES, ucWorkspace + (f + 1) * FRAME_BYTES);
    }
};

TEST_F(CliText, WritesTheTextIntoFrameZero) {
    const struct {
        int type;
        int modules;
        int pen;
    } cases[] = {{0, 1, 1}, {1, 3, 6}, {1, 8, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.type << ", modules " << c.modules << ", pen " << c.pen);
        const std::string path = Path("t" + std::to_string(c.modules) + ".qob");
        const Cli_Run run = Run_Cli({"text", "Hi 42!", "--type", QString::number(c.type), "--modules",
                                     QString::number(c.modules), "--pen", QString::number(c.pen), "-o",
                                     QString::fromStdString(path)});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        ASSERT_TRUE(Load_Project(path));
        EXPECT_EQ(iHardwareTyp, c.type);
        // iModuleCount holds the count less one: --modules 3 loads as 2.
        EXPECT_EQ(iModuleCount, c.modules - 1);
        EXPECT_EQ(Frame(0), Written("Hi 42!", 0, 8 * c.modules, static_cast<unsigned char>(c.pen)));
        // The end marker belongs on the blank frame after the text, not on the text's own frame.
        // The mask drops the other bits of the byte before comparing.
        EXPECT_EQ(ucTransition[1] & HOLD_MASK, END_MARKER);
        EXPECT_EQ(Frame(1), std::vector<unsigned char>(FRAME_BYTES, 0));
    }
}

TEST_F(CliText, ScrollsTheTextInFromTheRight) {
    const Cli_Run run =
        Run_Cli({"text", "AB", "--scroll", "--modules", "4", "--pen", "3", "-o", QPath("s.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(Load_Project(Path("s.qob")));
    // Frame f starts the text at column 32 - f, so it takes one step per column of text. With
    // widths of 5 and 6, say, frame 11 would start it at column 21.
    const int steps = Glyph_Width(Font_A) + Glyph_Width(Font_B);
    EXPECT_EQ(Frame(0), std::vector<unsigned char>(FRAME_BYTES, 0));
    // One frame per column; the last shows the whole text against the right edge.
    EXPECT_EQ(Frame(steps), Written("AB", 32 - steps, 32, 3));
    // From column 31 only the first column of A fits and B would begin past the edge, so drawing A
    // alone is enough.
    EXPECT_EQ(Frame(1), Written("A", 31, 32, 3));
    // These would match if the text arrived a step early and then stood still.
    EXPECT_NE(Frame(steps - 1), Frame(steps));
    for (int f = 0; f <= steps; ++f)
        EXPECT_NE(ucTransition[f] & HOLD_MASK, END_MARKER) << f;
    EXPECT_EQ(ucTransition[steps + 1] & HOLD_MASK, END_MARKER);
}

TEST_F(CliText, UnicodeTextAndStandardOutput) {
    const Cli_Run run = Run_Cli({"text", QString::fromUtf8("Ä€"), "-o", "-"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Standard output must carry the project's bytes alone; a stray message there would change the
    // length.
    ASSERT_EQ(run.out.size(), Project_File_Length(1, 0));
    QFile file(QPath("u.qob"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(run.out);
    // Closing flushes the buffered bytes, which must be on disk before Load_Project reads the file
    // by its path.
    file.close();
    ASSERT_TRUE(Load_Project(Path("u.qob")));
    std::vector<unsigned char> expected(FRAME_BYTES, 0);
    // The first glyph starts at column 0, so the width returned is also the start column of the
    // second.
    const int column = Frame_Draw_Glyph(expected.data(), Font_Auml, 0, 8, 1);
    Frame_Draw_Glyph(expected.data(), Font_euro, column, 8, 1);
    EXPECT_EQ(Frame(0), expected);
}

TEST_F(CliText, TextTheFieldCannotHoldFails) {
    const Cli_Run run = Run_Cli({"text", QString(300, 'x'), "-o", QPath("x.qob")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("longer")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QPath("x.qob")));
}

} // namespace
