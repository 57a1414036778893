// LED image sheets: colour scaling, the LED disc, and sheets built from the palette picture.
#include "app/panels.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

// Masks off alpha so that pixels compare directly with 0xRRGGBB constants.
int Pixel(const QImage& image, int x, int y) { return static_cast<int>(image.pixel(x, y) & 0xFFFFFF); }

// One source colour and the colours expected at levels 0 to 3, from full brightness to dimmest.
struct ScaleCase {
    int colour;
    int levels[4];
};

// The expected values fit factors of 1, 0.8, 0.6 and a hair under 0.4, with the product truncated.
// At level 3, 0xFF becomes 101 (0x65) rather than 102, and 5 becomes 1 rather than 2. Rounding, or
// a factor of exactly 0.4, would break these cases.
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

// The sample point is x = 128 * (palette / 32) + 64 + 8 * pen, y = 16 * (palette % 32) + 8.
// Palette 63 with pen 7 is therefore read at (248, 504).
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

// Compares sheets with the palette picture they are sampled from. Sheets are made on demand, so
// the order of resets, reads and picture edits matters in these tests.
class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(StartEditor(), 0); }
    // Indexing iPaletteFade makes the sheet if it does not exist yet, so this is not a passive
    // look; Made() asks without making it.
    const QImage& Sheet(int p) { return *GetBitmapImage(iPaletteFade[p]); }
    const QImage& Picture() { return *GetCanvasImage(iPanelPalette, PALETTE_PICTURE); }
};

TEST_F(SheetTest, EverySheetHoldsEachPenColourAtEachLevel) {
    // The corner pixel lies outside every LED disc, so it still has the surface's background
    // colour.
    const int background = Pixel(*GetCanvasImage(iPanelMain, MAIN_PALETTE_VIEW), 0, 0);
    for (int p = 0; p < PALETTE_COUNT; ++p) {
        ASSERT_NE(GetBitmapImage(iPaletteFade[p]), nullptr) << p;
        const QImage& sheet = Sheet(p);
        // Eight pens across and four levels down, in cells of 16 pixels, need at least 128 by 64.
        ASSERT_GE(sheet.width(), 128);
        ASSERT_GE(sheet.height(), 64);
        for (int level = 0; level < 4; ++level) {
            for (int c = 0; c < 8; ++c) {
                // Pen 0 is black by definition and is never sampled from the picture.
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
                // One pixel left of the disc's first line, which starts at x = 5; the check below
                // is one pixel left of the widest lines, which start at x = 2.
                EXPECT_EQ(Pixel(sheet, x + 4, y + 2), background);
                EXPECT_EQ(Pixel(sheet, x + 1, y + 8), background);
            }
        }
    }
}

TEST_F(SheetTest, SheetsAreSeparateBitmapsAndTheSurfaceShowsTheLastMade) {
    for (int p = 0; p < PALETTE_COUNT; ++p)
        for (int q = p + 1; q < PALETTE_COUNT; ++q) ASSERT_NE(iPaletteFade[p], iPaletteFade[q]);
    EXPECT_NE(Sheet(0), Sheet(63));
    // After this reset, the bare index expression below is there for its side effect: it draws
    // sheet 17 on the shared surface. Reading Sheet(17) in the comparison then finds it already
    // made and draws nothing more.
    Make_Palette();
    (void)iPaletteFade[17];
    EXPECT_EQ(*GetCanvasImage(iPanelMain, MAIN_PALETTE_VIEW), Sheet(17));
    // Numbers outside 0 to 63 yield 0, meaning no bitmap, instead of reading past the table.
    EXPECT_EQ(iPaletteFade[64], 0);
    EXPECT_EQ(iPaletteFade[-1], 0);
}

