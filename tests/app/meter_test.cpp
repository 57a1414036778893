// The memory meter beside the frame slider, through the real controls: frames in use, pages and the
// transfer time, after every edit that can move the end marker.
#include "app/app_fixture.h"
#include "app/meter.h"
#include "app/settings.h"

#include <QLabel>

namespace {

using MeterTest = AppTest;

// A control that is missing or isn't a label yields a text no test expects, so the comparison
// fails readably instead of following a null pointer.
std::string Meter() {
    auto* label = qobject_cast<QLabel*>(GetCtrlWidget(iPanelMain, MAIN_MEMORY));
    return label ? label->text().toStdString() : "no meter label";
}

// At 105 ms a page, 512 pages take 53760 ms, shown as 53.8 s. Without an end marker the whole
// module is sent, however few frames hold anything.
const char* TYPE0_NONE = "frames in use: all 2621 (0–2620), no end marker\n512 of 512 pages, 53.8 s to program";

TEST_F(MeterTest, SitsBesideTheFrameSliderAndShowsTheWholeModuleAtFirst) {
    QWidget* slider = Widget(MAIN_FRAME);
    QWidget* meter = Widget(MAIN_MEMORY);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isVisible());
    // The meter must begin at or beyond the slider's right edge. The two checks below ask only
    // that their heights overlap, not that they line up.
    EXPECT_GE(meter->geometry().left(), slider->geometry().right());
    EXPECT_LT(meter->geometry().top(), slider->geometry().bottom());
    EXPECT_GT(meter->geometry().bottom(), slider->geometry().top());
    EXPECT_EQ(Meter(), TYPE0_NONE);
}

TEST_F(MeterTest, FollowsAHoldSetToAndFrom63) {
    // through the hold field of frame 5: stream byte 149, two pages
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD, 5)); // not a marker yet
    Click(MAIN_NEXT);
    Click(MAIN_NEXT);
    Click(MAIN_NEXT);
    Click(MAIN_NEXT);
    Click(MAIN_NEXT);
    ASSERT_EQ(iFrame, 5);
    // A hold of 63 is the end marker. Frame 5 carries it and isn't counted, which leaves frames 0
    // to 4 in use.
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD, 63));
    EXPECT_EQ(Meter(), "frames in use: 5 (0–4), end marker in frame 5\n2 of 512 pages, 210 ms to program");
    // 62 is the longest ordinary hold, so one step down already takes the marker away.
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD, 62));
    EXPECT_EQ(Meter(), TYPE0_NONE);

    // through the set button on frame 0
    Click(MAIN_FIRST);
    // This way goes through the separate entry field and the set button, so the meter has to
    // follow that command as well as the frame's own hold field.
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD_ENTRY, 63));
    Click(MAIN_SET_HOLD);
    // No frame is in use, yet one page remains: the byte that holds the marker has to be sent too.
    EXPECT_EQ(Meter(), "frames in use: 0, end marker in frame 0\n1 of 512 pages, 105 ms to program");
    // and away again by undoing a removal of frame 0
    Click(MAIN_DELETE_FRAME);
    // The marker leaves together with the removed frame, and undo must bring back both the marker
    // and the meter text.
    EXPECT_EQ(Meter(), TYPE0_NONE);
    Click(MAIN_UNDO);
    EXPECT_EQ(Meter(), "frames in use: 0, end marker in frame 0\n1 of 512 pages, 105 ms to program");
}

TEST_F(MeterTest, FollowsTheHardwareTypeAndThePacing) {
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    EXPECT_EQ(Meter(), "frames in use: all 5041 (0–5040), no end marker\n1024 of 1024 pages, 1 min 48 s to program");
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    // The time is built with the same functions the meter uses, so this checks the wording and the
    // page count but does not fix the fast speed itself.
    EXPECT_EQ(Meter(), "frames in use: all 5041 (0–5040), no end marker\n1024 of 1024 pages, about " +
                           Duration_Text(Transfer_Estimate_Ms(1024, PACING_FAST)) + " to program (fast)");
    // The item is a toggle: choosing it again returns to standard pacing, which the exact text
    // after the switch back to type 0 confirms.
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    ASSERT_NO_FATAL_FAILURE(UseType(0));
    EXPECT_EQ(Meter(), TYPE0_NONE);
}

TEST_F(MeterTest, StartUpShowsTheRememberedPacing) {
    // The setting is made before the editor is shut down and started again, so the new meter can
    // know of it only through what was remembered.
    Settings_Set_Fast_Transfer(true);
    App_Shutdown();
    ASSERT_EQ(StartEditor(), 0);
    EXPECT_NE(Meter().find("about"), std::string::npos) << Meter();
    EXPECT_NE(Meter().find("(fast)"), std::string::npos) << Meter();
}

