// LED image sheets: colour scaling, the LED disc, and sheets built from the palette picture.
#include "app/panels.h"
#include "display/palette_sheet.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

int Pixel(const QImage& image, int x, int y) { return static_cast<int>(image.pixel(x, y) & 0xFFFFFF); }

struct ScaleCase {
    int colour;
    int levels[4];
};

TEST(ScaleColorTest, TruncatesInDoublePrecision) {
    const ScaleCase cases[] = {
        {0xFFFFFF, {0xFFFFFF, 0xCCCCCC, 0x999999, 0x656565}},
        {0x050505, {0x050505, 0x040404, 0x030303, 0x010101}}, // level 3 is not 2
        {0x800000, {0x800000, 0x660000, 0x4C0000, 0x330000}},
        {0x00FF80, {0x00FF80, 0x00CC66, 0x00994C, 0x006533}},
        {0x000000, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(Scale_Color(c.colour, level), c.levels[level]) << std::hex << c.colour << " level " << level;
}

TEST(PaletteSampleTest, StripsRunDownTwoColumns) {
    EXPECT_EQ(Palette_Sample_X(0, 1), 72);
    EXPECT_EQ(Palette_Sample_X(0, 7), 120);
    EXPECT_EQ(Palette_Sample_Y(0), 8);
    EXPECT_EQ(Palette_Sample_X(31, 3), 88);
    EXPECT_EQ(Palette_Sample_Y(31), 16 * 31 + 8);
    EXPECT_EQ(Palette_Sample_X(32, 1), 128 + 72);
    EXPECT_EQ(Palette_Sample_Y(32), 8);
    EXPECT_EQ(Palette_Sample_X(63, 7), 128 + 120);
    EXPECT_EQ(Palette_Sample_Y(63), 16 * 31 + 8);
}

class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(StartEditor(), 0); }
    const QImage& Sheet(int p) { return *GetBitmapImage(iPaletteFade[p]); }
    const QImage& Picture() { return *GetCanvasImage(iPanelPalette, PALETTE_PICTURE); }
};

TEST_F(SheetTest, EverySheetHoldsEachPenColourAtEachLevel) {
    const int background = Pixel(*GetCanvasImage(iPanelMain, MAIN_PALETTE_VIEW), 0, 0);
    for (int p = 0; p < PALETTE_COUNT; ++p) {
        ASSERT_NE(GetBitmapImage(iPaletteFade[p]), nullptr) << p;
        const QImage& sheet = Sheet(p);
        ASSERT_GE(sheet.width(), 128);
        ASSERT_GE(sheet.height(), 64);
        for (int level = 0; level < 4; ++level) {
            for (int c = 0; c < 8; ++c) {
                const int sample = c == 0 ? 0 : Pixel(Picture(), Palette_Sample_X(p, c), Palette_Sample_Y(p));
                const int expected = Scale_Color(sample, level);
                const int x = 16 * c, y = 16 * level;
                EXPECT_EQ(Pixel(sheet, x + 8, y + 8), expected) << "palette " << p << " c " << c << " L " << level;
                // The disc's rim: end points of its first and widest lines, and a corner outside it.
                EXPECT_EQ(Pixel(sheet, x + 5, y + 2), expected);
                EXPECT_EQ(Pixel(sheet, x + 10, y + 13), expected);
                EXPECT_EQ(Pixel(sheet, x + 2, y + 5), expected);
                EXPECT_EQ(Pixel(sheet, x + 13, y + 10), expected);
                EXPECT_EQ(Pixel(sheet, x + 2, y + 2), background);
                EXPECT_EQ(Pixel(sheet, x + 4, y + 2), background);
                EXPECT_EQ(Pixel(sheet, x + 1, y + 8), background);
            }
        }
    }
}

TEST_F(SheetTest, SheetsAreSeparateBitmapsAndTheSurfaceShowsTheLast) {
    for (int p = 0; p < PALETTE_COUNT; ++p)
        for (int q = p + 1; q < PALETTE_COUNT; ++q) ASSERT_NE(iPaletteFade[p], iPaletteFade[q]);
    EXPECT_EQ(*GetCanvasImage(iPanelMain, MAIN_PALETTE_VIEW), Sheet(63));
    EXPECT_NE(Sheet(0), Sheet(63));
}

TEST_F(SheetTest, PaletteZeroIsThePlaneColours) {
    const int expected[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Pixel(Sheet(0), 16 * c + 8, 8), expected[c]) << c;
    EXPECT_EQ(Pixel(Sheet(0), 16 * 7 + 8, 16 * 3 + 8), 0x656565);
}

TEST_F(SheetTest, OnlyTheSamplePixelsMatter) {
    std::vector<QImage> before;
    for (int p = 0; p < PALETTE_COUNT; ++p) before.push_back(Sheet(p));

    // Scribble over everything of the picture but the sample points, including offset 64 (pen 0).
    SetCtrlAttribute(iPanelPalette, PALETTE_PICTURE, ATTR_PEN_COLOR, 0x123456);
    CanvasStartBatchDraw(iPanelPalette, PALETTE_PICTURE);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; x += 1) {
            const bool sample = (y % 16) == 8 && (x % 128) >= 72 && (x % 8) == 0;
            if (!sample) CanvasDrawLine(iPanelPalette, PALETTE_PICTURE, MakePoint(x, y), MakePoint(x, y));
        }
    CanvasEndBatchDraw(iPanelPalette, PALETTE_PICTURE);
    Make_Palette();
    for (int p = 0; p < PALETTE_COUNT; ++p) EXPECT_EQ(Sheet(p), before[p]) << p;

    // Changing one sample point changes exactly that LED.
    SetCtrlAttribute(iPanelPalette, PALETTE_PICTURE, ATTR_PEN_COLOR, 0x0000FF);
    CanvasDrawLine(iPanelPalette, PALETTE_PICTURE, MakePoint(Palette_Sample_X(40, 2), Palette_Sample_Y(40)),
                   MakePoint(Palette_Sample_X(40, 2), Palette_Sample_Y(40)));
    Make_Palette();
    EXPECT_EQ(Pixel(Sheet(40), 16 * 2 + 8, 8), 0x0000FF);
    EXPECT_EQ(Pixel(Sheet(40), 16 * 2 + 8, 16 + 8), 0x0000CC);
    EXPECT_EQ(Sheet(39), before[39]);
}

} // namespace