// The sheets as they were made when all 64 were drawn at start-up, one after the other on the
// same surface, each pixel read from the picture just before its LED is drawn.
std::vector<QImage> Sheets_Made_All_At_Once() {
    // Each entry is first x, last x and y of one horizontal line within a cell; together they fill
    // a 12 by 12 disc from 2 to 13 both ways.
    static constexpr int disc[12][3] = {{5, 10, 2}, {4, 11, 3}, {3, 12, 4},  {2, 13, 5},  {2, 13, 6},  {2, 13, 7},
                                        {2, 13, 8}, {2, 13, 9}, {2, 13, 10}, {3, 12, 11}, {4, 11, 12}, {5, 10, 13}};
    std::vector<QImage> sheets;
    for (int p = 0; p < PALETTE_COUNT; ++p) {
        CanvasStartBatchDraw(iPanelMain, MAIN_PALETTE_VIEW);
        for (int level = 0; level < 4; ++level)
            for (int c = 0; c < 8; ++c) {
                // Stays black for pen 0, which skips the picture read.
                int colour = 0;
                if (c > 0)
                    CanvasGetPixel(iPanelPalette, PALETTE_PICTURE, MakePoint(Palette_Sample_X(p, c), Palette_Sample_Y(p)),
                                   &colour);
                SetCtrlAttribute(iPanelMain, MAIN_PALETTE_VIEW, ATTR_PEN_COLOR, Scale_Color(colour, level));
                for (const auto& line : disc)
                    CanvasDrawLine(iPanelMain, MAIN_PALETTE_VIEW, MakePoint(16 * c + line[0], 16 * level + line[2]),
                                   MakePoint(16 * c + line[1], 16 * level + line[2]));
            }
        // The batch is closed before the surface is captured, so the bitmap holds the finished
        // drawing.
        CanvasEndBatchDraw(iPanelMain, MAIN_PALETTE_VIEW);
        int bitmap = 0;
        // A fatal ASSERT would not compile here, since it returns without a value and this
        // function returns a vector.
        EXPECT_EQ(GetCtrlBitmap(iPanelMain, MAIN_PALETTE_VIEW, 0, &bitmap), UI_OK);
        // Stores a QImage by value; its copy-on-write sharing keeps this sheet unchanged when the
        // surface is drawn on for the next palette.
        sheets.push_back(*GetBitmapImage(bitmap));
    }
    return sheets;
}

// Frame 0 is drawn at start-up with palette 0, so that sheet alone is needed.
TEST_F(SheetTest, StartUpMakesOnlyTheFirstSheet) {
    EXPECT_TRUE(iPaletteFade.Made(0));
    for (int p = 1; p < PALETTE_COUNT; ++p) EXPECT_FALSE(iPaletteFade.Made(p)) << p;
}

TEST_F(SheetTest, SheetsMadeWhenNeededEqualSheetsMadeAllAtOnce) {
    // The surface keeps whatever the sheet drawn last left in the cell margins, so the order in
    // which sheets are made must not matter: scattered orders, and the order of the old start-up.
    const std::vector<QImage> expected = Sheets_Made_All_At_Once();
    const std::vector<std::vector<int>> orders = {
        {63, 0, 31, 32, 5, 40, 1, 62}, // a few, the rest below in reverse
        {},                            // all in order
    };
    for (const auto& order : orders) {
        // Drops the sheets of the previous order; otherwise the second pass would only compare
        // sheets already made.
        Make_Palette();
        std::vector<int> all = order;
        // For the scattered order this appends 63 down to 0, so its eight palettes come up twice,
        // and the second read must return the same sheet.
        for (int p = PALETTE_COUNT - 1; p >= 0 && !order.empty(); --p) all.push_back(p);
        if (order.empty())
            for (int p = 0; p < PALETTE_COUNT; ++p) all.push_back(p);
        for (int p : all) {
            ASSERT_EQ(Sheet(p), expected[static_cast<std::size_t>(p)]) << "palette " << p;
            ASSERT_TRUE(iPaletteFade.Made(p));
        }
    }
}

