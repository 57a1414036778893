// qobrista-cli transform: the steps in the order given, over the frames in use or the ones named,
// on the whole chain or a region, checked against the editor's own transforms in the test process.
#include "cli/cli_fixture.h"

#include "document/shift.h"
#include "document/transform.h"

#include <QFile>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Each test that checks a result draws frames in ucWorkspace, saves them, runs the command on that
// file and loads the output into the same workspace. Loading overwrites the source frames, so any
// copy meant for computing the expected result has to be taken with Frames before the load.
struct CliTransform : CliTest {
    // An asymmetric glyph across the first module boundary, and bits in the slots beyond the chain.
    static void Glyph(int f, int width) {
        unsigned char* frame = ucWorkspace + f * FRAME_BYTES;
        // The fill covers the whole frame and the loops then clear only the chain's columns, so on
        // a short chain the slots beyond it keep a non-zero pattern.
        std::memset(frame, 0x5A, FRAME_BYTES);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < width; ++x)
                Frame_Set_Pixel(frame, x, y, 0);
        // No mirror or quarter turn maps these cells onto themselves, and their colours differ, so
        // a misplaced pixel can be recognised by its value. At width 8 the cell at x = 8 falls
        // beyond the chain.
        const int cells[][3] = {{6, 0, 1}, {7, 0, 2}, {8, 0, 3}, {6, 1, 4}, {6, 2, 5}, {width - 1, 7, 7}};
        for (const auto& c : cells)
            Frame_Set_Pixel(frame, c[0], c[1], static_cast<unsigned char>(c[2]));
    }
    // The copy is contiguous: frame first + i starts at i * FRAME_BYTES in it, which lets the
    // tests transform single frames in place.
    static std::vector<unsigned char> Frames(int first, int count) {
        return {ucWorkspace + first * FRAME_BYTES, ucWorkspace + (first + count) * FRAME_BYTES};
    }
    // The colours of the chain's LEDs in frames of an array (what a file keeps of them).
    static std::vector<int> Chain(const unsigned char* frames, int count, int width) {
        // Colours are stored by frame, then row, then column, so (x, y) of frame f is at (f * 8 +
        // y) * width + x. At width 8, (0, 6) of frame 1 is entry 112.
        std::vector<int> colours;
        for (int f = 0; f < count; ++f)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < width; ++x)
                    colours.push_back(Frame_Get_Pixel(frames + f * FRAME_BYTES, x, y));
        return colours;
    }
};

TEST_F(CliTransform, StepsRunInTheOrderGivenOverTheFramesInUse) {
    Set_Type(0);
    Set_Modules(1);
    for (int f = 0; f < 4; ++f)
        Glyph(f, 8);
    ucTransition[2] = END_MARKER; // frames 0..2 are in use; frame 3 lies after the end marker
    Save_Project(Path("a.qob"));

    const Cli_Run one =
        Run_Cli({"transform", QPath("a.qob"), "--rotate", "90", "--flip", "h", "-o", QPath("b.qob")});
    ASSERT_EQ(one.code, 0) << one.err.toStdString();
    // The reversed order is also written as --option=value, so both spellings are exercised.
    const Cli_Run two =
        Run_Cli({"transform", QPath("a.qob"), "--flip=h", "--rotate=90", "-o", QPath("c.qob")});
    ASSERT_EQ(two.code, 0) << two.err.toStdString();

    // The same steps in the test process, in each order.
    std::vector<unsigned char> rotatedFlipped = Frames(0, 4), flippedRotated = Frames(0, 4);
    // Only the three frames in use are transformed. Frame 3 stays as drawn in both copies, so
    // comparing four frames below also shows that the command left it alone.
    for (int f = 0; f < 3; ++f) {
        Transform_Frame(rotatedFlipped.data() + f * FRAME_BYTES, 8, nullptr, {.kind = TRANSFORM_ROTATE_CW});
        Transform_Frame(rotatedFlipped.data() + f * FRAME_BYTES, 8, nullptr, {.kind = TRANSFORM_FLIP_H});
        Transform_Frame(flippedRotated.data() + f * FRAME_BYTES, 8, nullptr, {.kind = TRANSFORM_FLIP_H});
        Transform_Frame(flippedRotated.data() + f * FRAME_BYTES, 8, nullptr, {.kind = TRANSFORM_ROTATE_CW});
    }
    ASSERT_NE(Chain(rotatedFlipped.data(), 4, 8), Chain(flippedRotated.data(), 4, 8))
        << "the fixture must tell the orders apart";
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    EXPECT_EQ(Chain(ucWorkspace, 4, 8), Chain(rotatedFlipped.data(), 4, 8));
    // A quarter turn then a mirror: (6, 0) went to (7, 6), then to (0, 6).
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 0, 6), 1);
    // The turn takes (7, 0) to (7, 7), and the mirror then takes it to (0, 7).
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 0, 7), 2);
    ASSERT_TRUE(Load_Project(Path("c.qob")));
    // With the mirror first, (6, 0) goes to (1, 0) and the turn takes it to (7, 1), not to (0, 6)
    // as above.
    EXPECT_EQ(Chain(ucWorkspace, 4, 8), Chain(flippedRotated.data(), 4, 8));
}

