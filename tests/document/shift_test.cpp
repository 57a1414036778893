// Frame shifts and the frame step, checked against a column/row model of the frame.
#include "document/frame_fixture.h"
#include "document/shift.h"
#include "document/store.h"
#include "document/undo.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using frames::Pattern;

namespace {

// Colour of every column 0..63 of every row, active or not: the whole 192 bytes of a frame.
using Grid = std::array<std::array<unsigned char, 64>, 8>;

// Reads the frame straight from ucWorkspace whatever iFrame says, and returns a copy, so a grid
// taken before a shift stays valid as the reference afterwards.
Grid Read_Grid(int f) {
    Grid g{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            g[y][x] = Frame_Get_Pixel(ucWorkspace + f * FRAME_BYTES, x, y);
    return g;
}

// What a shift must do, said in columns and rows: vertical shifts move every column, horizontal
// ones only the active width.
Grid Shifted(const Grid& g, Direction d, int width) {
    // Starting from a copy keeps the columns at and beyond width for horizontal shifts. Each cell
    // is read from g, not out, so a moved colour cannot be moved twice. With width 16, DIR_LEFT
    // gives column 7 the old column 8, empties column 15 and leaves column 16 alone.
    Grid out = g;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) {
            switch (d) {
            case DIR_UP:
                out[y][x] = y < 7 ? g[y + 1][x] : 0;
                break;
            case DIR_DOWN:
                out[y][x] = y > 0 ? g[y - 1][x] : 0;
                break;
            case DIR_LEFT:
                if (x < width) out[y][x] = x < width - 1 ? g[y][x + 1] : 0;
                break;
            case DIR_RIGHT:
                if (x < width) out[y][x] = x > 0 ? g[y][x - 1] : 0;
                break;
            }
        }
    }
    return out;
}

// Fills all the pixel bytes, inactive module slots included. The fixed seed makes a failing frame
// come back identically on the next run.
void Random_Frame(int f, unsigned seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < FRAME_BYTES; ++i)
        ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(rng());
}

void Shift(Direction d) { Shift_Frame(d); }

const char* Name(Direction d) {
    // Indexed by the enum value, so the order here has to follow that of Direction.
    static const char* names[] = {"up", "down", "left", "right"};
    return names[d];
}

constexpr Direction kDirections[] = {DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT};

} // namespace

TEST(DocumentShiftTest, EveryShiftMatchesTheColumnModelForEveryChainLength) {
    // iModuleCount is one less than the chain length: these are chains of 1, 2, 4 and 8 modules,
    // or 8, 16, 32 and 64 active columns.
    for (int modules : {0, 1, 3, 7}) {
        for (Direction d : kDirections) {
            SCOPED_TRACE(testing::Message() << Name(d) << ", module count " << modules);
            // Stamped anew in each pass, since the neighbour checks below expect frames 5 and 7 to
            // hold their own patterns.
            frames::Stamp_Store();
            iModuleCount = modules;
            iFrame = 6;
            Random_Frame(6, 100u * modules + d);
            const Grid before = Read_Grid(6);
            const frames::Content old = frames::Store(6);

            Shift(d);

            EXPECT_EQ(Read_Grid(6), Shifted(before, d, Active_Width()));
            EXPECT_EQ(ucTransition[6], old.tr);
            EXPECT_EQ(ucPalette[6], old.pal);
            EXPECT_TRUE(frames::Same(frames::Store(5), Pattern(5)));
            EXPECT_TRUE(frames::Same(frames::Store(7), Pattern(7)));
        }
    }
}

TEST(DocumentShiftTest, ShiftLeftCarriesAcrossTheModuleBoundaryOnly) {
    // Two modules; module slot 2 holds bits that a horizontal shift must not touch.
    Set_Pixel(0, 1, 5);
    // Column 8 is bit 0 of module 1's bytes and must arrive as bit 7 of module 0's bytes, three
    // bytes earlier in the row.
    Set_Pixel(8, 1, 6);
    Set_Pixel(15, 1, 3);
    // If the shift ran past the active width, this bit would turn up in column 15, which is
    // expected to be empty below.
    ucWorkspace[1 * ROW_BYTES + 3 * 2] = 0x01; // column 16, row 1, plane 0 (inactive)
    Shift_Left();
    EXPECT_EQ(Get_Pixel(0, 1), 0); // the old column 0 is lost
    EXPECT_EQ(Get_Pixel(7, 1), 6); // column 8 moved into module 0
    EXPECT_EQ(Get_Pixel(14, 1), 3);
    EXPECT_EQ(Get_Pixel(15, 1), 0); // last active column comes in empty
    EXPECT_EQ(ucWorkspace[1 * ROW_BYTES + 3 * 2], 0x01);
}

