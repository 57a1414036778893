// The redraw: frame controls, palette in effect, swatches, pen colour LED, playback arming and the
// module canvases; and the pen colour choice from the swatches.
#include "app/panels.h"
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

int Pixel(const QImage& image, int x, int y) { return static_cast<int>(image.pixel(x, y) & 0xFFFFFF); }

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(StartEditor(), 0); }

    // Colour of the LED of frame column x, row y as drawn on its module canvas.
    int Led(int x, int y) { return Pixel(*GetCanvasImage(iPanelMain, iModule[x / 8]), 16 * (x % 8) + 8, 16 * y + 8); }
    int SheetColour(int palette, int pen, int level) {
        return Pixel(*GetBitmapImage(iPaletteFade[palette]), 16 * pen + 8, 16 * level + 8);
    }
    int Value(int control) {
        int v = -1;
        GetCtrlVal(iPanelMain, control, &v);
        return v;
    }
    std::string FrameLabel() {
        char text[64] = {};
        GetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }
    int PenLedColour() {
        int colour = -1;
        GetCtrlAttribute(iPanelMain, MAIN_PEN_COLOR, ATTR_ON_COLOR, &colour);
        return colour;
    }
    void UseType1() {
        SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
        Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    }
    // A frame that shows something: pen colour 7 at (0, 0) and colour 1 at (9, 7).
    void Paint(int frame) {
        const int keep = iFrame;
        iFrame = frame;
        Set_Pixel(0, 0, 7);
        Set_Pixel(9, 7, 1);
        iFrame = keep;
    }
};

TEST_F(RendererTest, StartUpShowsPaletteZeroAndFrameZero) {
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    EXPECT_EQ(Value(MAIN_FRAME), 0);
    const int palette0[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int c = 0; c < 8; ++c) {
        int colour = -1;
        CanvasGetPixel(iPanelMain, iColor[c], MakePoint(8, 8), &colour);
        EXPECT_EQ(colour, palette0[c]) << "swatch " << c;
    }
    int lit = 0;
    GetCtrlVal(iPanelMain, MAIN_PEN_COLOR, &lit);
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(PenLedColour(), 0x000000);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) ASSERT_EQ(Led(x, y), 0x000000);
}

TEST_F(RendererTest, DrawsEveryLevelFromTheSheet) {
    Set_Pixel(0, 0, 7);
    Set_Pixel(15, 7, 2);
    const int white[4] = {0xFFFFFF, 0xCCCCCC, 0x999999, 0x656565};
    for (int level = 0; level < 4; ++level) {
        Show_Display(level);
        EXPECT_EQ(Led(0, 0), white[level]) << level;
        EXPECT_EQ(Led(15, 7), SheetColour(0, 2, level)) << level;
        EXPECT_EQ(Led(1, 0), 0x000000);
    }
    // The margins of a cell keep the canvas background.
    const QImage& canvas = *GetCanvasImage(iPanelMain, MAIN_MODULE_0);
    EXPECT_EQ(Pixel(canvas, 0, 0), Pixel(canvas, 1, 8));
    EXPECT_NE(Pixel(canvas, 1, 8), Pixel(canvas, 8, 8));
}

TEST_F(RendererTest, HardwareType0AlwaysShowsPaletteZero) {
    ucPalette[0] = 12;
    Set_Pixel(0, 0, 3);
    Show_Display(0);
    EXPECT_EQ(iPaletteNum, 0);
    EXPECT_EQ(ucPalette[0], 12);
    EXPECT_EQ(Led(0, 0), SheetColour(0, 3, 0));
}

TEST_F(RendererTest, HardwareType1ShowsTheFramesPalette) {
    UseType1();
    ucPalette[0] = 12;
    Set_Pixel(0, 0, 3);
    ucPenColor = 3;
    Show_Display(0);
    EXPECT_EQ(iPaletteNum, 12);
    EXPECT_EQ(Led(0, 0), SheetColour(12, 3, 0));
    int swatch = -1;
    CanvasGetPixel(iPanelMain, iColor[5], MakePoint(8, 8), &swatch);
    EXPECT_EQ(swatch, SheetColour(12, 5, 0));
    EXPECT_EQ(PenLedColour(), SheetColour(12, 3, 0));
}

TEST_F(RendererTest, PaletteNumberWithoutSheetShowsPaletteZero) {
    UseType1();
    ucPalette[0] = 200;
    Set_Pixel(0, 0, 5);
    Show_Display(0);
    EXPECT_EQ(iPaletteNum, 200);
    EXPECT_EQ(ucPalette[0], 200);
    EXPECT_EQ(Led(0, 0), SheetColour(0, 5, 0));
}