TEST_F(CliTransform, ShiftWithoutRegionIsTheShiftButtonRepeated) {
    Set_Type(1);
    Set_Modules(3);
    Glyph(0, 24);
    Glyph(1, 24);
    Save_Project(Path("a.qob"));
    // A direction without a count moves one LED, and 1-1 selects frame 1 alone.
    const Cli_Run run = Run_Cli({"transform", QPath("a.qob"), "--shift", "right:3", "--shift", "up",
                                 "--frames", "1-1", "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    // Frame 0 is never shifted in this copy, so the comparison also proves that --frames kept the
    // command off it.
    std::vector<unsigned char> expected = Frames(0, 2);
    // The 2 stands for three modules, in the same count-less-one form as iModuleCount.
    for (int i = 0; i < 3; ++i)
        Frame_Shift(expected.data() + FRAME_BYTES, 2, DIR_RIGHT);
    Frame_Shift(expected.data() + FRAME_BYTES, 2, DIR_UP);
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    // The file keeps the three modules only; compare those slots.
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + f * FRAME_BYTES, x, y),
                          Frame_Get_Pixel(expected.data() + f * FRAME_BYTES, x, y))
                    << "frame " << f << " (" << x << ", " << y << ")";
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + FRAME_BYTES, 9, 6), 0) << "the glyph's low pixel went up";
    // Colour 5 was drawn at (6, 2); three to the right and one up puts it at (9, 1).
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + FRAME_BYTES, 9, 1), 5);
}

TEST_F(CliTransform, RegionAtTheChainsEdgeOnEightModules) {
    Set_Type(1);
    Set_Modules(8);
    Glyph(4, 64);
    Frame_Set_Pixel(ucWorkspace + 4 * FRAME_BYTES, 60, 7, 2);
    Save_Project(Path("a.qob"));
    // The region is x, y, width, height: columns 56 to 63 and rows 4 to 7, touching the right and
    // bottom edges. The values below also pin the order of steps, since replacing before inverting
    // would leave 0 at (63, 4) and 4 at (56, 7).
    const Cli_Run run = Run_Cli({"transform", QPath("a.qob"), "--region", "56,4,8,4", "--frames", "4",
                                 "--invert", "--replace", "0:3", "--flip", "v", "-q", "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // With -q a successful run must print nothing to standard error.
    EXPECT_TRUE(run.err.isEmpty());
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    const unsigned char* f = ucWorkspace + 4 * FRAME_BYTES;
    // Inverted: 7 -> 0 (then replaced by 3), 2 -> 5, 0 -> 7; then rows 4..7 of the region flipped.
    EXPECT_EQ(Frame_Get_Pixel(f, 63, 4), 3);
    EXPECT_EQ(Frame_Get_Pixel(f, 60, 4), 5);
    // (56, 4) was blank and inverts to 7; the flip takes row y to 11 - y, so it lands in row 7.
    EXPECT_EQ(Frame_Get_Pixel(f, 56, 7), 7);
    // This pixel was blank, so it would read 7 if the inversion spilled one column over.
    EXPECT_EQ(Frame_Get_Pixel(f, 55, 7), 0) << "left of the region";
    EXPECT_EQ(Frame_Get_Pixel(f, 6, 0), 1) << "outside the region";
    EXPECT_EQ(Frame_Get_Pixel(f, 63, 3), 0) << "above the region";
}

TEST_F(CliTransform, RotateEachModuleOnThreeModules) {
    Set_Type(0);
    Set_Modules(3);
    Glyph(0, 24);
    // A marker on frame 0 leaves that frame as the only one in use.
    ucTransition[0] = END_MARKER;
    Save_Project(Path("a.qob"));
    // The 24 x 8 chain is not square; the turn is possible because each 8 x 8 module is turned
    // within itself.
    const Cli_Run run =
        Run_Cli({"transform", QPath("a.qob"), "--rotate", "270", "--each-module", "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    // Counter-clockwise: (x, y) of a module goes to (y, 7 - x).
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 0, 1), 1);  // (6, 0)
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 0, 0), 2);  // (7, 0)
    // Within the module (0, 0) goes to (0, 7), and the module's offset of 8 columns makes that (8,
    // 7).
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 8, 7), 3);  // module 1's (0, 0)
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 1, 1), 4);  // (6, 1)
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 23, 0), 7); // module 2's (7, 7)
}