// An end marker at frame 0, in the middle and none, on both types, set and taken away through the
// Hold field of the frame as a user does.
TEST_F(MeterTest, CountsFramesAndPagesOfBothTypesThroughTheHoldField) {
    struct Case {
        int type;
        int frame; // -1: none
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "frames in use: 0, end marker in frame 0\n1 of 512 pages, 105 ms to program"},
        {0, 1310, "frames in use: 1310 (0–1309), end marker in frame 1310\n257 of 512 pages, 27.0 s to program"},
        {0, -1, TYPE0_NONE},
        {1, 0, "frames in use: 0, end marker in frame 0\n1 of 1024 pages, 105 ms to program"},
        {1, 2520, "frames in use: 2520 (0–2519), end marker in frame 2520\n513 of 1024 pages, 53.9 s to program"},
        {1, -1, "frames in use: all 5041 (0–5040), no end marker\n1024 of 1024 pages, 1 min 48 s to program"},
    };
    // All cases run in one editor, so each has to take its marker away again before the next one
    // starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.frame));
        ASSERT_NO_FATAL_FAILURE(UseType(c.type));
        if (c.frame >= 0) {
            ASSERT_NO_FATAL_FAILURE(GoTo(c.frame));
            ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD, 63));
        }
        // The page count comes from the marker's byte. A type 0 frame takes 25 stream bytes, so
        // frame 1310 ends at byte 32774. With 128 bytes to a page that is page 256, hence 257
        // pages.
        EXPECT_EQ(Meter(), c.text);
        if (c.frame >= 0) {
            ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD, 0));
            EXPECT_NE(Meter().find("no end marker"), std::string::npos) << Meter();
        }
    }
}

TEST_F(MeterTest, FollowsTheMarkerWhenFramesAreInsertedBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(GoTo(5));
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_HOLD, 63));
    ASSERT_EQ(Meter(), "frames in use: 5 (0–4), end marker in frame 5\n2 of 512 pages, 210 ms to program");
    ASSERT_NO_FATAL_FAILURE(GoTo(0));
    // Forty frames go in at frame 0, so the marker moves from frame 5 to 45.
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_INSERT_COUNT, 40));
    Click(MAIN_INSERT);
    // The data is checked before the text, so a failure tells whether the insertion or the meter
    // is wrong.
    ASSERT_EQ(ucTransition[45] & HOLD_MASK, END_MARKER);
    // frame 45's transition byte is stream byte 1149: page 8
    EXPECT_EQ(Meter(), "frames in use: 45 (0–44), end marker in frame 45\n9 of 512 pages, 945 ms to program");
}

TEST(MeterText, WordsTheFramesPagesAndTime) {
    struct Case {
        // The first number is the marker's frame or -1 for none. The second is the frame count
        // with the marker's frame included, so 2520 goes with 2521. Then come the pages needed and
        // the pages there are.
        Memory_Use use;
        Pacing pacing;
        const char* text;
    };
    const Case cases[] = {
        {{0, 1, 1, 512}, PACING_STANDARD, "frames in use: 0, end marker in frame 0\n1 of 512 pages, 105 ms to program"},
        {{2520, 2521, 513, 1024}, PACING_STANDARD,
         "frames in use: 2520 (0–2519), end marker in frame 2520\n513 of 1024 pages, 53.9 s to program"},
        {{-1, 2621, 512, 512}, PACING_STANDARD, TYPE0_NONE},
        {{-1, 5041, 1024, 1024}, PACING_STANDARD, "frames in use: all 5041 (0–5040), no end marker\n1024 of 1024 pages, 1 min 48 s to program"},
    };
    for (const Case& c : cases) EXPECT_EQ(Memory_Meter_Text(c.use, c.pacing), c.text);
    // Fast pacing is worded as an estimate, with "about" before the time and "(fast)" at the end.
    // Standard pacing has neither.
    EXPECT_EQ(Memory_Meter_Text({-1, 2621, 512, 512}, PACING_FAST),
              "frames in use: all 2621 (0–2620), no end marker\n512 of 512 pages, about " +
                  Duration_Text(Transfer_Estimate_Ms(512, PACING_FAST)) + " to program (fast)");
}

// The rows sit on both sides of each change of unit. 59949 ms still rounds to 59.9 s, but 59950
// would round to 60.0 s and so becomes 1 min 0 s. Seconds beside minutes are whole: 107520 ms is
// 47.52 s past the minute and shows as 48. Minutes are not turned into hours.
TEST(MeterText, DurationsForPeople) {
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0 ms"},           {105, "105 ms"},
                                                          {999, "999 ms"},       {1000, "1.0 s"},
                                                          {53760, "53.8 s"},     {59949, "59.9 s"},
                                                          {59950, "1 min 0 s"},  {107520, "1 min 48 s"},
                                                          {3600000, "60 min 0 s"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(Duration_Text(ms), text) << ms;
}

} // namespace
