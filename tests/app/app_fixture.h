// Shared fixture of the application-shell tests: the editor started headless, and helpers that
// reach it the way a user does (clicks, keys, ring choices, menu actions) and read back what shows.
#pragma once

#include "app/commands.h"
#include "app/panels.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/draw.h"
#include "document/frame_fixture.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

class AppTest : public ::testing::Test {
  public:
    void SetUp() override {
        Popups().clear();
        ASSERT_EQ(StartEditor(), 0);
        StopClock();
    }

    // The playback clock would move frames whenever events are processed; the shell's tests
    // decide on their own when playback is on and look at the state that the callbacks leave.
    static void StopClock() { SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_ENABLED, 0); }

    static QWidget* Widget(int control, int panel = iPanelMain) { return GetCtrlWidget(panel, control); }

    // A left click on a control, as the user makes it: only on a shown and usable widget.
    static void Click(int control, int panel = iPanelMain) {
        QWidget* w = Widget(control, panel);
        if (!w) {
            ADD_FAILURE() << "no widget for control " << control;
            return;
        }
        if (!w->isVisible() || !w->isEnabled()) {
            ADD_FAILURE() << "control " << control << " cannot be clicked: visible " << w->isVisible()
                          << ", enabled " << w->isEnabled();
            return;
        }
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // A check box switched by the space bar, which emits the same clicked signal as the mouse.
    static void Toggle(int control) {
        QWidget* w = Widget(control);
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Space);
    }

    // Moves a ring to the item at index with the arrow keys; each step activates the item reached,
    // as a user's choice does. Nothing happens when that item is already chosen.
    static void Choose(int control, int index) {
        auto* combo = qobject_cast<QComboBox*>(Widget(control));
        ASSERT_NE(combo, nullptr) << "control " << control << " is no ring";
        const int from = combo->currentIndex();
        const Qt::Key key = index > from ? Qt::Key_Down : Qt::Key_Up;
        for (int i = 0; i < std::abs(index - from); ++i) QTest::keyClick(combo, key);
        ASSERT_EQ(combo->currentIndex(), index);
    }

    static void UseType(int type) {
        ASSERT_NO_FATAL_FAILURE(Choose(MAIN_HARDWARE, type));
        ASSERT_EQ(iHardwareTyp, type);
    }

    // Replaces the text of a numeric field and presses Enter.
    static void Type(int control, int value) {
        auto* spin = qobject_cast<QSpinBox*>(Widget(control));
        ASSERT_NE(spin, nullptr) << "control " << control << " is no numeric field";
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Return);
    }

    static void Trigger(int item) {
        QAction* action = GetMenuItemAction(iPanelMain, item);
        ASSERT_NE(action, nullptr) << "menu item " << item;
        action->trigger();
    }

    static void Play() {
        Click(MAIN_PLAY);
        ASSERT_EQ(ucPlayFlag, 1);
    }

    static int Value(int control, int panel = iPanelMain) {
        int v = -12345;
        EXPECT_EQ(GetCtrlVal(panel, control, &v), 0) << "control " << control;
        return v;
    }
    static int Attribute(int control, int attribute) {
        int v = -12345;
        EXPECT_EQ(GetCtrlAttribute(iPanelMain, control, attribute, &v), 0) << "control " << control;
        return v;
    }
    static bool Visible(int control) { return Attribute(control, ATTR_VISIBLE) != 0; }
    static bool Dimmed(int control) { return Attribute(control, ATTR_DIMMED) != 0; }
    static bool PanelVisible(int panel) {
        int v = -1;
        EXPECT_EQ(GetPanelAttribute(panel, ATTR_VISIBLE, &v), 0);
        return v == 1;
    }

    static std::string FrameLabel() {
        char text[64] = {};
        GetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }
    static std::string Log() {
        char text[4096] = {};
        GetCtrlVal(iPanelEdit, EDIT_LOG, text, sizeof text);
        return text;
    }

    // Colour shown by the LED of frame column x, row y on its module canvas.
    static int Led(int x, int y) {
        const QImage* image = GetCanvasImage(iPanelMain, iModule[x / 8]);
        if (!image) return -1;
        return static_cast<int>(image->pixel(16 * (x % 8) + 8, 16 * y + 8) & 0xFFFFFF);
    }

    // Whether the module canvases show frame f: every LED of the active modules in the colour of
    // its pixel, taken from the sheet of the palette in effect for that frame.
    static ::testing::AssertionResult ShowsFrame(int f) {
        const int palette = iHardwareTyp == 0 ? 0 : Sheet_Index(ucPalette[f]);
        const QImage* sheet = GetBitmapImage(iPaletteFade[palette]);
        if (!sheet) return ::testing::AssertionFailure() << "no sheet for palette " << palette;
        for (int x = 0; x < Active_Width(); ++x)
            for (int y = 0; y < 8; ++y) {
                const int colour = PixelOf(f, x, y);
                const int expected = static_cast<int>(sheet->pixel(16 * colour + 8, 8) & 0xFFFFFF);
                if (Led(x, y) != expected)
                    return ::testing::AssertionFailure() << "LED (" << x << ", " << y << ") shows " << std::hex
                                                         << Led(x, y) << ", frame " << std::dec << f
                                                         << " has colour " << colour;
            }
        return ::testing::AssertionSuccess();
    }

    // Puts content into a frame of the store without a redraw.
    static void PutPixel(int frame, int x, int y, unsigned char colour) {
        Frame_Set_Pixel(ucWorkspace + frame * FRAME_BYTES, x, y, colour);
    }
    static unsigned char PixelOf(int frame, int x, int y) {
        return Frame_Get_Pixel(ucWorkspace + frame * FRAME_BYTES, x, y);
    }

    // Makes frame f current through the slider, as a click in its groove does.
    static void GoTo(int f) {
        auto* slider = qobject_cast<QSlider*>(Widget(MAIN_FRAME));
        ASSERT_NE(slider, nullptr);
        slider->setValue(f);
        ASSERT_EQ(iFrame, f);
    }

    static constexpr int WHITE = 0xFFFFFF; // pen colour 7 of palette 0
    static constexpr int BLACK = 0x000000; // pen colour 0
};