TEST(DocumentShiftTest, ShiftRightDropsTheLastActiveColumn) {
    Set_Pixel(7, 4, 7);
    Set_Pixel(15, 4, 7);
    Shift_Right();
    EXPECT_EQ(Get_Pixel(8, 4), 7);
    EXPECT_EQ(Get_Pixel(0, 4), 0);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace, 16, 4), 0); // not carried into module 2's slot
}

TEST(DocumentShiftTest, ShiftUpThenDownIsNoIdentity) {
    iModuleCount = 0;
    Set_Pixel(2, 0, 4); // top row: lost by the shift up
    Set_Pixel(2, 5, 2);
    // Vertical shifts move whole rows, so this bit goes from row 5 to row 4 and back although only
    // module 0 is active.
    ucWorkspace[5 * ROW_BYTES + 3 * 6 + 1] = 0x80; // inactive module 6, moved with its row
    Shift_Up();
    EXPECT_EQ(ucWorkspace[4 * ROW_BYTES + 3 * 6 + 1], 0x80);
    Shift_Down();
    EXPECT_EQ(Get_Pixel(2, 0), 0);
    EXPECT_EQ(Get_Pixel(2, 5), 2);
    EXPECT_EQ(ucWorkspace[5 * ROW_BYTES + 3 * 6 + 1], 0x80);
}

TEST(DocumentShiftTest, EightShiftsLeftEmptyASingleModule) {
    iModuleCount = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Set_Pixel(x, y, 7);
    // After seven shifts the original column 7 stands in column 0; the eighth pushes it out.
    for (int i = 0; i < 7; ++i)
        Shift_Left();
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(Get_Pixel(0, y), 7) << y;
    Shift_Left();
    EXPECT_TRUE(frames::Same(frames::Store(0), frames::Content{}));
}

TEST(DocumentShiftTest, FrameStepAddsAShiftedCopyBehindTheCurrentFrame) {
    for (Direction d : kDirections) {
        SCOPED_TRACE(Name(d));
        frames::Stamp_Store();
        Random_Frame(3, 7u + d);
        ucTransition[3] = 0x45;
        ucPalette[3] = 9;
        frames::Put_Buffer(0, Pattern(-1));
        // A non-zero length, so that the 0 expected after the step shows that inserting a frame
        // empties the copy buffer.
        iCopyBufferLen = 4;
        iFrame = 3;
        const frames::Content three = frames::Store(3);
        const Grid before = Read_Grid(3);
        const int M = iMaxFrames;

        Frame_Step(d);

        EXPECT_EQ(iFrame, 4);
        EXPECT_EQ(Read_Grid(4), Shifted(before, d, Active_Width()));
        EXPECT_EQ(ucTransition[4], 0x45);
        EXPECT_EQ(ucPalette[4], 9);
        EXPECT_TRUE(frames::Same(frames::Store(3), three));
        // Frames behind the insertion move up by one: frame 5 now holds Pattern(4), and the old
        // last frame, Pattern(M - 1), drops out. Frame M lies beyond the capacity and must not
        // receive it.
        for (int f = 5; f < M; ++f)
            ASSERT_TRUE(frames::Same(frames::Store(f), Pattern(f - 1))) << f;
        EXPECT_TRUE(frames::Same(frames::Store(M), Pattern(M)));
        EXPECT_EQ(iCopyBufferLen, 0);
        // The snapshot holds the state before the step.
        EXPECT_EQ(iUndoFrame, 3);
        EXPECT_TRUE(frames::Same(frames::Snapshot(3), three));
        EXPECT_TRUE(frames::Same(frames::Snapshot(4), Pattern(4)));
        // The frame pushed out of the store survives in the snapshot.
        EXPECT_TRUE(frames::Same(frames::Snapshot(M - 1), Pattern(M - 1)));
    }
}

TEST(DocumentShiftTest, FrameStepAtTheLastFrameShiftsItInPlace) {
    frames::Stamp_Store();
    const int M = iMaxFrames;
    // With no room behind the last frame, the step inserts nothing: it shifts this frame itself,
    // leaves iFrame and the copy buffer as they were, and still takes the snapshot first.
    iFrame = M - 1;
    frames::Put_Buffer(0, Pattern(-1));
    iCopyBufferLen = 2;
    const Grid before = Read_Grid(M - 1);

    Frame_Step(DIR_RIGHT);

    EXPECT_EQ(iFrame, M - 1);
    EXPECT_EQ(Read_Grid(M - 1), Shifted(before, DIR_RIGHT, Active_Width()));
    EXPECT_EQ(ucTransition[M - 1], Pattern(M - 1).tr);
    EXPECT_TRUE(frames::Same(frames::Store(M - 2), Pattern(M - 2)));
    EXPECT_TRUE(frames::Same(frames::Store(M), Pattern(M)));
    EXPECT_EQ(iCopyBufferLen, 2);
    EXPECT_TRUE(frames::Same(frames::Buffer(0), Pattern(-1)));
    EXPECT_TRUE(frames::Same(frames::Snapshot(M - 1), Pattern(M - 1)));
}
