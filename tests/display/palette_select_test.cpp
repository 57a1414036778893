// Palette choice: the Palette panel, a click on the picture giving the current frame its palette,
// and the log line of the chosen palette's colours.
#include "app/panels.h"
#include "display/palette_select.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <string>

namespace {

// Each strip is 16 pixels high and 128 wide, with 32 to a column. Point (130, 40) lies in the
// right column, row 40 / 16 = 2, which gives 32 + 2 = 34; (255, 511) gives 32 + 31 = 63.
TEST(PaletteAtTest, MapsStripsDownTwoColumns) {
    struct Case {
        int x, y, palette;
    } cases[] = {{0, 0, 0}, {127, 15, 0}, {0, 16, 1}, {127, 511, 31}, {128, 0, 32}, {130, 40, 34}, {255, 511, 63}};
    for (const Case& c : cases) EXPECT_EQ(Palette_At(c.x, c.y), c.palette) << c.x << ", " << c.y;
    // C++ division truncates toward zero, so -1 / 16 is 0 and a bare division would report palette
    // 0 here. Points above the picture need a check of their own.
    EXPECT_LT(Palette_At(10, -1), 0); // just above the picture
}

// Starts the editor for each test and drives it through real widget clicks; results are read back
// from the controls and from the store's globals.
class PaletteSelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StartEditor(), 0);
        // With the timer disabled, no playback tick can move iFrame while a test has ucPlayFlag
        // set.
        SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_ENABLED, 0);
    }
    // Calls the control's handler directly with a commit event, so the tests don't depend on
    // SetCtrlVal raising one.
    static void UseType(int type) {
        SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
        Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    }
    // Needs the button enabled, so tests choose type 1 first. A failed ASSERT leaves only this
    // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    static void OpenPalettes() {
        QWidget* button = GetCtrlWidget(iPanelMain, MAIN_PALETTE_BUTTON);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void ClickPicture(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(GetCtrlWidget(iPanelPalette, PALETTE_PICTURE), button, {}, QPoint(x, y));
    }
    static bool Visible(int panel) {
        int visible = 0;
        GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
        return visible != 0;
    }
    static std::string Log() {
        char text[4096] = {};
        GetCtrlVal(iPanelEdit, EDIT_LOG, text, sizeof text);
        return text;
    }
    // Starts from -1, which no 24-bit colour equals, so a read that stores nothing cannot pass for
    // black.
    static int Swatch(int pen) {
        int colour = -1;
        CanvasGetPixel(iPanelMain, iColor[pen], MakePoint(8, 8), &colour);
        return colour;
    }
    // Samples the centre of the pen's 16-pixel cell in the top row, which is level 0: pen 5 is
    // read at (88, 8). The mask drops alpha.
    static int SheetColour(int palette, int pen) {
        return static_cast<int>(GetBitmapImage(iPaletteFade[palette])->pixel(16 * pen + 8, 8) & 0xFFFFFF);
    }
};

TEST_F(PaletteSelectTest, TheButtonOpensThePanelAndStopsPlayback) {
    UseType(1);
    ucPlayFlag = 1;
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    EXPECT_TRUE(Visible(iPanelPalette));
    EXPECT_EQ(ucPlayFlag, 0);
}

TEST_F(PaletteSelectTest, AClickGivesTheCurrentFrameItsPalette) {
    UseType(1);
    // A frame other than 0 shows that the pick goes to the current frame; frame 11 must keep its
    // palette.
    iFrame = 12;
    Set_Pixel(3, 3, 5);
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    ucPlayFlag = 1; // a pick redraws but does not stop playback
    ClickPicture(130, 40);
    EXPECT_EQ(ucPlayFlag, 1);
    EXPECT_EQ(iPaletteNum, 34);
    EXPECT_EQ(ucPalette[12], 34);
    EXPECT_EQ(ucPalette[11], 0);
    for (int pen = 0; pen < 8; ++pen) EXPECT_EQ(Swatch(pen), SheetColour(34, pen)) << pen;
    const QImage& module0 = *GetCanvasImage(iPanelMain, MAIN_MODULE_0);
    EXPECT_EQ(static_cast<int>(module0.pixel(16 * 3 + 8, 16 * 3 + 8) & 0xFFFFFF), SheetColour(34, 5));
    EXPECT_TRUE(Visible(iPanelPalette)); // stays open for the next try
}

