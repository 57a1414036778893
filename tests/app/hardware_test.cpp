// The hardware type and module count rings, and the ranges that the controls keep their values in.
#include "app_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Table rows show as their name in test output.
template <typename T> auto operator<<(std::ostream& os, const T& row) -> decltype(row.name, os) {
    // The trailing return type refers to row.name, so this overload drops out for types without
    // that member, and numbers and strings keep their normal printing.
    return os << row.name;
}

// Type 0 dims these controls and type 1 enables them; the type switch test checks both directions.
constexpr int TYPE_1_CONTROLS[] = {MAIN_PALETTE_BUTTON, MAIN_SET_PALETTE, MAIN_PALETTE_AUTO_NEXT, MAIN_PALETTE_ENTRY,
                                   MAIN_SETTING_1,      MAIN_SETTING_2,   MAIN_SETTING_3};
// Their maximum is the number of frames, one more than the highest index MAIN_FRAME can take,
// because a count may cover the whole animation.
constexpr int COUNT_CONTROLS[] = {MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT};

using AppHardwareTest = AppTest;

// Frames beyond the capacity of type 0, each recognisable, drawn in palette 0.
void StampUpperFrames() {
    // Covers 2621 to 5040, the indexes that exist under type 1 only, so frame 4000 is among them.
    for (int f = FRAMES_TYPE_0; f < FRAMES_TYPE_1; ++f) {
        frames::Content c = frames::Pattern(f);
        c.pal = 0;
        frames::Put(f, c);
    }
}

TEST_F(AppHardwareTest, TypeZeroOnFrame4000GoesToFrameZeroAndKeepsTheUpperFramesForTypeOne) {
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    StampUpperFrames();
    ASSERT_NO_FATAL_FAILURE(GoTo(4000));
    ASSERT_TRUE(ShowsFrame(4000));
    // Taken while frame 4000 is current, so the snapshot also holds that position; it is adjusted
    // before the comparison further down.
    const frames::State before = frames::Take();

    ASSERT_NO_FATAL_FAILURE(UseType(0));
    EXPECT_EQ(iMaxFrames, 2621);
    // Frame 4000 does not exist under type 0. The position goes to 0 and is not clamped to the
    // last valid index, 2620.
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(Value(MAIN_FRAME), 0);
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    EXPECT_EQ(Attribute(MAIN_FRAME, ATTR_MAX_VALUE), 2620);
    EXPECT_TRUE(ShowsFrame(0));
    for (int control : TYPE_1_CONTROLS) EXPECT_TRUE(Dimmed(control)) << "control " << control;
    for (int control : COUNT_CONTROLS) EXPECT_EQ(Attribute(control, ATTR_MAX_VALUE), 2621) << "control " << control;

    ASSERT_NO_FATAL_FAILURE(UseType(1));
    EXPECT_EQ(iMaxFrames, 5041);
    EXPECT_EQ(Attribute(MAIN_FRAME, ATTR_MAX_VALUE), 5040);
    for (int control : TYPE_1_CONTROLS) EXPECT_FALSE(Dimmed(control)) << "control " << control;
    for (int control : COUNT_CONTROLS) EXPECT_EQ(Attribute(control, ATTR_MAX_VALUE), 5041) << "control " << control;
    frames::State back = before;
    // Returning to type 1 does not return to frame 4000, so the position is the one part of the
    // snapshot expected to differ. Pixels and the rest must match, which shows that type 0 hid the
    // upper frames without erasing them.
    back.frame = 0;
    EXPECT_TRUE(frames::Unchanged(back));
    ASSERT_NO_FATAL_FAILURE(GoTo(4000));
    EXPECT_TRUE(ShowsFrame(4000));
    ASSERT_NO_FATAL_FAILURE(GoTo(5040));
    EXPECT_TRUE(ShowsFrame(5040));
}

// Unlike a change of the module count, which stops playback, a change of type in either direction
// must leave the play flag at 1.
TEST_F(AppHardwareTest, ChoosingATypeLeavesPlaybackRunning) {
    ASSERT_NO_FATAL_FAILURE(Play());
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    EXPECT_EQ(ucPlayFlag, 1);
    ASSERT_NO_FATAL_FAILURE(UseType(0));
    EXPECT_EQ(ucPlayFlag, 1);
}

// ---- Module count -------------------------------------------------------------------------------

struct CountCase {
    const char* name;
    int count; // modules minus one, also the ring index
};

class AppModuleCountTest : public AppTest, public ::testing::WithParamInterface<CountCase> {};

