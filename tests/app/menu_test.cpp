// The menu bar: each item through its real action, shortcuts on the main window, and the items
// that must do nothing.
#include "app_fixture.h"

#include <QTimer>

#include <ostream>
#include <string>
#include <tuple>

namespace {

// Table rows show as their name in test output.
template <typename T> auto operator<<(std::ostream& os, const T& row) -> decltype(row.name, os) {
    return os << row.name;
}

using MenuTest = AppTest;
using frames::Content;

// Equal tags give equal content, so a test can rebuild the frame it expects by calling this again
// with the same tag instead of keeping a copy. Palette 0 is forced on every frame.
Content Plain(int tag) {
    Content c = frames::Pattern(tag);
    c.pal = 0;
    return c;
}

// ---- Clear all --------------------------------------------------------------------------------------

class MenuClearAllTest : public AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuClearAllTest, AsksStopsAndRedrawsAndClearsOnlyOnYes) {
    const bool yes = GetParam();
    // Frames at the start and the very last one are filled, so a clear that stopped short of
    // either end would be noticed.
    for (int f = 0; f < 30; ++f) frames::Put(f, Plain(f));
    frames::Put(iMaxFrames - 1, Plain(999));
    ASSERT_NO_FATAL_FAILURE(GoTo(12));
    // This clear is a logged edit. It gives the log an entry that has to survive a No and vanish
    // on a Yes.
    Click(MAIN_CLEAR_FRAME);
    frames::Put(12, Plain(77)); // after the last redraw
    // The canvas must be out of date at this point. Otherwise the redraw check after the answer No
    // would pass without any redraw.
    ASSERT_FALSE(ShowsFrame(12));
    frames::Put_Buffer(0, Plain(55));
    iCopyBufferLen = 1;
    ASSERT_NO_FATAL_FAILURE(Play());
    // The answer has to be in place before the item is triggered, because the question is asked
    // and answered inside Trigger.
    Popups().confirmDefault = yes;
    const frames::State before = frames::Take();

    Trigger(MENU_CLEAR_ALL);
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
    EXPECT_EQ(Popups().confirms[0].second, "All data will be lost!\n\nClear all frames?");
    // Playback stops on either answer, so this is checked before the two cases part.
    EXPECT_EQ(ucPlayFlag, 0);
    if (!yes) {
        // Refusing leaves all the data as it was, including the content put into frame 12 behind
        // the display. The redraw then brings that content to the canvas.
        EXPECT_TRUE(frames::Unchanged(before));
        EXPECT_TRUE(ShowsFrame(12)) << "answered no, but not redrawn";
        EXPECT_EQ(Log(), "New\n\nFrame Clear\n");
        return;
    }
    // ASSERT ends the test at the first frame that is not empty, rather than reporting thousands
    // of them.
    for (int f = 0; f < iMaxFrames; ++f) ASSERT_TRUE(frames::Same(frames::Store(f), frames::Empty(0))) << "frame " << f;
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    // The earlier Frame Clear entry is gone: clearing everything starts the log afresh, so the old
    // edit can't be listed any more.
    EXPECT_EQ(Log(), "New\n");
    EXPECT_TRUE(ShowsFrame(0));
    EXPECT_EQ(iCopyBufferLen, 1); // the copy buffer survives
    EXPECT_TRUE(frames::Same(frames::Buffer(0), Plain(55)));
}

