// Frame store: initial state, the pixel layout of Set_Pixel/Get_Pixel, Frame_Clear and
// Workspace_Clear.
#include "document/draw.h"
#include "document/frame_fixture.h"
#include "document/store.h"
#include "document/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using frames::Content;
using frames::Pattern;

TEST(DocumentStoreTest, StartsWithTwoModulesAndTypeZeroCapacity) {
    EXPECT_EQ(iMaxFrames, 2621);
    EXPECT_EQ(iModuleCount, 1);
    EXPECT_EQ(Active_Width(), 16);
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(ucPenColor, 0);
    EXPECT_EQ(iPaletteNum, 0);
    EXPECT_EQ(ucPlayFlag, 0);
    EXPECT_EQ(ucFill, 0);
    EXPECT_EQ(iCopyBufferLen, 0);
    EXPECT_EQ(iUndoFrame, 0);
}

TEST(DocumentStoreTest, SetPixelWritesTheDocumentedBitsOfTheCurrentFrame) {
    // Column 13, row 2: module 1, bit 5 of bytes 51..53. Other bits of those bytes, and every
    // other frame, must keep their contents.
    const int f = 7;
    frames::Put(f - 1, Pattern(1));
    frames::Put(f, Pattern(2));
    frames::Put(f + 1, Pattern(3));
    unsigned char* base = ucWorkspace + f * FRAME_BYTES;
    base[51] = 0x00;
    base[52] = 0xFF;
    base[53] = 0x0F;
    Content expected = frames::Store(f);
    expected.px[51] = 0x20;
    expected.px[52] = 0xDF;
    expected.px[53] = 0x2F;

    iFrame = f;
    Set_Pixel(13, 2, 5);

    EXPECT_TRUE(frames::Same(frames::Store(f), expected));
    EXPECT_EQ(Get_Pixel(13, 2), 5);
    EXPECT_TRUE(frames::Same(frames::Store(f - 1), Pattern(1)));
    EXPECT_TRUE(frames::Same(frames::Store(f + 1), Pattern(3)));
}

TEST(DocumentStoreTest, PixelLandsInItsModuleSlotAndBit) {
    struct Case {
        int x, y;
        unsigned char colour;
        int slotByte;         // byte of plane 0 within the frame
        unsigned char bit;    // mask within the plane bytes
        unsigned char stored; // colour read back
    } const cases[] = {
        {7, 0, 7, 0, 0x80, 7},    // rightmost column of module 0
        {8, 0, 7, 3, 0x01, 7},    // leftmost column of module 1
        {0, 7, 3, 168, 0x01, 3},  // bottom row
        {63, 7, 6, 189, 0x80, 6}, // last column of module 7
        {20, 4, 9, 102, 0x10, 1}, // bits 3..7 of the colour are ignored
        {20, 4, 0x0E, 102, 0x10, 6},
    };
    iModuleCount = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " colour " << int(c.colour));
        std::memset(ucWorkspace, 0, FRAME_BYTES);
        Set_Pixel(c.x, c.y, c.colour);
        Content expected;
        for (int p = 0; p < 3; ++p)
            if (c.stored & (1 << p)) expected.px[c.slotByte + p] = c.bit;
        EXPECT_TRUE(frames::Same(frames::Store(0), expected));
        EXPECT_EQ(Get_Pixel(c.x, c.y), c.stored);

        Set_Pixel(c.x, c.y, 0); // off in all three planes again
        EXPECT_TRUE(frames::Same(frames::Store(0), Content{}));
    }
}

TEST(DocumentStoreTest, EveryPixelKeepsItsOwnColourAcrossTheWholeChain) {
    // Overwrite pixels many times in random order; the store must agree with a plain model.
    iModuleCount = 7;
    iFrame = 3;
    unsigned char model[8][64] = {};
    std::mt19937 rng(42);
    for (int i = 0; i < 4000; ++i) {
        const int x = static_cast<int>(rng() % 64), y = static_cast<int>(rng() % 8);
        const auto colour = static_cast<unsigned char>(rng() % 8);
        Set_Pixel(x, y, colour);
        model[y][x] = colour;
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(Get_Pixel(x, y), model[y][x]) << "x " << x << " y " << y;
    EXPECT_TRUE(frames::Same(frames::Store(2), Content{}));
    EXPECT_TRUE(frames::Same(frames::Store(4), Content{}));
}

TEST(DocumentStoreTest, FrameClearEmptiesOneFrameWithTheCurrentPalette) {
    struct Case {
        int palette;
        unsigned char stored;
    } const cases[] = {{5, 5}, {0x105, 5}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        for (int f = 9; f <= 11; ++f)
            frames::Put(f, Pattern(f));
        iPaletteNum = c.palette;
        iFrame = 2; // the frame argument decides, not the current frame
        Frame_Clear(10);
        EXPECT_TRUE(frames::Same(frames::Store(10), frames::Empty(c.stored)));
        EXPECT_TRUE(frames::Same(frames::Store(9), Pattern(9)));
        EXPECT_TRUE(frames::Same(frames::Store(11), Pattern(11)));
    }
}

TEST(DocumentStoreTest, WorkspaceClearEmptiesOnlyFramesInUseAndLeavesTheSnapshot) {
    frames::Stamp_Store();
    for (int f = 0; f < STORE_FRAMES; ++f) {
        frames::Put_Snapshot(f, Pattern(10000 + f));
        frames::Put_Buffer(f, Pattern(20000 + f));
    }
    iUndoFrame = 17;
    iCopyBufferLen = 3;
    iFrame = 100;
    iPaletteNum = 3;
    iModuleCount = 4;
    ucPenColor = 6;

    Workspace_Clear();

    EXPECT_EQ(iFrame, 0);
    for (int f = 0; f < STORE_FRAMES; ++f) {
        SCOPED_TRACE(f);
        const Content stamped = Pattern(f), snap = Pattern(10000 + f);
        if (f < iMaxFrames) {
            ASSERT_TRUE(frames::Same(frames::Store(f), frames::Empty(3)));
            // New takes the snapshot just before clearing, so clearing keeps it whole.
            ASSERT_TRUE(frames::Same(frames::Snapshot(f), snap));
        } else {
            ASSERT_TRUE(frames::Same(frames::Store(f), stamped));
            ASSERT_TRUE(frames::Same(frames::Snapshot(f), snap));
        }
        ASSERT_TRUE(frames::Same(frames::Buffer(f), Pattern(20000 + f)));
    }
    EXPECT_EQ(iUndoFrame, 17);
    EXPECT_EQ(iCopyBufferLen, 3);
    EXPECT_EQ(iModuleCount, 4);
    EXPECT_EQ(ucPenColor, 6);
}

TEST(DocumentStoreTest, RestoreAfterSnapshotAndClearingGivesTheAnimationBackWhole) {
    for (int f = 0; f < 4; ++f)
        frames::Put(f, Pattern(f));
    iFrame = 2;
    Undo(); // as New takes it
    Workspace_Clear();
    Undo_Restore();
    EXPECT_EQ(iFrame, 2);
    for (int f = 0; f < 4; ++f) EXPECT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << "frame " << f;
}