// The pixels run diagonally, one per module: module 3 gets column 27, row 3.
TEST_P(AppModuleCountTest, ShowsTheModulesInUseRedrawsAndStopsPlayback) {
    const int count = GetParam().count;
    // A pixel in every module slot, so that each canvas shown has something to draw.
    for (int m = 0; m < 8; ++m) PutPixel(0, 8 * m + m % 8, m, 7);
    const frames::State before = frames::Take();
    // Playback has to be running first, or the zero flag checked after the choice would prove
    // nothing.
    ASSERT_NO_FATAL_FAILURE(Play());

    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, count));
    EXPECT_EQ(ucPlayFlag, 0);
    EXPECT_EQ(iModuleCount, count);
    for (int m = 0; m < 8; ++m) {
        // The ring index is itself the last visible module: 3 shows canvases 0 to 3 and hides 4 to
        // 7.
        EXPECT_EQ(Visible(iModule[m]), m <= count) << "module canvas " << m;
        EXPECT_EQ(Visible(iProgButton[m]), m <= count) << "program button " << m;
    }
    EXPECT_TRUE(ShowsFrame(0));
    EXPECT_TRUE(frames::Unchanged(before)); // hidden modules keep their pixels
}

INSTANTIATE_TEST_SUITE_P(Counts, AppModuleCountTest, ::testing::Values(CountCase{"Modules1", 0}, CountCase{"Modules4", 3}, CountCase{"Modules8", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppHardwareTest, HiddenModulesShowTheirPixelsAgain) {
    PutPixel(0, 12, 4, 7); // module 1
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 0));
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 1));
    // Reads the canvas and not the stored pixel, so a canvas that reappears without being redrawn
    // fails here.
    EXPECT_EQ(Led(12, 4), WHITE);
}

// ---- Ranges -------------------------------------------------------------------------------------

struct RangeCase {
    const char* name;
    int control;
    int set;
    // The value read back after the control has forced the set value into its range.
    int expected;
};

class AppRangeTest : public AppTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(AppRangeTest, ValuesStayWithinTheControlRange) {
    const RangeCase& r = GetParam();
    // An out-of-range value is clamped to the nearest limit, not rejected: the module count turns
    // 9 into 7 and -3 into 0.
    SetCtrlVal(iPanelMain, r.control, r.set);
    EXPECT_EQ(Value(r.control), r.expected);
}

// The frame rows rely on the fixture starting with type 0: 9999 becomes 2620 for the slider, an
// index, but 2621 for the counts.
INSTANTIATE_TEST_SUITE_P(
    Controls, AppRangeTest,
    ::testing::Values(RangeCase{"ModuleCountAbove", MAIN_MODULE_COUNT, 9, 7},
                      RangeCase{"ModuleCountBelow", MAIN_MODULE_COUNT, -3, 0},
                      RangeCase{"HardwareAbove", MAIN_HARDWARE, 5, 1},
                      RangeCase{"HoldEntry", MAIN_HOLD_ENTRY, 99, 63},
                      RangeCase{"FadeEntry", MAIN_FADE_ENTRY, 7, 3},
                      RangeCase{"PaletteEntry", MAIN_PALETTE_ENTRY, 200, 63},
                      RangeCase{"HoldField", MAIN_HOLD, 64, 63},
                      RangeCase{"FadeField", MAIN_FADE, 4, 3},
                      RangeCase{"MacroSlot", MAIN_MACRO_A_1, 9, 7},
                      RangeCase{"MacroSlotB", MAIN_MACRO_B_4, 12, 7},
                      RangeCase{"FrameSlider", MAIN_FRAME, 9999, 2620},
                      RangeCase{"CopyCount", MAIN_COPY_COUNT, 9999, 2621},
                      RangeCase{"InsertCount", MAIN_INSERT_COUNT, 9999, 2621},
                      RangeCase{"RemoveCount", MAIN_REMOVE_COUNT, 9999, 2621},
                      RangeCase{"CountBelow", MAIN_INSERT_COUNT, -1, 0},
                      RangeCase{"Setting", MAIN_SETTING_1, 300, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppHardwareTest, CountsAboveTheCapacityOfTypeOneStopAt5041) {
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    for (int control : COUNT_CONTROLS) {
        SetCtrlVal(iPanelMain, control, 99999);
        EXPECT_EQ(Value(control), 5041) << "control " << control;
    }
    SetCtrlVal(iPanelMain, MAIN_FRAME, 99999);
    EXPECT_EQ(Value(MAIN_FRAME), 5040);
}

TEST_F(AppHardwareTest, AHoldEntryAboveItsRangeNeverReachesTheFadeField) {
    // The hold fills the low six bits and the fade the two above. Here the fade is 2 and the hold
    // 0. Entry 99 is clamped to 63, or 0x3F, giving 0xBF; unclamped, 0x63 would set bit 6 and turn
    // the fade into 3.
    ucTransition[0] = 0x80;
    SetCtrlVal(iPanelMain, MAIN_HOLD_ENTRY, 99);
    Click(MAIN_SET_HOLD);
    EXPECT_EQ(ucTransition[0], 0xBF);
}

} // namespace
