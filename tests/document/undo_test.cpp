// Undo snapshot, copy buffer, paste, insert and remove called directly on the globals (no panel is
// loaded, so paste replaces and the count controls are not there to read back).
#include "document/frame_fixture.h"
#include "document/undo.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>

using frames::Content;
using frames::Pattern;

namespace {

// Runs the undo, copy, paste, insert and remove functions straight on the document globals. SetUp
// stamps frame f with Pattern(f), so a test can tell from a frame's content where it came from.
// Tests use negative pattern numbers for frames placed in the copy buffer or snapshot by hand,
// apart from the stamps. A frames::State taken before a call is the reference for showing that
// nothing changed.
class DocumentUndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Popups().clear();
        frames::Stamp_Store();
    }
    // Read once, when the fixture object is built, so it does not follow a test that later assigns
    // iMaxFrames.
    const int M = iMaxFrames;
};

} // namespace

TEST_F(DocumentUndoTest, RestoreBringsBackTheSnapshotAndRestoringTwiceIsRestoringOnce) {
    iFrame = 12;
    Undo();
    EXPECT_EQ(iUndoFrame, 12);

    // Changes one pixel, the first transition byte, the last palette byte in use and one whole
    // frame, so a restore that missed one of these arrays would show. XOR with 0xFF always gives a
    // different byte, whatever the stamp was.
    Set_Pixel(3, 3, 7);
    ucTransition[0] ^= 0xFF;
    ucPalette[M - 1] ^= 0xFF;
    frames::Put(500, Pattern(-1));
    iFrame = 40;

    Undo_Restore();
    const frames::State once = frames::Take();
    EXPECT_EQ(iFrame, 12);
    for (int f = 0; f < STORE_FRAMES; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << "frame " << f;

    // The second restore must find the snapshot intact; a restore that swapped store and snapshot
    // would bring the edits back here.
    Undo_Restore();
    EXPECT_TRUE(frames::Unchanged(once));
}

TEST_F(DocumentUndoTest, SnapshotCoversOnlyFramesBelowTheCapacity) {
    Undo();
    // M - 1 is the last frame copied and M the first one left out, so the pair pins the exact
    // boundary.
    EXPECT_TRUE(frames::Same(frames::Snapshot(M - 1), Pattern(M - 1)));
    EXPECT_TRUE(frames::Same(frames::Snapshot(M), Content{}));
    EXPECT_TRUE(frames::Same(frames::Snapshot(STORE_FRAMES - 1), Content{}));
}

TEST_F(DocumentUndoTest, RestoreBeforeAnySnapshotEmptiesFramesInUseAndGoesToFrameZero) {
    iFrame = 9;
    Undo_Restore();
    EXPECT_EQ(iFrame, 0);
    for (int f = 0; f < M; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Content{})) << "frame " << f;
    // Frames past the capacity keep their stamps, so a restore writes only frames 0 to M - 1.
    for (int f = M; f < STORE_FRAMES; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << "frame " << f;
}

TEST_F(DocumentUndoTest, RestoreUnderASmallerCapacityStaysInsideIt) {
    // A snapshot taken on type 1 hardware at frame 4000, restored after switching to type 0.
    iMaxFrames = FRAMES_TYPE_1;
    // 4000 is valid only under the larger capacity, so the snapshot has to be taken before
    // iMaxFrames is lowered.
    iFrame = 4000;
    Undo();
    iMaxFrames = FRAMES_TYPE_0;
    iFrame = 0;
    Undo_Restore();
    // The remembered frame 4000 does not exist here, so the restore must settle on the last valid
    // index instead.
    EXPECT_EQ(iFrame, FRAMES_TYPE_0 - 1);
}

TEST_F(DocumentUndoTest, CopyTakesFramesFromTheCurrentOneCutAtTheEnd) {
    // The literals assume a capacity of 2621. From frame 2618 only 2618, 2619 and 2620 remain, so
    // asking for 5 copies 3. A zero or negative count copies nothing.
    struct Case {
        int frame, asked, copied;
    } const cases[] = {
        {2621 - 3, 5, 3}, {0, 4, 4}, {2621 - 1, 1, 1}, {2621 - 1, 9, 1}, {5, 0, 0}, {5, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " count " << c.asked);
        for (int i = 0; i < 12; ++i)
            frames::Put_Buffer(i, Pattern(-100 - i));
        // No case expects 7, so a length that was left alone is noticed. That matters for counts 0
        // and -2, which must set the length to 0 and not keep the old one.
        iCopyBufferLen = 7;
        iFrame = c.frame;
        const frames::State before = frames::Take();

        Frame_Copy(c.asked);

        EXPECT_EQ(iCopyBufferLen, c.copied);
        for (int i = 0; i < c.copied; ++i)
            EXPECT_TRUE(frames::Same(frames::Buffer(i), Pattern(c.frame + i)));
        // Past the copied frames the buffer keeps what it held; the store is untouched.
        EXPECT_TRUE(frames::Same(frames::Buffer(c.copied), Pattern(-100 - c.copied)));
        for (int f = 0; f < STORE_FRAMES; ++f)
            ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f)));
        EXPECT_EQ(iFrame, before.frame);
    }
}

