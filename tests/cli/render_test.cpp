// qobrista-cli render: the picture of one frame, checked against the LED sheets and against the
// editor's own module canvases.
#include "cli/cli_fixture.h"

#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "platform/ui/ui_qt.h"

#include <QImage>

namespace {

struct CliRender : CliTest {
    // The centre of the LED image of pen colour c at brightness level on the sheet of palette p.
    static QRgb Sheet_Led(int p, int c, int level) {
        const QImage* sheet = GetBitmapImage(iPaletteFade[p]);
        EXPECT_NE(sheet, nullptr);
        return sheet ? sheet->pixel(16 * c + 8, 16 * level + 8) : 0;
    }
    // The centre of the LED of column x, row y in a rendered picture.
    static QRgb Led(const QImage& image, int x, int y) { return image.pixel(16 * x + 8, 16 * y + 8); }
};

TEST_F(CliRender, DrawsTheFrameWithItsPaletteAndLevel) {
    Set_Type(1);
    Set_Modules(3);
    unsigned char* frame = ucWorkspace + 3 * FRAME_BYTES;
    Frame_Set_Pixel(frame, 0, 0, 1);
    Frame_Set_Pixel(frame, 12, 4, 5);
    Frame_Set_Pixel(frame, 23, 7, 7);
    ucPalette[3] = 11;
    Frame_Set_Pixel(ucWorkspace, 1, 1, 2); // frame 0 must not show
    Save_Project(Path("a.qob"));

    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        const QString png = QPath("f" + std::to_string(level) + ".png");
        const Cli_Run run =
            Run_Cli({"render", QPath("a.qob"), "-f", "3", "--level", QString::number(level), "-o", png});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QImage image(png);
        ASSERT_EQ(image.size(), QSize(3 * 128, 128));
        EXPECT_EQ(Led(image, 0, 0), Sheet_Led(11, 1, level));
        EXPECT_EQ(Led(image, 12, 4), Sheet_Led(11, 5, level));
        EXPECT_EQ(Led(image, 23, 7), Sheet_Led(11, 7, level));
        EXPECT_EQ(Led(image, 1, 1), Sheet_Led(11, 0, level));
        EXPECT_NE(Sheet_Led(11, 5, level), Sheet_Led(0, 5, level)) << "palette 11 must differ from palette 0";

        // The whole picture is the editor's three canvases side by side.
        iFrame = 3;
        Show_Display(level);
        for (int m = 0; m < 3; ++m) {
            const QImage* canvas = GetCanvasImage(iPanelMain, iModule[m]);
            ASSERT_NE(canvas, nullptr);
            EXPECT_EQ(image.copy(128 * m, 0, 128, 128).convertToFormat(QImage::Format_RGB32),
                      canvas->convertToFormat(QImage::Format_RGB32))
                << "module " << m;
        }
    }
    EXPECT_NE(Sheet_Led(11, 5, 0), Sheet_Led(11, 5, 2));
}

TEST_F(CliRender, WritesThePngToStandardOutput) {
    Set_Modules(2);
    Frame_Set_Pixel(ucWorkspace, 9, 2, 3);
    Save_Project(Path("a.qob"));
    const Cli_Run toFile = Run_Cli({"render", QPath("a.qob"), "-o", QPath("a.png")});
    const Cli_Run toStdout = Run_Cli({"render", QPath("a.qob"), "-o", "-"});
    ASSERT_EQ(toFile.code, 0);
    ASSERT_EQ(toStdout.code, 0) << toStdout.err.toStdString();
    const QImage piped = QImage::fromData(toStdout.out, "PNG");
    ASSERT_EQ(piped.size(), QSize(256, 128));
    EXPECT_EQ(piped, QImage(QPath("a.png")));
    EXPECT_EQ(Led(piped, 9, 2), Sheet_Led(0, 3, 0));
}

TEST_F(CliRender, AFrameBeyondTheCapacityFails) {
    Save_Project(Path("a.qob")); // type 0: 2621 frames
    const Cli_Run last = Run_Cli({"render", QPath("a.qob"), "-f", "2620", "-o", QPath("last.png")});
    EXPECT_EQ(last.code, 0) << last.err.toStdString();
    const Cli_Run beyond = Run_Cli({"render", QPath("a.qob"), "-f", "2621", "-o", QPath("x.png")});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_TRUE(beyond.err.contains("beyond")) << beyond.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QPath("x.png")));
}

} // namespace
