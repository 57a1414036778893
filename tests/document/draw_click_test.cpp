// The document operations inside the started editor: drawing by real clicks on the module
// canvases, the Edit panel log, the count controls written back and the paste-mode toggle.
#include "app/panels.h"
#include "document/draw.h"
#include "document/frame_fixture.h"
#include "document/shift.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "wiring/catalogue.h"

#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts the real editor for each test and drives it with mouse clicks on the module canvases or
// with direct calls of the document operations. A click given as chain column and row is turned
// into a module and a point on its canvas, and the results are read back from the frame store, the
// undo snapshot, the log text and the panel controls. The operations take their settings from
// shared globals such as ucPenColor, ucFill, iFrame and ucPlayFlag, so a test sets these before
// the action they govern. Expected values are likewise captured before the click, since the click
// overwrites what they are compared with.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Popups().clear();
        // A fatal failure in SetUp makes gtest skip the test body, so no test clicks on an editor
        // that did not start.
        ASSERT_EQ(StartEditor(), 0);
        M = iMaxFrames;
    }
    static QWidget* Canvas(int module) { return GetCtrlWidget(iPanelMain, iModule[module]); }
    // A click in the middle of the LED cell of chain column `column`, row `row`.
    static void Click(Qt::MouseButton button, int column, int row) {
        // Each module is eight columns wide: column 12 becomes module 1, local column 4. The added
        // half cell aims at the middle, where a rounding error of a pixel cannot select a
        // neighbour.
        Click_At(button, column / 8,
                 QPoint(GRID_CELL * (column % 8) + GRID_CELL / 2, GRID_CELL * row + GRID_CELL / 2));
    }
    static void Click_At(Qt::MouseButton button, int module, QPoint local) {
        QWidget* w = Canvas(module);
        // A fatal assertion returns from this helper only, not from the test that called it.
        ASSERT_NE(w, nullptr) << "module canvas " << module;
        QTest::mouseClick(w, button, {}, local);
    }
    static std::string Log() {
        // The text starts out empty so that a failed read does not return the log of an earlier
        // call. Returning a std::string copies it, which lets a test keep an old log while the
        // buffer is used again.
        static char text[65536];
        text[0] = 0;
        EXPECT_GE(GetCtrlVal(iPanelEdit, EDIT_LOG, text, sizeof text), 0);
        return text;
    }
    static int Value(int control) {
        // An unlikely start value makes a control that was never read stand out in the failure
        // message.
        int v = -12345;
        EXPECT_GE(GetCtrlVal(iPanelMain, control, &v), 0) << "control " << control;
        return v;
    }
    int M = 0;
};

// Both fixtures add nothing to EditorTest; they only sort the tests into two suites.
class DocumentDrawClickTest : public EditorTest {};
class DocumentPanelTest : public EditorTest {};

} // namespace

TEST_F(DocumentDrawClickTest, PenClickDrawsRedrawsAndLogsOnlyWhileTheEditPanelIsShown) {
    // The hidden case stands between two shown ones, so logging must also resume when the panel
    // comes back. Column 12 lies on the second module.
    struct Case {
        bool editShown;
        int column, row;
        const char* appended;
    } const cases[] = {{true, 3, 5, "3, 5, "}, {false, 4, 5, ""}, {true, 12, 0, "12, 0, "}};
    ucPenColor = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << (c.editShown ? " shown" : " hidden"));
        if (c.editShown)
            DisplayPanel(iPanelEdit);
        else
            HidePanel(iPanelEdit);
        const std::string before = Log();
        const frames::Content frame = frames::Store(iFrame);
        // A deep copy is needed because the same canvas is read again after the click has drawn on
        // it.
        const QImage canvasBefore = GetCanvasImage(iPanelMain, iModule[c.column / 8])->copy();

        Click(Qt::LeftButton, c.column, c.row);

        EXPECT_EQ(Get_Pixel(c.column, c.row), 4);
        EXPECT_EQ(Log(), before + c.appended);
        // The LED of the cell shows the new colour at once.
        const QPoint led(GRID_CELL * (c.column % 8) + GRID_CELL / 2, GRID_CELL * c.row + GRID_CELL / 2);
        EXPECT_NE(GetCanvasImage(iPanelMain, iModule[c.column / 8])->pixel(led), canvasBefore.pixel(led));
        // The snapshot was taken just before the pixel changed.
        EXPECT_TRUE(frames::Same(frames::Snapshot(iFrame), frame));
    }
}