// The editor as a user meets it once the Welcome panel is closed: the main window active, so that
// keys go where they would go on a desktop.
class MainWindowTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Click(WELCOME_CLOSE, iPanelWelcome);
        QWidget* main = GetPanelWidget(iPanelMain);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    // A left click in the middle of the LED of column x (across the chain), row y, at zoom 1.
    static void DrawAt(int x, int y) {
        QWidget* canvas = Widget(iModule[x / 8]);
        ASSERT_NE(canvas, nullptr);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(16 * (x % 8) + 8, 16 * y + 8));
    }
};

// What a command could change that a user sees or the editor keeps.
struct Observed {
    frames::State state;
    std::string log, label;
    int fill = 0;
    bool fillShown = false, penShown = false, welcome = false, programming = false, edit = false, palette = false;
    std::size_t confirms = 0, messages = 0;
    int counts[3] = {};
};

inline Observed Observe() {
    Observed o;
    o.state = frames::Take();
    o.log = AppTest::Log();
    o.label = AppTest::FrameLabel();
    o.fill = ucFill;
    o.fillShown = AppTest::Visible(MAIN_FILL_MODE);
    o.penShown = AppTest::Visible(MAIN_PEN_MODE);
    o.welcome = AppTest::PanelVisible(iPanelWelcome);
    o.programming = AppTest::PanelVisible(iPanelProgram);
    o.edit = AppTest::PanelVisible(iPanelEdit);
    o.palette = AppTest::PanelVisible(iPanelPalette);
    o.confirms = Popups().confirms.size();
    o.messages = Popups().messages.size();
    const int counts[3] = {MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT};
    for (int i = 0; i < 3; ++i) o.counts[i] = AppTest::Value(counts[i]);
    return o;
}

inline ::testing::AssertionResult SameAs(const Observed& before) {
    const Observed now = Observe();
    if (auto r = frames::Unchanged(before.state); !r) return r;
    if (now.log != before.log) return ::testing::AssertionFailure() << "log now " << now.log;
    if (now.label != before.label) return ::testing::AssertionFailure() << "label now " << now.label;
    if (now.fill != before.fill || now.fillShown != before.fillShown || now.penShown != before.penShown)
        return ::testing::AssertionFailure() << "drawing mode changed";
    if (now.welcome != before.welcome) return ::testing::AssertionFailure() << "Welcome panel shown or hidden";
    if (now.programming != before.programming || now.edit != before.edit || now.palette != before.palette)
        return ::testing::AssertionFailure() << "a panel was shown or hidden";
    if (now.confirms != before.confirms || now.messages != before.messages)
        return ::testing::AssertionFailure() << "a pop-up was shown";
    for (int i = 0; i < 3; ++i)
        if (now.counts[i] != before.counts[i]) return ::testing::AssertionFailure() << "count control " << i << " changed";
    return ::testing::AssertionSuccess();
}
