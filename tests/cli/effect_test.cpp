// qobrista-cli effect and text --font: the same frames as the editor's own code makes in the test
// process, and the command line's refusals.
#include "cli/cli_fixture.h"

#include "exchange/effects.h"
#include "text/bitmap_font.h"
#include "text/text_writer.h"

#include <QFile>

#include <fstream>

namespace {

// Runs the effect and text commands on files and checks the frames they write, for effects against
// the result of calling the editor's functions directly. Make_Picture fills the test process's
// store, saves it and leaves it in place, so the expected frames can be computed from the same
// picture. Loading the command's output overwrites that picture, which is why the computation has
// to come before Load_Project. The remaining tests check refused options and text drawn with a
// font file written on the spot.
struct CliEffect : CliTest {
    // Frame 2 gets one pixel in the first module and one in the last column of the chain, which is
    // column 23 for three modules, so an effect that stops short of the chain's end is noticed.
    // The end marker on frame 3 directly follows the picture, and the new frames have to push it
    // back. A failed ASSERT leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Make_Picture(const std::string& path, int modules) {
        Set_Type(1);
        Set_Modules(modules);
        // A clean store: the file keeps only the modules in use, and so does what is read back.
        std::fill(std::begin(ucWorkspace), std::end(ucWorkspace), 0);
        std::fill(std::begin(ucTransition), std::end(ucTransition), 0);
        std::fill(std::begin(ucPalette), std::end(ucPalette), 0);
        iFrame = 2;
        Frame_Set_Pixel(ucWorkspace + 2 * FRAME_BYTES, 5, 1, 3);
        Frame_Set_Pixel(ucWorkspace + 2 * FRAME_BYTES, 8 * modules - 1, 6, 6);
        ucPalette[2] = 17;
        ucTransition[3] = END_MARKER;
        ASSERT_NO_FATAL_FAILURE(Save_Project(path));
    }
};

TEST_F(CliEffect, MakesTheFramesTheEditorsEffectMakes) {
    const struct {
        const char* kind;
        const char* direction;
        int modules;
    } cases[] = {{"scroll-out", "left", 1}, {"scroll-in", "up", 3}, {"wipe-off", "right", 8},
                 {"dissolve-in", "left", 3}, {"blink", "left", 1}, {"cycle", "left", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.direction + " on " + std::to_string(c.modules));
        const std::string in = Path(std::string("in-") + c.kind + ".qob");
        const std::string out = Path(std::string("out-") + c.kind + ".qob");
        ASSERT_NO_FATAL_FAILURE(Make_Picture(in, c.modules));
        // The seed is fixed so that the tool and the direct call below make the same random
        // choices. Hold 9 and fade out are not part of the direct request; they are checked
        // separately on the transition bytes.
        const Cli_Run run = Run_Cli({"effect", QString::fromStdString(in), "--kind", c.kind, "--direction", c.direction,
                                     "--frame", "2", "--count", "5", "--hold", "9", "--fade", "out", "--seed", "77",
                                     "-o", QString::fromStdString(out)});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

        // What the editor's code makes of the same request.
        Effect_Request r;
        r.kind = static_cast<Effect_Kind>(Effect_Kind_From_Name(c.kind));
        r.direction = static_cast<Effect_Direction>(Effect_Direction_From_Name(c.direction));
        r.count = 5;
        r.seed = 77;
        // Frame 2 in the store is still the source picture here, because the command worked on the
        // file in its own process. After Load_Project the store holds the result instead.
        const std::vector<Effect_Frame> expected = Effect_Frames(ucWorkspace + 2 * FRAME_BYTES, 8 * c.modules, r);
        ASSERT_TRUE(Load_Project(out));
        // The number of frames is taken from what the function returned, not assumed to equal the
        // count of 5.
        const int n = static_cast<int>(expected.size());
        for (int k = 0; k < n; ++k) {
            EXPECT_TRUE(std::equal(expected[static_cast<std::size_t>(k)].begin(), expected[static_cast<std::size_t>(k)].end(),
                                   ucWorkspace + (3 + k) * FRAME_BYTES))
                << "frame " << 3 + k;
            // Hold and fade share one byte: hold 9 with fade number 2 in the bits above gives 9 +
            // 128 = 137.
            EXPECT_EQ(ucTransition[3 + k], 9 | (2 << FADE_SHIFT));
            // The new frames take over the palette number of frame 2, the one the effect starts
            // from.
            EXPECT_EQ(ucPalette[3 + k], 17);
        }
        // Five new frames would fill frames 3 to 7 and put the marker on frame 8. Masking with
        // HOLD_MASK leaves the fade bits of that frame out of the comparison.
        EXPECT_EQ(ucTransition[3 + n] & HOLD_MASK, END_MARKER); // the end marker moved behind them
    }
}