TEST_F(DocumentUndoTest, PasteReplacesFramesFromTheCurrentOneUpToTheLastFrameInUse) {
    for (int i = 0; i < 10; ++i)
        frames::Put_Buffer(i, Pattern(-1 - i));
    iCopyBufferLen = 10;
    // Four frames remain from here, so buffer frames 0 to 3 land on M - 4 to M - 1 and the other
    // six are dropped.
    iFrame = M - 4;

    Frame_Paste();

    EXPECT_TRUE(frames::Same(frames::Store(M - 5), Pattern(M - 5)));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(frames::Same(frames::Store(M - 4 + i), Pattern(-1 - i))) << i;
    for (int f = M; f < STORE_FRAMES; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << "frame " << f;
    // Pasting uses up nothing: length, buffer content and current frame stay, so the same frames
    // can be pasted again.
    EXPECT_EQ(iCopyBufferLen, 10);
    EXPECT_EQ(iFrame, M - 4);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(frames::Same(frames::Buffer(i), Pattern(-1 - i)));
}

TEST_F(DocumentUndoTest, PasteOfAnEmptyBufferChangesNothing) {
    for (int len : {0, -3}) {
        SCOPED_TRACE(len);
        // Gives the buffer a frame unlike the one at frame 8, so a paste that ignored the length
        // would alter the store.
        frames::Put_Buffer(0, Pattern(-1));
        iCopyBufferLen = len;
        iFrame = 8;
        const frames::State before = frames::Take();
        Frame_Paste();
        EXPECT_TRUE(frames::Unchanged(before));
    }
}

TEST_F(DocumentUndoTest, InsertOpensEmptyFramesWithTheCurrentPalette) {
    iPaletteNum = 4;
    iFrame = 5;
    Frame_Insert(2);
    EXPECT_EQ(iFrame, 5);
    for (int f = 0; f < 5; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << f;
    EXPECT_TRUE(frames::Same(frames::Store(5), frames::Empty(4)));
    EXPECT_TRUE(frames::Same(frames::Store(6), frames::Empty(4)));
    // Old frame f - 2 now sits at f. The old frames M - 2 and M - 1 are lost; they do not spill
    // into the frames past the capacity.
    for (int f = 7; f < M; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f - 2))) << f;
    for (int f = M; f < STORE_FRAMES; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << f;
}

TEST_F(DocumentUndoTest, RemoveClosesTheGapAndEmptiesTheLastFramesWithPaletteZero) {
    iPaletteNum = 7; // removal does not use it
    iFrame = 0;
    Frame_Remove(3);
    EXPECT_EQ(iFrame, 0);
    for (int f = 0; f < M - 3; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f + 3))) << f;
    // Removal fills the freed end with Content{}, palette 0, whereas insertion uses iPaletteNum.
    for (int f = M - 3; f < M; ++f)
        EXPECT_TRUE(frames::Same(frames::Store(f), Content{})) << f;
    for (int f = M; f < STORE_FRAMES; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f))) << f;
}

