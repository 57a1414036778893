// The keyboard acts on the animation whichever button was clicked last: no control hands its focus
// to a text field by going away, so Ctrl+Z undoes and typed letters reach no field. Real clicks and
// real key presses, sent to whatever widget holds the focus.
#include "app/app_fixture.h"

#include <QLineEdit>

#include <ostream>
#include <vector>

namespace {

class FocusTest : public MainWindowTest {
  public:
    // A key pressed by the user: it goes to the widget with the focus, or the window without one.
    // A button's shortcut clicks it the way Qt animates it, letting go a moment later.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = GetPanelWidget(iPanelMain);
        QTest::keyClick(target, key, modifiers);
        QTest::qWait(250);
    }

    static QString Text() { return qobject_cast<QLineEdit*>(Widget(MAIN_TEXT))->text(); }
};

struct ClickCase {
    const char* name;
    std::vector<int> buttons; // clicked in this order after the drawing
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class FocusAfterClickTest : public FocusTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(FocusAfterClickTest, CtrlZUndoesTheDrawingAndTypingChangesNoField) {
    qobject_cast<QLineEdit*>(Widget(MAIN_TEXT))->setText("HELLO");
    Click(MAIN_COLOR_7);
    ASSERT_EQ(ucPenColor, 7);
    DrawAt(3, 4);
    ASSERT_EQ(PixelOf(0, 3, 4), 7);
    for (int button : GetParam().buttons) Click(button);

    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(qobject_cast<QLineEdit*>(focus), nullptr) << "the focus went into a text field";
    EXPECT_EQ(qobject_cast<QAbstractSpinBox*>(focus), nullptr) << "the focus went into a number field";

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PixelOf(0, 3, 4), 0) << "Ctrl+Z did not undo the drawing";
    Press(Qt::Key_A);
    Press(Qt::Key_B);
    EXPECT_EQ(Text(), "HELLO");
}

INSTANTIATE_TEST_SUITE_P(LastClicked, FocusAfterClickTest,
                         ::testing::Values(ClickCase{"FillMode", {MAIN_FILL_MODE}},
                                           ClickCase{"PenMode", {MAIN_FILL_MODE, MAIN_PEN_MODE}},
                                           ClickCase{"SetHoldThenFillMode", {MAIN_SET_HOLD, MAIN_FILL_MODE}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTest, FrameKeysPlayAndStopWorkAfterAModeButton) {
    Click(MAIN_FILL_MODE);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(iFrame, 1);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(iFrame, 0);
    Press(Qt::Key_F5);
    EXPECT_EQ(ucPlayFlag, 1);
    Press(Qt::Key_F6);
    EXPECT_EQ(ucPlayFlag, 0);
}

// The user's own typing in a field keeps the field's keys: Ctrl+Z there edits the text.
TEST_F(FocusTest, WhileTheUserTypesInTheTextBoxItsOwnKeysApply) {
    Click(MAIN_COLOR_7);
    DrawAt(2, 2);
    ASSERT_EQ(PixelOf(0, 2, 2), 7);
    QWidget* text = Widget(MAIN_TEXT);
    QTest::mouseClick(text, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), text);
    QTest::keyClicks(text, "AB");
    ASSERT_EQ(Text(), "AB");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Text(), "AB"); // the field's own undo took the typing back
    EXPECT_EQ(PixelOf(0, 2, 2), 7);
}

// A dimmed control lets go of the focus the same way: the palette button loses it on type 0.
TEST_F(FocusTest, ADimmedButtonLeavesTheFocusOutOfTheFields) {
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    QWidget* palette = Widget(MAIN_PALETTE_BUTTON);
    palette->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), palette);
    SetCtrlAttribute(iPanelMain, MAIN_PALETTE_BUTTON, ATTR_DIMMED, 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    Click(MAIN_COLOR_7);
    DrawAt(1, 1);
    ASSERT_EQ(PixelOf(0, 1, 1), 7);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PixelOf(0, 1, 1), 0);
}

} // namespace