TEST_F(CliEffect, RefusesWhatItCannotDo) {
    const std::string in = Path("in.qob");
    ASSERT_NO_FATAL_FAILURE(Make_Picture(in, 2));
    const QString file = QString::fromStdString(in);
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"effect", file, "--kind", "explode", "-o", "-"}, 2, "--kind: must be"},
        {{"effect", file, "--kind", "wipe-on", "--direction", "sideways", "-o", "-"}, 2, "--direction: must be"},
        {{"effect", file, "--kind", "blink", "--count", "0", "-o", "-"}, 2, "--count"},
        {{"effect", file, "--kind", "blink", "--hold", "63", "-o", "-"}, 2, "--hold"},
        {{"effect", file, "--kind", "blink", "--fade", "sometimes", "-o", "-"}, 2, "--fade: must be"},
        {{"effect", file, "--kind", "dissolve-in", "--seed", "-4", "-o", "-"}, 2, "--seed: must be"},
        {{"effect", file, "--kind", "blink", "--frame", "6000", "-o", "-"}, 2, "--frame"},
        {{"effect", file, "--kind", "blink", "--frame", "5040", "-o", "-"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Cli_Run run = Run_Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_NE(run.err.toStdString().find(c.says), std::string::npos) << run.err.toStdString();
    }
}

TEST_F(CliEffect, TextInAFontFileMatchesTheWriterAndATallFontIsRefused) {
    const std::string font = Path("bar.bdf");
    // The only glyph is encoding 8364, the euro sign U+20AC, two columns wide and three rows high.
    // Its rows 40, C0 and 40 start with the bits 01, 11 and 01, so the right column is full and
    // the left one has only its middle row. DWIDTH 3 puts the next glyph three columns further on.
    std::ofstream(font) << "STARTFONT 2.1\nFONT -test-bar-medium-r-normal--3-30-75-75-c-20-iso10646-1\n"
                           "SIZE 3 75 75\nFONTBOUNDINGBOX 2 3 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 3\n"
                           "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR euro\nENCODING 8364\nSWIDTH 500 0\n"
                           "DWIDTH 3 0\nBBX 2 3 0 0\nBITMAP\n40\nC0\n40\nENDCHAR\nENDFONT\n";
    const std::string out = Path("t.qob");
    const Cli_Run run =
        Run_Cli({"text", QString::fromUtf8("\u20ac\u20ac\u00e9"), "--font", QString::fromStdString(font), "-o", QString::fromStdString(out)});
    // A character without a glyph does not fail the command. It is named on standard error and the
    // rest of the text is still written.
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_NE(run.err.toStdString().find("\u00e9 has no glyph and was left out"), std::string::npos) << run.err.toStdString();
    ASSERT_TRUE(Load_Project(out));
    // Two euros of the 3-row font, rows 2..4 of the module: column 1 full, column 0 its middle.
    for (int e = 0; e < 2; ++e)
        for (int y = 0; y < 8; ++y) {
            // Three rows centred in eight start at row (8 - 3) / 2 = 2, so the glyph's middle row
            // is row 3. The second euro starts at column 3.
            EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 3 * e, y) != 0, y == 3) << e << " " << y;
            EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 3 * e + 1, y) != 0, y >= 2 && y <= 4) << e << " " << y;
        }

    const std::string tall = Path("tall.bdf");
    // Ascent 11 and descent 2 make 13 rows, while the single glyph is only one pixel. The refusal
    // therefore has to come from the font's height and not from the size of the glyphs used.
    std::ofstream(tall) << "STARTFONT 2.1\nFONT x\nSIZE 13 75 75\nFONTBOUNDINGBOX 1 13 0 0\nSTARTPROPERTIES 2\n"
                           "FONT_ASCENT 11\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR x\nENCODING 120\n"
                           "SWIDTH 500 0\nDWIDTH 2 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n";
    const Cli_Run refused = Run_Cli({"text", "x", "--font", QString::fromStdString(tall), "-o", QString::fromStdString(out)});
    // The command line is well formed and the font file is what does not fit, hence status 1 and
    // not 2.
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.toStdString().find("the font is 13 rows tall; at most 8 fit"), std::string::npos)
        << refused.err.toStdString();
}

} // namespace