// From the last frame only one frame can be opened or closed, so counts 3 and 5000 must act
// exactly like 1 and touch neither neighbour.
TEST_F(DocumentUndoTest, InsertOrRemoveAtTheLastFrameClearsOnlyThatFrame) {
    struct Case {
        bool insert;
        int count;
        unsigned char palette;
    } const cases[] = {{true, 1, 6},  {true, 3, 6},  {true, 5000, 6},
                       {false, 1, 0}, {false, 3, 0}, {false, 5000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.insert ? "insert " : "remove ") << c.count);
        // The previous case emptied the last frame, so the stamps are written again.
        frames::Stamp_Store();
        iPaletteNum = 6;
        iFrame = M - 1;
        if (c.insert)
            Frame_Insert(c.count);
        else
            Frame_Remove(c.count);
        EXPECT_TRUE(frames::Same(frames::Store(M - 1), frames::Empty(c.palette)));
        EXPECT_TRUE(frames::Same(frames::Store(M - 2), Pattern(M - 2)));
        EXPECT_TRUE(frames::Same(frames::Store(M), Pattern(M)));
        EXPECT_EQ(iFrame, M - 1);
    }
}

// Both functions share a signature, which lets one table drive them. The store is not stamped
// again between cases because none of them may alter it.
TEST_F(DocumentUndoTest, ZeroOrNegativeCountsChangeNoFrame) {
    struct Case {
        const char* name;
        void (*op)(int);
        int count;
    } const cases[] = {{"insert", Frame_Insert, 0},  {"insert", Frame_Insert, -3},
                       {"remove", Frame_Remove, 0},  {"remove", Frame_Remove, -3},
                       {"insert", Frame_Insert, -M}, {"remove", Frame_Remove, -M}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.count);
        iFrame = 5;
        const frames::State before = frames::Take();
        c.op(c.count);
        EXPECT_TRUE(frames::Unchanged(before));
    }
}

// With count 3 the frames pushed out are 2618 to 2620, so a lit byte in 2617 raises no question.
// Count 3000 exceeds 2621, so even frame 0 is looked at.
TEST_F(DocumentUndoTest, InsertConfirmAsksOnlyWhenThePushedOutFramesHoldPixels) {
    struct Case {
        const char* name;
        int count;
        int litFrame; // frame given one lit pixel byte, or -1
        int litByte;
        bool asks;
    } const cases[] = {
        {"transition and palette only", 3, -1, 0, false},
        {"pixel in an inactive module slot", 3, 2621 - 3, 5 * 3 + 2, true}, // module 5, plane 2
        {"pixel in the last frame", 3, 2621 - 1, 0, true},
        {"pixel just before the frames looked at", 3, 2621 - 4, 0, false},
        {"count larger than the capacity looks at every frame", 3000, 0, 191, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Popups().clear();
        for (int f = 0; f < M; ++f) {
            Content onlyBytes;
            onlyBytes.tr = 0x7F;
            onlyBytes.pal = 9;
            frames::Put(f, onlyBytes);
        }
        if (c.litFrame >= 0) ucWorkspace[c.litFrame * FRAME_BYTES + c.litByte] = 0x10;
        iFrame = 0;
        const frames::State before = frames::Take();

        // True is expected in the asking cases too, although no answer is queued: the recorded
        // dialog then has to count as a yes.
        EXPECT_TRUE(Insert_Confirm(c.count));

        ASSERT_EQ(Popups().confirms.size(), c.asks ? 1u : 0u);
        // The snapshot is taken before inserting, so a restore undoes the insertion.
        EXPECT_TRUE(std::equal(before.ws.begin(), before.ws.begin() + M * FRAME_BYTES, ucUndoWorkspace));
        // Count 3 opens frames 0 to 2, and the old frame 0 moves to 3 with its 0x7F. Count 3000 is
        // cut to 2621, which leaves no old frame to look for.
        const int inserted = std::min(c.count, M);
        EXPECT_TRUE(frames::Same(frames::Store(inserted - 1), frames::Empty(0)));
        if (inserted < M) {
            EXPECT_EQ(ucTransition[inserted], 0x7F);
        }
    }
}

TEST_F(DocumentUndoTest, DeclinedInsertLeavesStoreAndSnapshotAlone) {
    // The snapshot gets content and a frame number that differ from the store's, so a snapshot
    // taken before the answer would overwrite them.
    for (int f = 0; f < M; ++f)
        frames::Put_Snapshot(f, Pattern(-1 - f));
    iUndoFrame = 33;
    iFrame = 10;
    Popups().confirmAnswers = {false};
    const frames::State before = frames::Take();

    EXPECT_FALSE(Insert_Confirm(2));

    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
    EXPECT_EQ(Popups().confirms[0].second, "Last frames are not empty!\n\nAre you sure?");
    EXPECT_TRUE(frames::Unchanged(before));
}