TEST_F(RendererTest, OnlyActiveModulesAreDrawn) {
    iModuleCount = 0;
    Set_Pixel(0, 0, 1);
    Set_Pixel(8, 0, 1); // module 1's slot, not drawn with one module
    Show_Display(0);
    EXPECT_EQ(Led(0, 0), 0xFF0000);
    EXPECT_EQ(Led(8, 0), 0x000000);
    iModuleCount = 1;
    Show_Display(0);
    EXPECT_EQ(Led(8, 0), 0xFF0000);
}

TEST_F(RendererTest, FieldsShowTheTransitionByteWhenStopped) {
    iFrame = 4;
    ucTransition[4] = (2 << 6) | END_MARKER;
    Show_Display(0);
    EXPECT_EQ(iFrame, 4); // the end marker only counts during playback
    EXPECT_EQ(Value(MAIN_HOLD), 63);
    EXPECT_EQ(Value(MAIN_FADE), 2);
    EXPECT_EQ(iHoldTime, 189);
    EXPECT_EQ(iFadeOut, 0);
    EXPECT_EQ(ucFadeOutAnim, 0);
    EXPECT_EQ(FrameLabel(), "FRAME: 4");
}

struct ArmCase {
    int fade;
    int fadeIn, fadeOut, inAnim, outAnim;
    bool draws;
};

TEST_F(RendererTest, PlaybackArmsFadesInStepOrder) {
    const ArmCase cases[] = {
        {0, 0, 0, 0, 0, true},
        {1, 16, 0, 1, 0, false},
        {2, 0, 16, 0, 1, true},
        {3, 16, 16, 1, 1, false},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE("fade " + std::to_string(c.fade));
        // Frame 1 is on screen; the redraw moves to frame 2, as the timer's advance does.
        ucPlayFlag = 0;
        ucFadeInAnim = ucFadeOutAnim = 0;
        Frame_Clear(2);
        iFrame = 1;
        Show_Display(0);
        iFrame = 2;
        Paint(2);
        ucTransition[2] = static_cast<unsigned char>((c.fade << 6) | 5);
        ucPlayFlag = 1;
        Show_Display(0);

        EXPECT_EQ(iHoldTime, 15);
        EXPECT_EQ(iFadeIn, c.fadeIn);
        EXPECT_EQ(iFadeOut, c.fadeOut);
        EXPECT_EQ(ucFadeInAnim, c.inAnim);
        EXPECT_EQ(ucFadeOutAnim, c.outAnim);
        // The frame controls already follow the new frame; fields and LEDs only when it is drawn.
        EXPECT_EQ(FrameLabel(), "FRAME: 2");
        EXPECT_EQ(Value(MAIN_FRAME), 2);
        EXPECT_EQ(Value(MAIN_HOLD), c.draws ? 5 : 0);
        EXPECT_EQ(Value(MAIN_FADE), c.draws ? c.fade : 0);
        EXPECT_EQ(Led(0, 0), c.draws ? 0xFFFFFF : 0x000000);
    }
}

TEST_F(RendererTest, NoNewArmingWhileAFadeRuns) {
    ucPlayFlag = 1;
    ucFadeOutAnim = 1;
    iFadeOut = 7;
    iFadeIn = 0;
    ucTransition[0] = (1 << 6) | 2;
    Paint(0);
    Show_Display(2);
    EXPECT_EQ(iFadeOut, 7);
    EXPECT_EQ(iFadeIn, 0);
    EXPECT_EQ(ucFadeInAnim, 0);
    EXPECT_EQ(iHoldTime, 6);
    EXPECT_EQ(Led(0, 0), 0x999999);
}

TEST_F(RendererTest, EndMarkerDuringPlaybackShowsFrameZero) {
    UseType1();
    // Frame 6 carries the end marker and palette 9; frame 0 has hold 4, no fade, palette 0.
    iFrame = 6;
    ucTransition[6] = END_MARKER;
    ucPalette[6] = 9;
    ucTransition[0] = 4;
    ucPalette[0] = 0;
    Paint(0);
    ucPenColor = 7;
    ucPlayFlag = 1;
    Show_Display(0);

    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(iHoldTime, 12);
    EXPECT_EQ(Value(MAIN_HOLD), 4);
    // Label, slider and palette stay those of the end-marker frame until the next redraw.
    EXPECT_EQ(FrameLabel(), "FRAME: 6");
    EXPECT_EQ(Value(MAIN_FRAME), 6);
    EXPECT_EQ(iPaletteNum, 9);
    EXPECT_EQ(Led(0, 0), SheetColour(9, 7, 0));
    EXPECT_EQ(PenLedColour(), SheetColour(9, 7, 0));

    Show_Display(0);
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    EXPECT_EQ(Led(0, 0), SheetColour(0, 7, 0));
}