TEST_F(DocumentDrawClickTest, RightClickErasesAndLogsWithoutASnapshot) {
    DisplayPanel(iPanelEdit);
    // Set before the left click, so that the snapshot this click takes already holds colour 7 at
    // (10, 0).
    Set_Pixel(10, 0, 7);
    ucPenColor = 2;
    Click(Qt::LeftButton, 1, 1); // the last snapshot: (10, 0) lit, (1, 1) dark
    ASSERT_EQ(Get_Pixel(1, 1), 2);
    const frames::State beforeErase = frames::Take();
    const std::string log = Log();

    Click(Qt::RightButton, 10, 0);

    EXPECT_EQ(Get_Pixel(10, 0), 0);
    EXPECT_EQ(Log(), log + "10, 0, ");
    // A snapshot taken by the erasing would hold colour 2 at (1, 1), where the old one is still
    // dark.
    EXPECT_TRUE(std::equal(beforeErase.uws.begin(), beforeErase.uws.end(), ucUndoWorkspace));
    Undo_Restore(); // takes back the left click and the erasing together
    EXPECT_EQ(Get_Pixel(10, 0), 7);
    EXPECT_EQ(Get_Pixel(1, 1), 0);
}

TEST_F(DocumentDrawClickTest, RightClickInFillModeErasesOnePixelOnly) {
    ucFill = 1;
    ucPenColor = 5;
    // The lit row is one connected region across both modules: a fill started at (9, 3) would
    // change all 16 pixels, not just one.
    for (int x = 0; x < 16; ++x)
        Set_Pixel(x, 3, 6);
    Click(Qt::RightButton, 9, 3);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(Get_Pixel(x, 3), x == 9 ? 0 : 6) << x;
    // This pixel was not lit by the test, so a fill spreading down from the erased pixel would
    // show here.
    EXPECT_EQ(Get_Pixel(9, 4), 0);
}

TEST_F(DocumentDrawClickTest, FillClickFillsTheRegionAndWritesNoLog) {
    DisplayPanel(iPanelEdit);
    ucFill = 1;
    ucPenColor = 3;
    const std::string log = Log();
    // The start lies on the second module of an empty frame, so the fill has to cross the module
    // border to reach column 0.
    Click(Qt::LeftButton, 9, 6);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Get_Pixel(x, y), 3) << x << "," << y;
    EXPECT_EQ(Log(), log);
    // The snapshot shows the frame before the fill: no pixel lit, transition 0 and the frame's own
    // palette.
    EXPECT_TRUE(frames::Same(frames::Snapshot(iFrame), frames::Empty(ucPalette[iFrame])));
}

TEST_F(DocumentDrawClickTest, ClicksOutsideTheGridOnlyTakeTheSnapshot) {
    struct Case {
        const char* name;
        int modules; // module count while clicking
        int module;
        // Relative to the module's canvas. At y = -1 a division that truncates towards zero would
        // give row 0 and draw there.
        QPoint local;
    } const cases[] = {
        {"left of the grid", 1, 0, QPoint(-1, 40)},
        {"above the grid, row -1 not 0", 1, 0, QPoint(40, -1)},
        {"above the grid by a whole cell", 1, 0, QPoint(40, -16)},
        {"below row 7", 1, 0, QPoint(40, 8 * GRID_CELL)},
        {"right of the last active column", 0, 1, QPoint(2 * GRID_CELL + 8, 3 * GRID_CELL + 8)},
    };
    DisplayPanel(iPanelEdit);
    ucPenColor = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iModuleCount = c.modules;
        // Pattern bytes are never 0, so the snapshot differs from an empty store and a newly taken
        // one is noticed.
        for (int f = 0; f < M; ++f)
            frames::Put_Snapshot(f, frames::Pattern(-1 - f));
        const frames::State before = frames::Take();
        const std::string log = Log();

        // The right click goes first because it must leave even the snapshot alone, while the left
        // click after it replaces the snapshot.
        Click_At(Qt::RightButton, c.module, c.local);
        EXPECT_TRUE(frames::Unchanged(before));

        Click_At(Qt::LeftButton, c.module, c.local);
        EXPECT_TRUE(std::equal(before.ws.begin(), before.ws.end(), ucWorkspace));
        // Only the first M frames are compared, the part of the snapshot that a left click is
        // expected to fill.
        EXPECT_TRUE(std::equal(before.ws.begin(), before.ws.begin() + M * FRAME_BYTES, ucUndoWorkspace));
        EXPECT_EQ(Log(), log);
    }
}