TEST_F(CliTransform, RefusesWhatLiesOutsideTheAnimationAndWritesNothing) {
    Set_Type(0);
    Set_Modules(2);
    Glyph(0, 16);
    Save_Project(Path("a.qob"));
    const QString file = QPath("a.qob"), out = QPath("b.qob");
    // Several cases miss by one: 10 + 7 is 17 of 16 columns, 4 + 5 is 9 of 8 rows, and frames
    // count from 0, so 2621 is just past the last. The 8 x 8 region given with --each-module is
    // square and is refused for the combination alone.
    const struct {
        QStringList args;
        const char* line;
    } cases[] = {
        {{"--region", "10,0,7,8", "--flip", "h"},
         "qobrista-cli: transform: --region: the region 10,0,7,8 is not within the chain of 16 x 8 LEDs"},
        {{"--region", "0,4,2,5", "--invert"},
         "qobrista-cli: transform: --region: the region 0,4,2,5 is not within the chain of 16 x 8 LEDs"},
        {{"--frames", "2600-2621", "--invert"},
         "qobrista-cli: transform: --frames: frames 2600-2621 are not all within this file's 2621 frames"},
        {{"--frames", "5-4", "--invert"},
         "qobrista-cli: transform: --frames: must be FIRST-LAST with FIRST <= LAST, or one frame N, not "
         "'5-4'"},
        {{"--rotate", "90"},
         "qobrista-cli: transform: --rotate: a quarter turn needs a square region, not 16 x 8"},
        {{"--rotate", "270", "--region", "0,0,4,3"},
         "qobrista-cli: transform: --rotate: a quarter turn needs a square region, not 4 x 3"},
        {{"--rotate", "90", "--each-module", "--region", "0,0,8,8"},
         "qobrista-cli: transform: --rotate: each module is turned whole: a rotation of each module takes no "
         "region"},
        {{"--flip", "x"}, "qobrista-cli: transform: --flip: must be h or v, not 'x'"},
        {{"--replace", "1:8"},
         "qobrista-cli: transform: --replace: must be A:B, two colours from 0 to 7, not '1:8'"},
        {{"--shift", "sideways"},
         "qobrista-cli: transform: --shift: must be left, right, up or down, with :N (0 to 64) for more than "
         "one "
         "LED, not 'sideways'"},
        {{"--each-module"}, "qobrista-cli: transform: --each-module: goes with --rotate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The shared arguments are the same in each run, so a refusal comes from what the case
        // adds.
        const Cli_Run run = Run_Cli(QStringList{"transform", file, "-o", out} + c.args);
        EXPECT_EQ(run.code, 2);
        // The match is exact, newline included, so nothing else may appear on standard error.
        EXPECT_EQ(run.err.toStdString(), std::string(c.line) + "\n");
        // The cases share one output path, so a file left behind by one would fail the later ones
        // too.
        EXPECT_FALSE(QFile::exists(out));
    }
    // The square region of a chain of two takes a quarter turn.
    const Cli_Run square = Run_Cli({"transform", file, "--rotate", "90", "--region", "8,0,8,8", "-o", out});
    // Columns 8 to 15 are the second module. The input and output paths are those of the refused
    // runs, so success here shows that --rotate 90 was refused above for its shape.
    EXPECT_EQ(square.code, 0) << square.err.toStdString();
}

} // namespace