TEST_F(SheetTest, ASheetIsMadeWhenAFrameWithItsPaletteIsFirstDrawn) {
    // This draws on the surface directly and bypasses iPaletteFade, so it marks no sheet as made.
    const std::vector<QImage> expected = Sheets_Made_All_At_Once();
    Make_Palette();
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    // Giving a frame a palette must not make the sheet, nor must drawing frame 2, which uses
    // another palette. Only drawing frame 3 does.
    ucPalette[3] = 45;
    EXPECT_FALSE(iPaletteFade.Made(45));
    iFrame = 2;
    Show_Display(0);
    EXPECT_FALSE(iPaletteFade.Made(45));
    iFrame = 3;
    for (int level = 0; level < 4; ++level) {
        Show_Display(level);
        ASSERT_TRUE(iPaletteFade.Made(45));
        // An empty frame shows pen colour 0 from the new sheet; the swatches its level-0 cells.
        const QImage& canvas = *GetCanvasImage(iPanelMain, MAIN_MODULE_0);
        // Compares the 12 by 12 box around the first LED with the cell of pen 0 in the row for
        // this level; level 2 starts at y = 34.
        EXPECT_EQ(canvas.copy(2, 2, 12, 12), expected[45].copy(2, 16 * level + 2, 12, 12));
        // The swatch's cell is always taken from row 0 of the sheet, so dimming the frame leaves
        // the swatches at full brightness.
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(GetCanvasImage(iPanelMain, iColor[c])->copy(3, 3, 16, 16), expected[45].copy(16 * c, 0, 16, 16));
    }
    EXPECT_EQ(Sheet(45), expected[45]);
}

TEST_F(SheetTest, PaletteZeroIsThePlaneColours) {
    // The bits of the pen number select the channels: 1 is red, 2 green and 4 blue. Pen 3 is
    // therefore yellow and pen 6 cyan.
    const int expected[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Pixel(Sheet(0), 16 * c + 8, 8), expected[c]) << c;
    EXPECT_EQ(Pixel(Sheet(0), 16 * 7 + 8, 16 * 3 + 8), 0x656565);
}

TEST_F(SheetTest, OnlyTheSamplePixelsMatter) {
    std::vector<QImage> before;
    // Reading every sheet now makes it from the untouched picture and keeps a copy to compare
    // with.
    for (int p = 0; p < PALETTE_COUNT; ++p) before.push_back(Sheet(p));

    // Scribble over everything of the picture but the sample points, including offset 64 (pen 0).
    SetCtrlAttribute(iPanelPalette, PALETTE_PICTURE, ATTR_PEN_COLOR, 0x123456);
    CanvasStartBatchDraw(iPanelPalette, PALETTE_PICTURE);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; x += 1) {
            // Leaves seven points per strip, at offsets 72, 80 and so on to 120 in its middle row.
            const bool sample = (y % 16) == 8 && (x % 128) >= 72 && (x % 8) == 0;
            if (!sample) CanvasDrawLine(iPanelPalette, PALETTE_PICTURE, MakePoint(x, y), MakePoint(x, y));
        }
    CanvasEndBatchDraw(iPanelPalette, PALETTE_PICTURE);
    // Without this reset the comparison would read the sheets made before the scribble and prove
    // nothing.
    Make_Palette();
    for (int p = 0; p < PALETTE_COUNT; ++p) EXPECT_EQ(Sheet(p), before[p]) << p;

    // Changing one sample point changes exactly that LED.
    SetCtrlAttribute(iPanelPalette, PALETTE_PICTURE, ATTR_PEN_COLOR, 0x0000FF);
    // Palette 40 is row 8 of the right column, so pen 2 is sampled at (208, 136). Its LED turns
    // blue, and level 1 shows 0.8 * 255 = 204, or 0xCC.
    CanvasDrawLine(iPanelPalette, PALETTE_PICTURE, MakePoint(Palette_Sample_X(40, 2), Palette_Sample_Y(40)),
                   MakePoint(Palette_Sample_X(40, 2), Palette_Sample_Y(40)));
    Make_Palette();
    EXPECT_EQ(Pixel(Sheet(40), 16 * 2 + 8, 8), 0x0000FF);
    EXPECT_EQ(Pixel(Sheet(40), 16 * 2 + 8, 16 + 8), 0x0000CC);
    EXPECT_EQ(Sheet(39), before[39]);
}

} // namespace