TEST_F(RendererTest, EndMarkerOnFrameZeroArmsItsOwnFade) {
    iFrame = 3;
    ucTransition[3] = END_MARKER;
    ucTransition[0] = (1 << 6) | END_MARKER;
    ucPlayFlag = 1;
    Show_Display(0);
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(iHoldTime, 189);
    EXPECT_EQ(iFadeIn, 16);
    EXPECT_EQ(ucFadeInAnim, 1);
}

TEST_F(RendererTest, SwatchClickSetsThePenColour) {
    UseType1();
    ucPalette[0] = 21;
    Show_Display(0);
    for (int c : {5, 0, 7, 7}) {
        QTest::mouseClick(GetCtrlWidget(iPanelMain, iColor[c]), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(ucPenColor, c);
        EXPECT_EQ(PenLedColour(), SheetColour(21, c, 0));
    }
}

TEST_F(RendererTest, OtherClicksChangeNothing) {
    QTest::mouseClick(GetCtrlWidget(iPanelMain, iColor[4]), Qt::LeftButton, {}, QPoint(10, 10));
    ucPlayFlag = 1;
    QTest::mouseClick(GetCtrlWidget(iPanelMain, iColor[2]), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(ucPenColor, 4);
    EXPECT_EQ(PenLedColour(), 0x0000FF);
    // A swatch click neither stops playback nor redraws the modules.
    Set_Pixel(0, 0, 1);
    QTest::mouseClick(GetCtrlWidget(iPanelMain, iColor[1]), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(ucPenColor, 1);
    EXPECT_EQ(ucPlayFlag, 1);
    EXPECT_EQ(Led(0, 0), 0x000000);
}

TEST_F(RendererTest, PenLedClickOpensTheLog) {
    QTest::mouseClick(GetCtrlWidget(iPanelMain, iColor[6]), Qt::LeftButton, {}, QPoint(10, 10));
    int visible = 0;
    GetPanelAttribute(iPanelEdit, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    QTest::mouseClick(GetCtrlWidget(iPanelMain, MAIN_PEN_COLOR), Qt::LeftButton, {}, QPoint(6, 6));
    GetPanelAttribute(iPanelEdit, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    int lit = 0;
    GetCtrlVal(iPanelMain, MAIN_PEN_COLOR, &lit);
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(ucPenColor, 6);
}

} // namespace

namespace {

TEST_F(RendererTest, SwatchesAndPenLedAreCopiedOnlyWhenTheSheetOrThePenChanges) {
    UseType1();
    ucPalette[0] = 0;
    ucPalette[1] = 0;
    ucPalette[2] = 12;
    // Marks that a copy would wipe out: a dot on swatch 3 and a foreign on-colour on the LED.
    SetCtrlAttribute(iPanelMain, iColor[3], ATTR_PEN_COLOR, 0x123456);
    CanvasDrawLine(iPanelMain, iColor[3], MakePoint(8, 8), MakePoint(8, 8));
    SetCtrlAttribute(iPanelMain, MAIN_PEN_COLOR, ATTR_ON_COLOR, 0x654321);

    // Another frame in the same palette, another level: nothing to copy.
    iFrame = 1;
    Show_Display(0);
    Show_Display(2);
    int colour = 0;
    CanvasGetPixel(iPanelMain, iColor[3], MakePoint(8, 8), &colour);
    EXPECT_EQ(colour, 0x123456);
    EXPECT_EQ(PenLedColour(), 0x654321);

    // A new pen colour: the LED follows, the swatches stay.
    ucPenColor = 5;
    Show_Display(0);
    EXPECT_EQ(PenLedColour(), SheetColour(0, 5, 0));
    CanvasGetPixel(iPanelMain, iColor[3], MakePoint(8, 8), &colour);
    EXPECT_EQ(colour, 0x123456);

    // A frame in another palette: both show its sheet.
    iFrame = 2;
    Show_Display(0);
    for (int c = 0; c < 8; ++c) {
        CanvasGetPixel(iPanelMain, iColor[c], MakePoint(8, 8), &colour);
        EXPECT_EQ(colour, SheetColour(12, c, 0)) << c;
    }
    EXPECT_EQ(PenLedColour(), SheetColour(12, 5, 0));
}

} // namespace