// Bool() runs the test with false and then true. The lambda turns these into the readable suffixes
// No and Yes.
INSTANTIATE_TEST_SUITE_P(Answers, MenuClearAllTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Yes") : std::string("No"); });

// ---- The Frame menu ---------------------------------------------------------------------------------

struct FrameItemCase {
    // The name also becomes the test's suffix, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    int item;
    bool playing;
    int expected; // from frame 10
    bool playsAfter;
};

class MenuFrameTest : public AppTest, public ::testing::WithParamInterface<FrameItemCase> {};

// Starting from frame 10 keeps the results apart: Prev gives 9, Next 11 and First 0, while Play
// and Stop must stay on 10.
TEST_P(MenuFrameTest, ActsAsTheFrameButton) {
    const FrameItemCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(GoTo(10));
    if (c.playing) {
        ASSERT_NO_FATAL_FAILURE(Play());
    }
    Trigger(c.item);
    EXPECT_EQ(iFrame, c.expected);
    EXPECT_EQ(FrameLabel(), "FRAME: " + std::to_string(c.expected));
    // Moving to another frame ends playback, and choosing Play a second time neither stops it nor
    // changes the frame.
    EXPECT_EQ(ucPlayFlag, c.playsAfter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Items, MenuFrameTest,
                         ::testing::Values(FrameItemCase{"Prev", MENU_PREV, false, 9, false},
                                           FrameItemCase{"PrevWhilePlaying", MENU_PREV, true, 9, false},
                                           FrameItemCase{"Next", MENU_NEXT, false, 11, false},
                                           FrameItemCase{"NextWhilePlaying", MENU_NEXT, true, 11, false},
                                           FrameItemCase{"FirstWhilePlaying", MENU_FIRST, true, 0, false},
                                           FrameItemCase{"Play", MENU_PLAY, false, 10, true},
                                           FrameItemCase{"PlayWhilePlaying", MENU_PLAY, true, 10, true},
                                           FrameItemCase{"StopWhilePlaying", MENU_STOP, true, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Frame 2620 is the last of the 2621 frames the editor starts with. Next must neither run past it
// nor wrap round to frame 0.
TEST_F(MenuTest, NextAtTheLastFrameStays) {
    ASSERT_NO_FATAL_FAILURE(GoTo(2620));
    Trigger(MENU_NEXT);
    EXPECT_EQ(iFrame, 2620);
}

// ---- The Edit menu ---------------------------------------------------------------------------------

struct EditItemCase {
    const char* name;
    int item;
    int count; // the count control the item sets to 1 first, or 0
};

// The parameter pairs an item with whether playback is running, so the five items give ten tests.
class MenuEditTest : public AppTest, public ::testing::WithParamInterface<std::tuple<EditItemCase, bool>> {
  protected:
    // The base set-up has to come first, since the lines after it work on the running editor's
    // frames and controls. Derived tests then start on a drawn frame 10 amid frames that all
    // differ.
    void SetUp() override {
        AppTest::SetUp();
        for (int f = 0; f < 20; ++f) frames::Put(f, Plain(f));
        // Tags 200 and 201 lie outside the 0 to 19 used for the frames, so pasted content can't be
        // mistaken for a frame that was already there.
        frames::Put_Buffer(0, Plain(200));
        frames::Put_Buffer(1, Plain(201));
        iCopyBufferLen = 2;
        // Any value but 1 would do here. With 5 in all three controls, it shows which one an item
        // sets back to 1 and which it leaves alone.
        for (int control : {MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT}) SetCtrlVal(iPanelMain, control, 5);
        ASSERT_NO_FATAL_FAILURE(GoTo(10));
    }
};

TEST_P(MenuEditTest, RunsTheCommandWithACountOfOne) {
    const auto& [c, playing] = GetParam();
    if (playing) {
        ASSERT_NO_FATAL_FAILURE(Play());
    }
    // The snapshot comes last before the trigger, so every difference found later was made by the
    // menu item.
    const frames::State before = frames::Take();

    Trigger(c.item);
    // This runs before the playback branch on purpose: Copy, Insert and Remove set their count to
    // 1 even when playback then keeps the command from running. A case with count 0 matches none
    // of the controls, so all three must still read 5.
    for (int control : {MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT})
        EXPECT_EQ(Value(control), control == c.count ? 1 : 5) << "count control " << control;
    // Unlike the Frame menu items that move, an Edit item leaves playback running. It is refused
    // without touching a frame or adding to the log.
    if (playing) {
        EXPECT_TRUE(frames::Unchanged(before)) << "the command ran during playback";
        EXPECT_EQ(ucPlayFlag, 1);
        EXPECT_EQ(Log(), "New\n");
        return;
    }
    EXPECT_EQ(iFrame, 10);
    switch (c.item) {
    case MENU_CLEAR_FRAME:
        EXPECT_TRUE(frames::Same(frames::Store(10), frames::Empty(0)));
        EXPECT_EQ(Log(), "New\n\nFrame Clear\n");
        break;
    // The buffer held two frames, so a length of 1 shows that the copy replaced its content
    // instead of adding to it.
    case MENU_COPY:
        EXPECT_EQ(iCopyBufferLen, 1);
        EXPECT_TRUE(frames::Same(frames::Buffer(0), Plain(10)));
        break;
    // Paste takes its length from the copy buffer and not from a count control. Two buffered
    // frames overwrite 10 and 11, and frame 12 stays put because nothing is shifted.
    case MENU_PASTE:
        EXPECT_TRUE(frames::Same(frames::Store(10), Plain(200)));
        EXPECT_TRUE(frames::Same(frames::Store(11), Plain(201)));
        EXPECT_TRUE(frames::Same(frames::Store(12), Plain(12)));
        break;
    // One empty frame goes in at 10 and the old frame 10 moves up to 11. A count still at 5 would
    // have moved it to 15.
    case MENU_INSERT:
        EXPECT_TRUE(frames::Same(frames::Store(10), frames::Empty(0)));
        EXPECT_TRUE(frames::Same(frames::Store(11), Plain(10)));
        break;
    // With one frame removed, the later ones move down by one: 11 lands on 10 and 12 on 11.
    case MENU_REMOVE:
        EXPECT_TRUE(frames::Same(frames::Store(10), Plain(11)));
        EXPECT_TRUE(frames::Same(frames::Store(11), Plain(12)));
        break;
    }
    // Whatever the command, the frame before the current one is untouched and the canvas shows the
    // new content of frame 10.
    EXPECT_TRUE(frames::Same(frames::Store(9), Plain(9)));
    EXPECT_TRUE(ShowsFrame(10));
}

INSTANTIATE_TEST_SUITE_P(Items, MenuEditTest,
                         ::testing::Combine(::testing::Values(EditItemCase{"ClearFrame", MENU_CLEAR_FRAME, 0},
                                                              EditItemCase{"Copy", MENU_COPY, MAIN_COPY_COUNT},
                                                              EditItemCase{"Paste", MENU_PASTE, 0},
                                                              EditItemCase{"Insert", MENU_INSERT, MAIN_INSERT_COUNT},
                                                              EditItemCase{"Remove", MENU_REMOVE, MAIN_REMOVE_COUNT}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // For example, Copy with true becomes CopyWhilePlaying, while false
                             // adds nothing.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WhilePlaying" : "");
                         });

// ---- Open, save, Welcome and quit -------------------------------------------------------------------

class MenuFileTest : public AppTest, public ::testing::WithParamInterface<int> {};

// No file answer is queued in Popups, so the file question ends without a choice. Playback has to
// stop all the same.
TEST_P(MenuFileTest, StopsPlaybackAndChangesNothingWhenNoFileIsChosen) {
    for (int f = 0; f < 5; ++f) frames::Put(f, Plain(f));
    ASSERT_NO_FATAL_FAILURE(GoTo(3));
    ASSERT_NO_FATAL_FAILURE(Play());
    const Observed before = Observe();
    Trigger(GetParam());
    // The play flag is checked apart from the rest because it is the one thing here that must
    // change.
    EXPECT_EQ(ucPlayFlag, 0);
    EXPECT_TRUE(SameAs(before));
}

INSTANTIATE_TEST_SUITE_P(Items, MenuFileTest, ::testing::Values(MENU_OPEN, MENU_SAVE),
                         [](const auto& info) { return info.param == MENU_OPEN ? std::string("Open") : std::string("Save"); });

TEST_F(MenuTest, WelcomeStopsPlayback) {
    // The Welcome panel is open after start. It has to be closed first, or its being visible later
    // would prove nothing.
    Click(WELCOME_CLOSE, iPanelWelcome);
    ASSERT_FALSE(PanelVisible(iPanelWelcome));
    ASSERT_NO_FATAL_FAILURE(Play());
    Trigger(MENU_WELCOME);
    EXPECT_TRUE(PanelVisible(iPanelWelcome));
    EXPECT_EQ(ucPlayFlag, 0);
}

TEST_F(MenuTest, QuitEndsTheEventLoopWithZero) {
    // A timer of 0 ms fires only once the event loop below is running, so Quit is chosen from
    // inside the loop it has to end.
    QTimer::singleShot(0, [] { GetMenuItemAction(iPanelMain, MENU_QUIT)->trigger(); });
    // If Quit does nothing, this ends the loop after five seconds with 99. The test then fails
    // instead of hanging.
    QTimer::singleShot(5000, [] { QuitUserInterface(99); });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_TRUE(Popups().confirms.empty());
}

// ---- Shortcuts on the main window ----------------------------------------------------------------

struct ShortcutCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected; // frame, from 10
    bool playsAfter;
};

class MenuShortcutTest : public AppTest, public ::testing::WithParamInterface<ShortcutCase> {};

// The key is sent to the window itself and not to the menu, so the shortcut has to find its action
// on its own.
TEST_P(MenuShortcutTest, TheKeyRunsItsItem) {
    const ShortcutCase& c = GetParam();
    // The Welcome panel is closed so that the main window can become the active one. Qt runs a
    // window's shortcuts only while that window is active, hence the wait below.
    Click(WELCOME_CLOSE, iPanelWelcome);
    QWidget* window = GetPanelWidget(iPanelMain);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_NO_FATAL_FAILURE(GoTo(10));
    QTest::keyClick(window, c.key, c.modifiers);
    EXPECT_EQ(iFrame, c.expected);
    EXPECT_EQ(ucPlayFlag, c.playsAfter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuShortcutTest,
                         ::testing::Values(ShortcutCase{"PageDownNext", Qt::Key_PageDown, Qt::NoModifier, 11, false},
                                           ShortcutCase{"PageUpPrev", Qt::Key_PageUp, Qt::NoModifier, 9, false},
                                           ShortcutCase{"CtrlHomeFirst", Qt::Key_Home, Qt::ControlModifier, 0, false},
                                           ShortcutCase{"F5Play", Qt::Key_F5, Qt::NoModifier, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Items without an action ----------------------------------------------------------------------

class MenuInertTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuInertTest, SeparatorsTitlesAndUnknownIdsDoNothing) {
    const int item = GetParam();
    // EXPECT lets the test go on after a failure here, so the direct call to the callback is tried
    // in any case.
    EXPECT_EQ(GetMenuItemAction(iPanelMain, item), nullptr) << "item " << item << " can be chosen";
    for (int f = 0; f < 5; ++f) frames::Put(f, Plain(f));
    ASSERT_NO_FATAL_FAILURE(GoTo(3));
    ASSERT_NO_FATAL_FAILURE(Play());
    const Observed before = Observe();
    // What the menu callback does if such an id ever reaches it.
    Menu_Select(iPanelMain, item, nullptr, iPanelMain);
    EXPECT_TRUE(SameAs(before));
    // Playback must still be running. An id without a command therefore has to be turned away
    // before anything stops playback, as Open and Save do.
    EXPECT_EQ(ucPlayFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(Items, MenuInertTest,
                         ::testing::Values(MENU_SEPARATOR_1, MENU_SEPARATOR_2, MENU_SEPARATOR_3, MENU_FRAME_TITLE,
                                           MENU_SEPARATOR_4, MENU_EDIT_TITLE, 0, 1, 2, 24, 99, -1),
                         [](const auto& info) {
                             // A minus sign isn't allowed in a test name, so -1 gets a spelled-out
                             // one.
                             return info.param < 0 ? std::string("Minus1") : "Item" + std::to_string(info.param);
                         });

} // namespace
