// The Select tool, moves by drag and by keys, the region clipboard with its floating paste and the
// system clipboard's picture, and the transforms, through real mouse and key events.
#include "app/app_fixture.h"
#include "app/view.h"
#include "document/history.h"
#include "document/selection.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {

class SelectionTest : public MainWindowTest, public ::testing::WithParamInterface<int> {
  protected:
    static QPoint At(int column, int row) {
        const int cell = GRID_CELL * View_Zoom();
        return QPoint(cell * column + cell / 2, cell * row + cell / 2);
    }
    // A drag from one LED to another; the pressed canvas receives the whole drag.
    static void DragFrom(int c0, int r0, int c1, int r1) {
        QWidget* pressed = Widget(iModule[c0 / 8]);
        QTest::mousePress(pressed, Qt::LeftButton, {}, At(c0 % 8, r0));
        QTest::mouseMove(pressed, At(c1 - 8 * (c0 / 8), r1));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, At(c1 - 8 * (c0 / 8), r1));
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = GetPanelWidget(iPanelMain);
        QTest::keyClick(target, key, modifiers);
    }
    static std::string Label(int control) {
        return qobject_cast<QLabel*>(Widget(control))->text().toStdString();
    }
    static void Zoom(int zoom) {
        while (View_Zoom() < zoom)
            Trigger(MENU_ZOOM_IN);
    }
};

TEST_P(SelectionTest, DragSelectsAcrossModulesAndDragInsideMovesWithOneSnapshot) {
    Zoom(GetParam());
    Choose(MAIN_MODULE_COUNT, 1); // 16 x 8
    PutPixel(0, 6, 2, 1);
    PutPixel(0, 9, 3, 4);
    PutPixel(0, 12, 2, 2); // where the moved colour 1 lands
    Show_Display(0);
    Click(MAIN_SELECT_TOOL);
    EXPECT_EQ(Label(MAIN_TOOL_LABEL), "Drawing: select");
    DragFrom(6, 2, 9, 3); // across the boundary of modules 0 and 1
    ASSERT_TRUE(sSelection.active);
    EXPECT_EQ(sSelection.region.x, 6);
    EXPECT_EQ(sSelection.region.w, 4);
    EXPECT_EQ(sSelection.region.h, 2);
    EXPECT_EQ(Label(MAIN_TRANSFORM_LABEL), "Selection 4x2");
    EXPECT_TRUE(Dimmed(MAIN_ROTATE_CW)) << "a 4 x 2 selection takes no quarter turn";
    // The outline is drawn in the gap left of column 6's LED on module 0, and erased again later.
    const QImage* canvas = GetCanvasImage(iPanelMain, iModule[0]);
    const int outline = static_cast<int>(canvas->pixel(16 * 6, 16 * 2 + 1) & 0xFFFFFF);
    EXPECT_TRUE(outline == 0xFFFFFF || outline == 0x000000) << std::hex << outline;

    const int entries = History_Count();
    DragFrom(6, 2, 12, 2); // grab colour 1 at (6, 2), drop it six to the right
    EXPECT_EQ(History_Count(), entries + 1) << "one history entry per move";
    EXPECT_EQ(History_Name(History_Marker()), "Move selection in frame 0");
    EXPECT_EQ(PixelOf(0, 6, 2), 0) << "what a move leaves is off";
    EXPECT_EQ(PixelOf(0, 12, 2), 1) << "what it covers is replaced";
    EXPECT_EQ(PixelOf(0, 15, 3), 4);
    EXPECT_EQ(sSelection.region.x, 12);
    EXPECT_EQ(sSelection.region.w, 4);

    Click(MAIN_UNDO); // the move took one snapshot
    EXPECT_EQ(PixelOf(0, 6, 2), 1);
    EXPECT_EQ(PixelOf(0, 12, 2), 2);
    EXPECT_EQ(PixelOf(0, 9, 3), 4);
    EXPECT_EQ(PixelOf(0, 15, 3), 0);

    // Mixed: the moved colour is ORed into what lies under it.
    Toggle(MAIN_PASTE_MODE);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(sSelection.active);
    EXPECT_EQ(static_cast<int>(canvas->pixel(16 * 6, 16 * 2 + 1) & 0xFFFFFF), 0x2b2b2b)
        << "the outline is gone";
    DragFrom(6, 2, 6, 2);
    DragFrom(6, 2, 12, 2);
    EXPECT_EQ(PixelOf(0, 12, 2), 3);
}