TEST_F(PaletteSelectTest, OnType0ThePickIsStoredButNotShown) {
    UseType(1);
    // The panel is opened on type 1 and the type is changed underneath it, because OpenPalettes
    // requires an enabled button.
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    UseType(0); // the panel stays open
    // Clicking the pen LED shows the log; a pick adds its line only while the log is visible.
    QTest::mouseClick(GetCtrlWidget(iPanelMain, MAIN_PEN_COLOR), Qt::LeftButton, {}, QPoint(6, 6));
    const std::string before = Log();
    // Column 200 / 128 = 1 and row 100 / 16 = 6 give 32 + 6 = 38.
    ClickPicture(200, 100); // palette 38
    EXPECT_EQ(ucPalette[0], 38);
    EXPECT_EQ(iPaletteNum, 0);
    EXPECT_EQ(Swatch(3), SheetColour(0, 3));
    // The log shows the colours of the palette in effect, palette 0.
    EXPECT_EQ(Log(), before + " 0xf,0x0,0x0,  0x0,0xf,0x0,  0xf,0xf,0x0,  0x0,0x0,0xf,  0xf,0x0,0xf,  0x0,0xf,0xf, "
                              " 0xf,0xf,0xf, \n");
}

TEST_F(PaletteSelectTest, TheLogLineGivesFourBitsPerChannel) {
    // Palette 5 gets the colours of a half-bright test set at its sample points.
    const int colours[7] = {0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0x808080};
    // Pen 0 has no sample point to set, and the log line likewise lists seven colours. A channel
    // of 0x80 is logged as its upper four bits, 0x8.
    for (int pen = 1; pen < 8; ++pen) {
        SetCtrlAttribute(iPanelPalette, PALETTE_PICTURE, ATTR_PEN_COLOR, colours[pen - 1]);
        const UiPoint p = MakePoint(Palette_Sample_X(5, pen), Palette_Sample_Y(5));
        CanvasDrawLine(iPanelPalette, PALETTE_PICTURE, p, p);
    }
    // Sheets hold colours sampled when they were made, so they are reset after the picture is
    // edited.
    Make_Palette();
    UseType(1);
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    QTest::mouseClick(GetCtrlWidget(iPanelMain, MAIN_PEN_COLOR), Qt::LeftButton, {}, QPoint(6, 6));
    // The click is at y = 83, off the sample row: anywhere in the strip picks palette 5.
    ClickPicture(20, 5 * 16 + 3);
    EXPECT_EQ(ucPalette[0], 5);
    EXPECT_EQ(Log(), "New\n 0x8,0x0,0x0,  0x0,0x8,0x0,  0x0,0x0,0x8,  0x8,0x8,0x0,  0x0,0x8,0x8,  0x8,0x0,0x8,  "
                     "0x8,0x8,0x8, \n");
}

TEST_F(PaletteSelectTest, NothingIsLoggedWhileTheLogIsHidden) {
    UseType(1);
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    // This picks palette 0, which the frame already has; the click at y = 20 below picks palette
    // 1, a real change, and still logs nothing.
    ClickPicture(10, 10);
    EXPECT_EQ(Log(), "New\n");
    EXPECT_EQ(ucPalette[0], 0);
    ClickPicture(10, 20);
    EXPECT_EQ(ucPalette[0], 1);
    EXPECT_EQ(Log(), "New\n");
}

TEST_F(PaletteSelectTest, OtherClicksChangeNothing) {
    UseType(1);
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    // The left button at this same point would pick palette 34.
    ClickPicture(130, 40, Qt::RightButton);
    EXPECT_EQ(ucPalette[0], 0);
    EXPECT_EQ(iPaletteNum, 0);
}

TEST_F(PaletteSelectTest, TheCloseBoxHidesThePanel) {
    UseType(1);
    ASSERT_NO_FATAL_FAILURE(OpenPalettes());
    GetPanelWidget(iPanelPalette)->close();
    EXPECT_FALSE(Visible(iPanelPalette));
}

} // namespace