TEST_F(DocumentDrawClickTest, NothingHappensDuringPlaybackOrOnOtherEvents) {
    DisplayPanel(iPanelEdit);
    ucPenColor = 7;
    // A lit pixel gives the right click at (2, 2) something to erase if playback did not stop it.
    Set_Pixel(2, 2, 5);
    for (int f = 0; f < M; ++f)
        frames::Put_Snapshot(f, frames::Pattern(-1 - f));
    const std::string log = Log();

    ucPlayFlag = 1;
    const frames::State before = frames::Take();
    Click(Qt::LeftButton, 3, 3);
    Click(Qt::RightButton, 2, 2);
    EXPECT_TRUE(frames::Unchanged(before));
    // With playback over, only the kind of event can still keep Module_Draw from drawing.
    ucPlayFlag = 0;

    // The pointer now lies inside the grid; only the two click events may draw from it.
    for (int event : {EV_COMMIT, EV_VALUE_CHANGED, EV_CLOSE, EV_TIMER_TICK})
        Module_Draw(iPanelMain, MAIN_MODULE_0, event, nullptr, 0, 0);
    EXPECT_TRUE(frames::Unchanged(before));
    EXPECT_EQ(Log(), log);
}

TEST_F(DocumentPanelTest, CountControlsShowTheCountsReallyUsed) {
    struct Case {
        const char* name;
        void (*op)(int);
        int control;
        int fromEnd; // current frame, counted back from the capacity
        int asked, shown;
    } const cases[] = {
        {"copy cut at the end", Frame_Copy, MAIN_COPY_COUNT, 3, 5, 3},
        {"copy in the middle", Frame_Copy, MAIN_COPY_COUNT, 100, 2, 2},
        {"insert at the last frame", Frame_Insert, MAIN_INSERT_COUNT, 1, 4, 1},
        {"insert cut at the end", Frame_Insert, MAIN_INSERT_COUNT, 2, 3, 2},
        {"remove cut at the end", Frame_Remove, MAIN_REMOVE_COUNT, 2, 6, 2},
        {"remove at the last frame", Frame_Remove, MAIN_REMOVE_COUNT, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 9 is not among the expected counts, so a control that the operation fails to write is
        // caught.
        SetCtrlVal(iPanelMain, c.control, 9);
        ASSERT_EQ(Value(c.control), 9);
        // With fromEnd 3 the current frame is M - 3, leaving three frames up to the end: asking
        // for 5 copies shows 3.
        iFrame = M - c.fromEnd;
        c.op(c.asked);
        EXPECT_EQ(Value(c.control), c.shown);
    }

    SetCtrlVal(iPanelMain, MAIN_COPY_COUNT, 7);
    SetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, 7);
    // Frame 10 has a neighbour on its left, so the step really moves; it also sets both counts
    // back to 1.
    iFrame = 10;
    Frame_Step(DIR_LEFT);
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 1);
    EXPECT_EQ(Value(MAIN_INSERT_COUNT), 1);
}

TEST_F(DocumentPanelTest, PasteModeToggleChoosesBetweenMixingAndReplacing) {
    QWidget* toggle = GetCtrlWidget(iPanelMain, MAIN_PASTE_MODE);
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(Value(MAIN_PASTE_MODE), 0);

    iFrame = 0;
    Set_Pixel(4, 4, 1);
    ucTransition[0] = 0x12;
    ucPalette[0] = 3;
    Frame_Copy(1);

    // Rebuilds frame 1 before each paste, so the second paste does not start from the result of
    // the first. iFrame is set first because Set_Pixel draws into the current frame.
    auto prepare_target = [] {
        iFrame = 1;
        frames::Put(1, frames::Empty(7));
        ucTransition[1] = 0x30;
        Set_Pixel(4, 4, 2);
        Set_Pixel(5, 5, 6);
    };

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(Value(MAIN_PASTE_MODE), 1);
    prepare_target();
    Frame_Paste();
    // Neither colour alone gives 3; the bits of 1 and 2 joined do.
    EXPECT_EQ(Get_Pixel(4, 4), 3); // colour 1 over colour 2
    EXPECT_EQ(Get_Pixel(5, 5), 6); // dark in the buffer: kept
    // Mixing concerns the pixels only. Transition and palette come from the buffer as they are:
    // joined bits would give 0x32 and 7 instead.
    EXPECT_EQ(ucTransition[1], 0x12);
    EXPECT_EQ(ucPalette[1], 3);

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(Value(MAIN_PASTE_MODE), 0);
    prepare_target();
    Frame_Paste();
    EXPECT_EQ(Get_Pixel(4, 4), 1);
    // Replacing copies dark pixels too, so the 6 that mixing kept is gone.
    EXPECT_EQ(Get_Pixel(5, 5), 0);
    EXPECT_EQ(ucTransition[1], 0x12);
    EXPECT_EQ(ucPalette[1], 3);
}