TEST_P(SelectionTest, KeysMoveByOneOrAModuleDeleteClearsAndARunOfPressesIsOneSnapshot) {
    Zoom(GetParam());
    Choose(MAIN_MODULE_COUNT, 2); // 24 x 8
    PutPixel(0, 1, 1, 5);
    Show_Display(0);
    Click(MAIN_SELECT_TOOL);
    DragFrom(0, 0, 2, 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    const int entries = History_Count();
    Key(Qt::Key_Down);
    EXPECT_EQ(History_Count(), entries) << "a run of presses amends its one entry";
    EXPECT_EQ(History_Name(History_Marker()), "Move selection in frame 0");
    EXPECT_EQ(PixelOf(0, 1, 1), 0);
    EXPECT_EQ(PixelOf(0, 10, 2), 5);
    EXPECT_EQ(sSelection.region.x, 9);
    EXPECT_EQ(sSelection.region.y, 1);
    Click(MAIN_UNDO); // three presses within a second: one move
    EXPECT_EQ(PixelOf(0, 1, 1), 5);
    EXPECT_EQ(PixelOf(0, 10, 2), 0);

    Trigger(MENU_SELECT_ALL);
    EXPECT_EQ(sSelection.region.w, 24);
    EXPECT_EQ(sSelection.region.h, 8);
    Key(Qt::Key_Delete);
    EXPECT_EQ(PixelOf(0, 1, 1), 0);
    Click(MAIN_UNDO);
    EXPECT_EQ(PixelOf(0, 1, 1), 5);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(sSelection.active);
    // Without a selection the arrows are not the selection's: the frame is left alone.
    Key(Qt::Key_Left);
    EXPECT_EQ(PixelOf(0, 1, 1), 5);
}

INSTANTIATE_TEST_SUITE_P(Zooms, SelectionTest, ::testing::Values(1, 3));

using RegionClipboardTest = SelectionTest;

TEST_F(RegionClipboardTest, CopyIntoAnotherFrameCarriedAcrossFramesAndPlacedWithEnter) {
    PutPixel(0, 3, 4, 6);
    PutPixel(0, 4, 4, 1);
    Show_Display(0);
    Click(MAIN_SELECT_TOOL);
    DragFrom(3, 4, 4, 4);
    Key(Qt::Key_C, Qt::ControlModifier);
    // The system clipboard holds a picture of one pixel per LED in the pen colours.
    const QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_EQ(picture.size(), QSize(2, 1));
    EXPECT_NE(picture.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(picture.pixel(0, 0), picture.pixel(1, 0));

    Click(MAIN_NEXT);
    Click(MAIN_NEXT); // frame 2
    const int entries = History_Count();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(sSelection.floating);
    EXPECT_EQ(History_Count(), entries + 1);
    EXPECT_EQ(History_Name(History_Marker()), "Paste region in frame 2");
    EXPECT_EQ(PixelOf(2, 3, 4), 6) << "pasted where it was copied from";
    Click(MAIN_PREV); // the floating region goes with the frame
    EXPECT_EQ(PixelOf(2, 3, 4), 0);
    EXPECT_EQ(PixelOf(1, 3, 4), 6);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    EXPECT_FALSE(sSelection.floating);
    EXPECT_EQ(PixelOf(1, 4, 4), 6);
    EXPECT_EQ(PixelOf(1, 5, 4), 1);
    EXPECT_EQ(PixelOf(0, 3, 4), 6) << "the copy's own frame is unchanged";

    // Cut: the region goes off, and comes back with a paste into three frames.
    Key(Qt::Key_Escape);
    DragFrom(4, 4, 5, 4);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(PixelOf(1, 4, 4), 0);
    Type(MAIN_TRANSFORM_COUNT, 3);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(PixelOf(f, 5, 4), 1) << f;
    EXPECT_EQ(PixelOf(4, 5, 4), 0);
}

TEST_F(RegionClipboardTest, AFrameChangedUnderAFloatingPasteIsNeverWrittenBack) {
    PutPixel(0, 0, 0, 5);
    PutPixel(0, 7, 7, 2); // what lies under the paste, and what Clear frame must take for good
    Show_Display(0);
    Click(MAIN_SELECT_TOOL);
    DragFrom(0, 0, 0, 0);
    Trigger(MENU_COPY_REGION);
    Key(Qt::Key_Escape);
    Trigger(MENU_PASTE_REGION);
    ASSERT_TRUE(sSelection.floating);
    Click(MAIN_CLEAR_FRAME);
    Key(Qt::Key_Right); // moves what the cleared frame holds there: nothing
    Key(Qt::Key_Return);
    Click(MAIN_NEXT);
    Click(MAIN_PREV);
    EXPECT_EQ(PixelOf(0, 7, 7), 0);
    EXPECT_EQ(PixelOf(0, 0, 0), 0);
    EXPECT_EQ(PixelOf(0, 1, 0), 0);
    EXPECT_EQ(PixelOf(1, 0, 0), 0) << "the ended paste did not follow to the next frame";
}

TEST_F(RegionClipboardTest, APictureOnTheSystemClipboardPastesAsNearestColours) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(0, 0, 0xFFFF0000u);
    picture.setPixel(2, 1, 0xFFFFFFFFu);
    QGuiApplication::clipboard()->setImage(picture);
    Trigger(MENU_PASTE_REGION);
    ASSERT_TRUE(sSelection.floating);
    Key(Qt::Key_Return);
    EXPECT_NE(PixelOf(0, 0, 0), 0);
    EXPECT_EQ(PixelOf(0, 1, 0), 0);
    EXPECT_EQ(PixelOf(0, 2, 1), 7) << "white is pen colour 7";
    // Copied back, the same LEDs give the same picture. The paste chose the Select tool.
    EXPECT_EQ(Label(MAIN_TOOL_LABEL), "Drawing: select");
    DragFrom(0, 0, 2, 1);
    Trigger(MENU_COPY_REGION);
    const QImage back = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(1, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(back.pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RegionClipboardTest, TheTextFieldKeepsItsCopyPasteAndSelectAllKeys) {
    PutPixel(0, 0, 0, 3);
    Show_Display(0);
    Click(MAIN_SELECT_TOOL);
    DragFrom(0, 0, 0, 0);
    auto* text = qobject_cast<QLineEdit*>(Widget(MAIN_TEXT));
    text->setText("HELLO");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "HELLO");
    EXPECT_EQ(sSelection.region.w, 1) << "Ctrl+A selected the text, not the chain";
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->text().toStdString(), "HELLOHELLO");
    EXPECT_FALSE(sSelection.floating);
    QTest::keyClick(text, Qt::Key_Delete); // nothing right of the cursor: the selection keeps its LED
    EXPECT_EQ(PixelOf(0, 0, 0), 3);
}

TEST_F(SelectionTest, TransformsActOnTheSelectionOrTheWholeChainOverNFrames) {
    Choose(MAIN_MODULE_COUNT, 1);
    for (int f = 0; f < 3; ++f)
        PutPixel(f, 0, 0, 1);
    PutPixel(0, 8, 0, 2);
    Show_Display(0);
    EXPECT_EQ(Label(MAIN_TRANSFORM_LABEL), "Whole chain");
    EXPECT_FALSE(Dimmed(MAIN_ROTATE_CW));
    Click(MAIN_ROTATE_CW); // each module on its own: (0, 0) goes to (7, 0) of its module
    EXPECT_EQ(PixelOf(0, 7, 0), 1);
    EXPECT_EQ(PixelOf(0, 15, 0), 2);
    EXPECT_EQ(PixelOf(1, 0, 0), 1) << "one frame only";
    Click(MAIN_UNDO);
    EXPECT_EQ(PixelOf(0, 0, 0), 1);

    Type(MAIN_TRANSFORM_COUNT, 2);
    Click(MAIN_FLIP_H); // the whole chain of 16, frames 0 and 1
    EXPECT_EQ(History_Name(History_Marker()), "Flip horizontal in frames 0–1");
    EXPECT_EQ(PixelOf(0, 15, 0), 1);
    EXPECT_EQ(PixelOf(0, 7, 0), 2);
    EXPECT_EQ(PixelOf(1, 15, 0), 1);
    EXPECT_EQ(PixelOf(2, 0, 0), 1);
    Click(MAIN_UNDO);

    Popups().choiceAnswers = {1, 4}; // Replace colour: from 1 to 4
    Click(MAIN_SELECT_TOOL);
    DragFrom(0, 0, 3, 3);
    EXPECT_FALSE(Dimmed(MAIN_ROTATE_CW));
    Type(MAIN_TRANSFORM_COUNT, 1);
    Click(MAIN_REPLACE_COLOUR);
    EXPECT_EQ(PixelOf(0, 0, 0), 4);
    Trigger(MENU_INVERT); // within the 4 x 4 selection only
    EXPECT_EQ(PixelOf(0, 0, 0), 3);
    EXPECT_EQ(PixelOf(0, 1, 1), 7);
    EXPECT_EQ(PixelOf(0, 4, 0), 0);
    EXPECT_EQ(PixelOf(0, 8, 0), 2);
}

} // namespace
