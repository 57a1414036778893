// The edit history through real widgets: every kind of action records its entry, the History panel
// goes back to each state byte for byte, the marker and the steps, MAIN_UNDO after a jump, Load and
// New, and a thousand inserts at frame 0 of the largest animation within the memory bound.
#include "app/app_fixture.h"
#include "app/history_panel.h"
#include "document/history.h"
#include "project/project_file.h"

#include <QTemporaryDir>
#include <QTreeWidget>

#include <fstream>
#include <random>
#include <vector>

namespace {

// Everything an entry brings back.
struct State {
    // Full copies of the stores, including frames above the capacity of the current type, so a
    // change in a frame that cannot be shown is noticed too.
    std::vector<unsigned char> ws, tr, pal;
    int frame = 0, type = 0, modules = 0;
    bool operator==(const State&) const = default;
};

State Now() {
    State s;
    // sizeof serves as the element count here, which holds only while the workspace elements are
    // one byte each.
    s.ws.assign(ucWorkspace, ucWorkspace + sizeof ucWorkspace);
    s.tr.assign(ucTransition, ucTransition + STORE_FRAMES);
    s.pal.assign(ucPalette, ucPalette + STORE_FRAMES);
    s.frame = iFrame;
    s.type = iHardwareTyp;
    s.modules = iModuleCount;
    return s;
}

::testing::AssertionResult Same(const State& expected, const State& actual) {
    // Pixels are compared first and the first difference is reported by place: index 2 *
    // FRAME_BYTES + 5 reads as byte 5 of frame 2. Both states must come from Now, so that their
    // arrays have equal lengths.
    for (std::size_t i = 0; i < expected.ws.size(); ++i)
        if (expected.ws[i] != actual.ws[i])
            return ::testing::AssertionFailure()
                   << "pixel byte " << i % FRAME_BYTES << " of frame " << i / FRAME_BYTES;
    if (expected.tr != actual.tr) return ::testing::AssertionFailure() << "transition bytes";
    if (expected.pal != actual.pal) return ::testing::AssertionFailure() << "palette bytes";
    if (expected.frame != actual.frame)
        return ::testing::AssertionFailure() << "frame " << actual.frame << ", expected " << expected.frame;
    if (expected.type != actual.type || expected.modules != actual.modules)
        return ::testing::AssertionFailure() << "type or module count";
    return ::testing::AssertionSuccess();
}

// Linux only: the second number in statm is the resident set in pages, converted with a page size
// of 4096 bytes.
long Resident_Bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

class HistoryTest : public AppTest {
  protected:
    static QTreeWidget* List() {
        return qobject_cast<QTreeWidget*>(GetCtrlWidget(iPanelHistory, HISTORY_LIST));
    }
    // A count of -1 tells a missing list from an empty one.
    static int Rows() { return List() ? List()->topLevelItemCount() : -1; }
    static std::string Row(int row) { return List()->topLevelItem(row)->text(0).toStdString(); }
    // History indexes run from the oldest entry at 0, while panel rows run from the newest at 0,
    // so row = count - 1 - index.
    static std::string Newest() { return History_Name(History_Count() - 1); }
    static void Open_Panel() {
        // The assertions here only leave this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        Trigger(MENU_HISTORY);
        ASSERT_TRUE(PanelVisible(iPanelHistory));
        ASSERT_NE(List(), nullptr);
    }
    static void Click_Row(int row) {
        QTreeWidget* list = List();
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr) << "row " << row;
        // The item's rectangle is in viewport coordinates, so the row must be scrolled into view
        // before its centre can be clicked.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Centre of an LED inside its own module canvas, at 16 pixels per LED: column 10, row 5 gives
    // (40, 88) on the canvas of module 1.
    static QPoint Cell(int column, int row) { return QPoint(16 * (column % 8) + 8, 16 * row + 8); }
    // Picks the canvas from the column and leaves the button down; the caller must send the
    // release to the same canvas.
    static void Press(Qt::MouseButton button, int column, int row) {
        QTest::mousePress(Widget(iModule[column / 8]), button, {}, Cell(column, row));
    }
    // A drag along a row of module 0, press to release.
    static void Stroke(Qt::MouseButton button, int row, int from, int to) {
        // All events go to the canvas of module 0, so both columns must stay below 8; Cell would
        // wrap a larger one round to the left.
        QWidget* canvas = Widget(iModule[0]);
        QTest::mousePress(canvas, button, {}, Cell(from, row));
        for (int c = from + 1; c <= to; ++c)
            QTest::mouseMove(canvas, Cell(c, row));
        QTest::mouseRelease(canvas, button, {}, Cell(to, row));
    }
    static std::string Title() { return GetPanelWidget(iPanelMain)->windowTitle().toStdString(); }
};

TEST_F(HistoryTest, EachActionIsAnEntryAndThePanelBringsBackEveryStateByteForByte) {
    // Both lists are indexed like the history itself, with "Start" at 0, so an entry's index finds
    // its expected state and name.
    std::vector<State> states{Now()};
    std::vector<std::string> names{"Start"};
    // Call this right after an action: it checks the newest entry's name and keeps the state that
    // the entry must bring back later.
    auto recorded = [&](const std::string& name) {
        EXPECT_EQ(Newest(), name);
        states.push_back(Now());
        names.push_back(name);
    };
    Click(iColor[3]);
    Stroke(Qt::LeftButton, 2, 1, 4);
    recorded("Stroke (4 LEDs) in frame 0");
    Click(MAIN_FILL_MODE);
    Press(Qt::LeftButton, 10, 5);
    QTest::mouseRelease(Widget(iModule[1]), Qt::LeftButton, {}, Cell(10, 5));
    recorded("Fill in frame 0");
    Click(MAIN_PEN_MODE);
    Stroke(Qt::RightButton, 2, 2, 3);
    recorded("Erase in frame 0");
    Type(MAIN_COPY_COUNT, 1);
    Click(MAIN_COPY);
    EXPECT_EQ(History_Count(), 4) << "a copy changes nothing";
    // Moving to frame 3 adds no entry of its own, but the names of the entries that follow carry
    // the frame.
    GoTo(3);
    Click(MAIN_PASTE);
    recorded("Paste 1 frame at 3");
    Click(MAIN_SHIFT_LEFT);
    recorded("Shift left");
    Type(MAIN_HOLD_ENTRY, 5);
    Click(MAIN_SET_HOLD);
    recorded("Set hold 5 in frame 3");
    // "Start" plus six recorded actions; the copy and the frame change are not among them.
    ASSERT_EQ(History_Count(), 7);

    ASSERT_NO_FATAL_FAILURE(Open_Panel());
    ASSERT_EQ(Rows(), 7);
    EXPECT_EQ(Row(0), "\u25B6 Set hold 5 in frame 3");
    EXPECT_EQ(List()->topLevelItem(0)->text(1).toStdString(), "3");
    EXPECT_EQ(Row(6), "  Start");
    // Back to each state in turn, then forward again, and a jump across.
    for (int index : {5, 4, 3, 2, 1, 0, 3, 6, 0}) {
        // Turns a history index into a panel row: with seven entries, index 5 is row 1 and index 0
        // is row 6.
        ASSERT_NO_FATAL_FAILURE(Click_Row(6 - index));
        EXPECT_TRUE(Same(states[static_cast<std::size_t>(index)], Now()))
            << names[static_cast<std::size_t>(index)];
        EXPECT_TRUE(ShowsFrame(iFrame)) << names[static_cast<std::size_t>(index)];
        EXPECT_EQ(History_Marker(), index);
        EXPECT_EQ(Row(6 - index), "\u25B6 " + names[static_cast<std::size_t>(index)]);
        EXPECT_EQ(Value(HISTORY_LIST, iPanelHistory), 6 - index);
        for (int r = 0; r < 7; ++r) {
            if (r == 6 - index) continue;
            // Rows without the marker begin with two spaces in its place, so this prefix proves
            // that the marker is absent.
            EXPECT_EQ(Row(r).rfind("  ", 0), 0u) << "only one row has the marker";
        }
        EXPECT_EQ(History_Count(), 7) << "a jump adds no entry";
    }
    // At the start the animation is what was opened: the title's mark goes.
    EXPECT_EQ(Title(), "Untitled \u2013 QOBrista");
    // Row 0 is the newest entry, which differs from the opened animation, so the asterisk has to
    // return.
    ASSERT_NO_FATAL_FAILURE(Click_Row(0));
    EXPECT_EQ(Title(), "Untitled* \u2013 QOBrista");
}

TEST_F(HistoryTest, UndoAfterAJumpTakesTheJumpBackAndARestoreAfterARestoreGivesTheSameState) {
    Click(iColor[5]);
    Stroke(Qt::LeftButton, 1, 0, 6);
    Stroke(Qt::LeftButton, 4, 2, 3);
    const State beforeJump = Now();
    ASSERT_NO_FATAL_FAILURE(Open_Panel());
    ASSERT_NO_FATAL_FAILURE(Click_Row(2)); // Start
    EXPECT_FALSE(Same(beforeJump, Now()));
    // The undo takes back the jump to "Start" and not the last stroke, so both strokes reappear.
    Click(MAIN_UNDO);
    EXPECT_TRUE(Same(beforeJump, Now()));
    // A second undo lands on the same state and does not switch back to the empty start.
    Click(MAIN_UNDO);
    EXPECT_TRUE(Same(beforeJump, Now()));
    // The undo is an entry of its own at the end: nothing was lost, and the marker shows it.
    EXPECT_EQ(Newest(), "Undo");
    EXPECT_EQ(History_Marker(), History_Count() - 1);
    EXPECT_EQ(Row(0), "\u25B6 Undo");
}

TEST_F(HistoryTest, StepsMoveTheMarkerAndAnEditBehindTheNewestKeepsWhatWasAhead) {
    EXPECT_EQ(GetMenuItemAction(iPanelMain, MENU_STEP_BACK)->shortcut().toString().toStdString(),
              "Ctrl+Alt+Z");
    EXPECT_EQ(GetMenuItemAction(iPanelMain, MENU_STEP_FORWARD)->shortcut().toString().toStdString(),
              "Ctrl+Alt+Shift+Z");
    EXPECT_EQ(GetMenuItemAction(iPanelMain, MENU_HISTORY)->shortcut().toString().toStdString(), "Ctrl+H");
    Click(iColor[7]);
    // Index 0 is the state before any stroke and index k the state after k strokes, matching the
    // history indexes.
    std::vector<State> states{Now()};
    for (int row = 0; row < 3; ++row) {
        Stroke(Qt::LeftButton, row, 0, row + 1);
        states.push_back(Now());
    }
    // Three strokes leave the marker at 3, so two steps back reach 1.
    Trigger(MENU_STEP_BACK);
    Trigger(MENU_STEP_BACK);
    EXPECT_TRUE(Same(states[1], Now()));
    Trigger(MENU_STEP_FORWARD);
    EXPECT_TRUE(Same(states[2], Now()));
    Trigger(MENU_STEP_BACK);
    Trigger(MENU_STEP_BACK);
    Trigger(MENU_STEP_BACK); // at "Start": no further
    EXPECT_TRUE(Same(states[0], Now()));
    EXPECT_EQ(History_Marker(), 0);
    // An edit made with the marker at 0 is added at the end, as index 4, and does not cut off the
    // three strokes. That makes five entries with "Start".
    Click(MAIN_SHIFT_DOWN);
    EXPECT_EQ(History_Count(), 5);
    EXPECT_EQ(Newest(), "Shift down");
    // The strokes ahead of the marker are still there.
    History_Go(3);
    EXPECT_TRUE(Same(states[3], Now()));
    // Going forward from the last stroke at 3 reaches the shift at 4, although the shift was made
    // from the state at 0.
    Trigger(MENU_STEP_FORWARD);
    EXPECT_EQ(History_Marker(), 4);
    // The panel opened now shows all of it, the marker on the newest.
    ASSERT_NO_FATAL_FAILURE(Open_Panel());
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(Row(0), "\u25B6 Shift down");
}

TEST_F(HistoryTest, NewAndLoadAreEntriesAndUndoRightAfterThemBringsTheAnimationBackWhole) {
    // A fixed seed gives the same animation on every run, so a failure can be repeated.
    std::mt19937 random(4);
    for (int f = 0; f < 40; ++f) {
        // The colour is 1 to 7 and never 0, so each write lights an LED, in one of the first two
        // modules.
        PutPixel(f, static_cast<int>(random() % 16), static_cast<int>(random() % 8),
                 static_cast<unsigned char>(1 + random() % 7));
        ucTransition[f] = static_cast<unsigned char>(random());
        ucPalette[f] = static_cast<unsigned char>(random() % 64);
    }
    // The loop writes straight to the stores, past the history. A recorded action is needed to get
    // that content into an entry before it is cleared.
    Click(MAIN_SHIFT_RIGHT); // recorded, so the animation above is an entry
    const State drawn = Now();
    Trigger(MENU_CLEAR_ALL);
    EXPECT_EQ(Newest(), "New");
    Click(MAIN_UNDO);
    EXPECT_TRUE(Same(drawn, Now()));

    // A file of the other type and eight modules.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<unsigned char> ws(sizeof ucWorkspace), tr(STORE_FRAMES), pal(STORE_FRAMES);
    for (auto& b : ws)
        b = static_cast<unsigned char>(random());
    for (auto& b : tr)
        b = static_cast<unsigned char>(random() % 62);
    for (auto& b : pal)
        b = static_cast<unsigned char>(random() % 64);
    const unsigned char settings[3] = {1, 2, 3};
    // The length and the packing must be given the same first two numbers, or the image would not
    // fit its buffer. The 7 is the module count minus one, as in iModuleCount.
    std::vector<unsigned char> image(static_cast<std::size_t>(Project_File_Length(2, 7)));
    Project_Pack(image.data(), 2, 7, ws.data(), tr.data(), pal.data(), settings);
    const std::string path = dir.filePath("ani.qob").toStdString();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is opened below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    const State beforeLoad = Now();
    // The answer must be queued before the menu is triggered, since the file dialog asks for it
    // during that call.
    Popups().fileAnswers.emplace_back(FILE_SELECT_EXISTING, path);
    Trigger(MENU_OPEN);
    ASSERT_EQ(Newest(), "Load ani.qob");
    EXPECT_EQ(iHardwareTyp, 1);
    EXPECT_EQ(iModuleCount, 7);
    const State loaded = Now();
    Click(MAIN_UNDO);
    // The snapshot holds the frames below the capacity in force when it was taken.
    const State undone = Now();
    // Type 0 was in force before the load, so only frames below its capacity are compared after
    // the undo.
    for (std::size_t i = 0; i < static_cast<std::size_t>(FRAMES_TYPE_0) * FRAME_BYTES; ++i)
        ASSERT_EQ(undone.ws[i], beforeLoad.ws[i]) << "byte " << i;
    for (int f = 0; f < FRAMES_TYPE_0; ++f)
        ASSERT_EQ(undone.tr[f], beforeLoad.tr[f]) << "frame " << f;

    // The entry before the load brings back its type and module count too, and the load's entry
    // the file's.
    ASSERT_NO_FATAL_FAILURE(Open_Panel());
    // The count cancels out and leaves 2. From the top, the rows are the undo of the load, the
    // load itself, and the earlier undo of New.
    const int beforeRow = History_Count() - 1 - (History_Count() - 3); // the entry before "Load ani.qob"
    ASSERT_EQ(Row(beforeRow), "  Undo");
    ASSERT_NO_FATAL_FAILURE(Click_Row(beforeRow));
    // Going through the history entry, the whole state must match, including the upper frames that
    // the check after the undo leaves out.
    EXPECT_TRUE(Same(beforeLoad, Now()));
    EXPECT_EQ(Value(MAIN_HARDWARE), 0);
    EXPECT_EQ(Value(MAIN_MODULE_COUNT), beforeLoad.modules);
    EXPECT_EQ(Visible(iModule[7]), false);
    // A jump adds no entry, so the rows have not moved and the load is still one row above.
    ASSERT_NO_FATAL_FAILURE(Click_Row(beforeRow - 1));
    EXPECT_TRUE(Same(loaded, Now()));
    EXPECT_TRUE(Visible(iModule[7]));
    EXPECT_TRUE(ShowsFrame(0));
}

TEST_F(HistoryTest, AThousandInsertsAtFrameZeroOfTheLargestAnimationStayWithinTheBound) {
    UseType(1);
    Choose(MAIN_MODULE_COUNT, 7);
    ASSERT_EQ(iModuleCount, 7);
    std::mt19937 random(8);
    for (auto& b : ucWorkspace)
        b = static_cast<unsigned char>(random());
    // Values from 1 to 61 leave out 0, so a zero found later can only belong to an inserted frame.
    for (int f = 0; f < STORE_FRAMES; ++f)
        ucTransition[f] = static_cast<unsigned char>(1 + random() % 61);
    // Puts the directly written content into an entry of its own, so that it is not counted as
    // part of the first insert.
    History_Record("Filled");
    Show_Display(0);
    Type(MAIN_INSERT_COUNT, 1);
    GoTo(0);
    // Both baselines are taken after the filled animation is recorded, so the limits cover only
    // what the thousand inserts add.
    const long bytesBefore = History_Bytes();
    const long residentBefore = Resident_Bytes();
    for (int i = 0; i < 1000; ++i)
        Click(MAIN_INSERT);
    const long grown = Resident_Bytes() - residentBefore;
    EXPECT_EQ(Newest(), "Insert 1 frame at 0");
    EXPECT_EQ(History_Dropped(), 0);
    EXPECT_GE(History_Count(), 1000);
    // The process memory is measured besides the history's own count, so growth that the history
    // does not report still fails the test. The limit is 64 MiB.
    EXPECT_LT(grown, 64L << 20) << grown;
    EXPECT_LT(History_Bytes() - bytesBefore, 64L << 20);
    // The oldest insert's state is still whole.
    const int first = History_Count() - 1000;
    History_Go(first);
    // After one insert, frame f holds what was in f - 1, which was never 0; only the new frame 0
    // has a zero transition.
    for (int f = 1; f < STORE_FRAMES; ++f)
        ASSERT_NE(ucTransition[f], 0) << "frame " << f; // random, shifted by one
    EXPECT_EQ(ucTransition[0], 0);
}

TEST_F(HistoryTest, MovingThroughFramesRecordsNothingAndAnUnrecordedChangeIsCaughtAfterTheEvent) {
    Click(MAIN_NEXT);
    Click(MAIN_NEXT);
    Click(MAIN_PREV);
    EXPECT_EQ(History_Count(), 1);
    // A change no action recorded (as a later feature might forget to): the next user event finds it.
    PutPixel(1, 3, 3, 6);
    // The click that finds the change also moves on, but the entry is named after frame 1, where
    // the edit was made.
    Click(MAIN_NEXT);
    ASSERT_EQ(History_Count(), 2);
    EXPECT_EQ(Newest(), "Edit in frame 1");
    const State changed = Now();
    Trigger(MENU_STEP_BACK);
    EXPECT_EQ(PixelOf(1, 3, 3), 0);
    Trigger(MENU_STEP_FORWARD);
    EXPECT_EQ(PixelOf(1, 3, 3), 6);
    // Steps only move the marker, and the caught change must not be recorded a second time.
    EXPECT_EQ(History_Count(), 2);
    EXPECT_TRUE(Same(changed, Now()));
}

TEST(HistoryText, RowsAndReach) {
    EXPECT_EQ(History_Reach_Text(12, 0, 0), "Reaches back to the start: 12 entries.");
    const std::string reach = History_Reach_Text(1000, 250, 0);
    // Only the part up to "to " and the number let go are compared; what the text says in between
    // is left open.
    EXPECT_EQ(reach.rfind("Reaches back 1000 entries, to ", 0), 0u) << reach;
    EXPECT_NE(reach.find("250 older entries were let go"), std::string::npos) << reach;
    const std::string row = History_Row_Text("Fill in frame 4", 4, 0, false);
    // Name, frame and a further column are separated by tabs. The first 20 characters are two
    // spaces for the absent marker, 15 for the name, and the frame between two tabs; the rest is
    // not compared.
    EXPECT_EQ(row.substr(0, 20), "  Fill in frame 4\t4\t");
}

} // namespace
