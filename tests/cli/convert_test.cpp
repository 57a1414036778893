// qobrista-cli convert: type 1 to 0 and back, read again with the editor's Load.
#include "cli/cli_fixture.h"

#include <QFile>

namespace {

// Builds an animation in the test process, has the convert command rewrite its file for the other
// hardware type, and checks the result by loading it back or by comparing bytes. Type 1 holds 5041
// frames and type 0 the first 2621 of them, so the frames around 2620 and 2621 decide what
// survives. Saving and loading use the same store, so values set up for the input stay there until
// Load_Project replaces them.
struct CliConvert : CliTest {};

TEST_F(CliConvert, TypeOneToZeroKeepsTheFirstFramesAndWarnsAboutLostPixels) {
    Set_Type(1);
    Set_Modules(4);
    // Frames 10 and 2620 lie within the 2621 that type 0 keeps, while 2621 and 5040 lie beyond,
    // which is where the warning's count of 2 comes from. Column 31 is the last of the fourth
    // module (8 * 4 - 1), so its survival shows that the whole chain was carried over.
    Frame_Set_Pixel(ucWorkspace + 10 * FRAME_BYTES, 31, 5, 6);
    Frame_Set_Pixel(ucWorkspace + 2620 * FRAME_BYTES, 0, 0, 1);
    Frame_Set_Pixel(ucWorkspace + 2621 * FRAME_BYTES, 2, 2, 2);
    Frame_Set_Pixel(ucWorkspace + 5040 * FRAME_BYTES, 3, 3, 3);
    ucTransition[10] = 17 | (1 << FADE_SHIFT);
    ucPalette[10] = 5;
    Save_Project(Path("a.qob"));

    const Cli_Run run = Run_Cli({"convert", QPath("a.qob"), "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("warning: 2 frame(s) from frame 2621")) << run.err.toStdString();
    // The second argument is the chain length less one, as in iModuleCount: four modules are
    // passed as 3. The first is 1 for the type 0 layout and 2 for type 1.
    EXPECT_EQ(QFileInfo(QPath("b.qob")).size(), Project_File_Length(1, 3));

    Set_Type(1); // loading must be what sets type 0
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    EXPECT_EQ(iHardwareTyp, 0);
    EXPECT_EQ(iModuleCount, 3);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 10 * FRAME_BYTES, 31, 5), 6);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 2620 * FRAME_BYTES, 0, 0), 1);
    EXPECT_EQ(ucTransition[10], 17 | (1 << FADE_SHIFT));
}

TEST_F(CliConvert, NoWarningWhenNothingIsLost) {
    Set_Type(1);
    // Frame 2620 is the last one type 0 can hold, so this picture is kept and gives no reason to
    // warn.
    Frame_Set_Pixel(ucWorkspace + 2620 * FRAME_BYTES, 7, 7, 7);
    ucPalette[2621] = 4; // a palette number alone is no lost picture
    Save_Project(Path("a.qob"));
    const Cli_Run run = Run_Cli({"convert", QPath("a.qob"), "-o", QPath("b.qob")});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(CliConvert, TypeZeroToOneAddsEmptyFramesWithPaletteZero) {
    Set_Modules(2);
    Frame_Set_Pixel(ucWorkspace + 2620 * FRAME_BYTES, 15, 7, 1);
    // The marker sits on type 0's last frame, so a conversion that moved or dropped it while
    // appending frames would show.
    ucTransition[2620] = END_MARKER;
    Save_Project(Path("a.qob"));

    const Cli_Run run = Run_Cli({"convert", QPath("a.qob"), "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(QPath("b.qob")).size(), Project_File_Length(2, 1));

    ASSERT_TRUE(Load_Project(Path("b.qob")));
    EXPECT_EQ(iHardwareTyp, 1);
    EXPECT_EQ(iModuleCount, 1);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 2620 * FRAME_BYTES, 15, 7), 1);
    EXPECT_EQ(ucTransition[2620], END_MARKER);
    // Frames 2621 to 5040 are the ones type 0 does not have. The 16 columns are those of the two
    // modules in the file.
    for (int f = 2621; f < FRAMES_TYPE_1; ++f) {
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 8; ++y)
                ASSERT_EQ(Frame_Get_Pixel(ucWorkspace + f * FRAME_BYTES, x, y), 0) << f;
        ASSERT_EQ(ucTransition[f], 0) << f;
    }
    for (int f = 0; f < FRAMES_TYPE_1; ++f)
        ASSERT_EQ(ucPalette[f], 0) << f;
}

TEST_F(CliConvert, TypeOptionAndStandardOutput) {
    Set_Modules(3);
    Frame_Set_Pixel(ucWorkspace, 4, 4, 1);
    Save_Project(Path("a.qob"));
    QFile original(QPath("a.qob"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));

    // The same type again rewrites the same bytes.
    const Cli_Run same = Run_Cli({"convert", QPath("a.qob"), "--type", "0", "-o", "-"});
    ASSERT_EQ(same.code, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, original.readAll());

    // With no --type the command switches to the other type, so for this type 0 file it must give
    // the same bytes as --type=1. The second call also covers the spelling with an equals sign.
    const Cli_Run toFile = Run_Cli({"convert", QPath("a.qob"), "-o", QPath("b.qob")});
    const Cli_Run piped = Run_Cli({"convert", QPath("a.qob"), "--type=1", "-o", "-"});
    ASSERT_EQ(toFile.code, 0);
    ASSERT_EQ(piped.code, 0);
    QFile converted(QPath("b.qob"));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    EXPECT_EQ(piped.out, converted.readAll());
    EXPECT_TRUE(piped.out.startsWith("QOBrista20"));
}

} // namespace
