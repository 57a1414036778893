// The editor for a screen reader and a keyboard: every control of every panel named (combo and
// spin boxes by their labels), described by its tooltip, Tab in reading order, and drawing on the
// modules with the keyboard giving exactly what the same mouse clicks give.
#include "app/app_fixture.h"
#include "app/effects_panel.h"
#include "app/port_dialog.h"
#include "app/settings.h"
#include "app/view.h"
#include "document/history.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

class AccessTest : public MainWindowTest {
  public:
    static QString Name(QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    static void Press(Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QWidget* target = QApplication::focusWidget();
            if (!target) target = GetPanelWidget(iPanelMain);
            QTest::keyClick(target, key);
        }
    }
};

// What a control must be called by: every role a user operates, and the canvases and lamps.
bool IsControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::EditableText:
    case QAccessible::Canvas:
    case QAccessible::Indicator:
    case QAccessible::ProgressBar:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
        return true;
    default:
        return false;
    }
}

TEST_F(AccessTest, EveryControlOfEveryPanelHasANameThatIsNotItsValueAndItsTooltipAsDescription) {
    const int effects = Effects_Panel();
    ASSERT_GT(effects, 0);
    Trigger(MENU_PORT); // the Port panel is made when it is first asked for
    const int port = Port_Panel_Handle();
    ASSERT_GT(port, 0);
    const std::vector<std::pair<const char*, int>> panels = {
        {"Main", iPanelMain},        {"Log", iPanelEdit},         {"Programming", iPanelProgram},
        {"Palettes", iPanelPalette}, {"Welcome", iPanelWelcome}, {"History", iPanelHistory},
        {"Effects", effects},        {"Port", port}};
    for (const auto& [title, panel] : panels) {
        SCOPED_TRACE(title);
        QWidget* window = GetPanelWidget(panel);
        ASSERT_NE(window, nullptr);
        int controls = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // The parts inside a spin or combo box (its line edit, its list) are not controls of
            // their own; the box speaks for them.
            QWidget* up = w->parentWidget();
            if (up && (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up))) continue;
            if (w->window() != window) continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            if (!iface || !IsControl(iface->role())) continue;
            ++controls;
            const QString name = iface->text(QAccessible::Name);
            const QString value = iface->text(QAccessible::Value);
            SCOPED_TRACE(w->metaObject()->className() + std::string(" ") + name.toStdString() + " / " +
                         w->toolTip().toStdString());
            EXPECT_FALSE(name.trimmed().isEmpty()) << "unnamed";
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
                EXPECT_NE(name, value) << "named by its value";
            }
            if (!w->toolTip().isEmpty()) {
                EXPECT_EQ(iface->text(QAccessible::Description), w->toolTip());
            }
        }
        EXPECT_GT(controls, 0);
    }
}

TEST_F(AccessTest, FieldsAndBoxesAreNamedByTheirLabelsAndCanvasesByWhatTheyShow) {
    struct Case {
        int control;
        const char* name;
    };
    const Case cases[] = {
        {MAIN_HOLD_ENTRY, "Hold"},          {MAIN_FADE, "Fade"},
        {MAIN_MODULE_COUNT, "Modules"},     {MAIN_HARDWARE, "Hardware"},
        {MAIN_MACRO_A_1, "Macro A, action 1"}, {MAIN_MACRO_B_4, "Macro B, action 4"},
        {MAIN_COPY_COUNT, "Frames to copy"}, {MAIN_TEXT, "Text"},
        {MAIN_FRAME, "FRAME: 0"},           {MAIN_MODULE_0, "Module 1"},
        {MAIN_MODULE_1, "Module 2"},        {MAIN_COLOR_3, "Pen colour 3"},
        {MAIN_FRAME_STRIP, "Frame strip"},  {MAIN_PEN_COLOR, "Pen colour (click: log)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Name(Widget(c.control)), QString::fromUtf8(c.name));
    }
    // A label that changes names its field as it reads now.
    GoTo(3);
    EXPECT_EQ(Name(Widget(MAIN_FRAME)), "FRAME: 3");
    // The ring's value stays what it shows.
    QAccessibleInterface* modules = QAccessible::queryAccessibleInterface(Widget(MAIN_MODULE_COUNT));
    EXPECT_EQ(modules->text(QAccessible::Value), "2 modules");
}

TEST_F(AccessTest, TabGoesThroughThePanelInReadingOrder) {
    // Every control of these pairs comes before its partner on the way round from the frame slider
    // (type 1: the device settings take part).
    UseType(1);
    QWidget* start = Widget(MAIN_FRAME);
    start->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> order;
    for (int i = 0; i < 200; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (i > 0 && focus == start)) break;
        order.push_back(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    auto at = [&](int control) {
        QWidget* w = Widget(control);
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == w || order[i]->focusProxy() == w || w->focusProxy() == order[i]) return static_cast<int>(i);
        return -1;
    };
    const std::pair<int, int> before[] = {
        {MAIN_FRAME, MAIN_MODULE_0},          {MAIN_MODULE_0, MAIN_MODULE_1},
        {MAIN_MODULE_1, MAIN_PROGRAM_0},      {MAIN_PROGRAM_1, MAIN_FIRST},
        {MAIN_FIRST, MAIN_PREV},              {MAIN_STOP, MAIN_HOLD},
        {MAIN_HOLD_ENTRY, MAIN_SET_HOLD},     {MAIN_SET_HOLD, MAIN_HOLD_AUTO_NEXT},
        {MAIN_HOLD_AUTO_NEXT, MAIN_FADE_ENTRY}, {MAIN_FADE_AUTO_NEXT, MAIN_COPY},
        {MAIN_COPY, MAIN_COPY_COUNT},         {MAIN_COPY_COUNT, MAIN_UNDO},
        {MAIN_UNDO, MAIN_PASTE},              {MAIN_SHIFT_UP, MAIN_SHIFT_RIGHT},
        {MAIN_SHIFT_RIGHT, MAIN_STEP_UP},     {MAIN_MACRO_A, MAIN_MACRO_B},
        {MAIN_MACRO_B, MAIN_MACRO_A_1},       {MAIN_TEXT, MAIN_WRITE_TEXT},
        {MAIN_HARDWARE, MAIN_MODULE_COUNT},   {MAIN_MODULE_COUNT, MAIN_SETTING_1},
        {MAIN_SETTING_2, MAIN_SETTING_3},     {MAIN_SETTING_3, MAIN_FLIP_H},
    };
    for (const auto& [first, second] : before) {
        SCOPED_TRACE(std::to_string(first) + " before " + std::to_string(second));
        ASSERT_GE(at(first), 0);
        ASSERT_GE(at(second), 0);
        EXPECT_LT(at(first), at(second));
    }
}

// ---- Drawing from the keyboard --------------------------------------------------------------------

// What a drawing leaves: the frame, the Log, the history's entries and the undo snapshot.
struct Outcome {
    std::vector<unsigned char> frame;
    std::string log;
    std::vector<std::string> history;
    std::vector<unsigned char> snapshot;
    bool operator==(const Outcome&) const = default;
};

Outcome Observe() {
    Outcome o;
    o.frame.assign(ucWorkspace, ucWorkspace + FRAME_BYTES);
    o.log = AppTest::Log();
    for (int i = 0; i < History_Count(); ++i) o.history.push_back(History_Name(i));
    o.snapshot.assign(ucUndoWorkspace, ucUndoWorkspace + FRAME_BYTES);
    return o;
}

struct KeyCase {
    const char* what;
    std::vector<Qt::Key> keys;                 // after Tab has brought the cursor to module 1
    std::function<void()> mouse;               // the same with the mouse
    int module;                                // where the cursor ends, from 1
    int column, row;                           // within that module, from 1
};

// n presses of key, then the keys of then.
std::vector<Qt::Key> Repeat(Qt::Key key, int n, std::vector<Qt::Key> then) {
    std::vector<Qt::Key> keys(static_cast<std::size_t>(n), key);
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

void MouseAt(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(AppTest::Widget(iModule[x / 8]), button, {}, QPoint(16 * (x % 8) + 8, 16 * y + 8));
}

TEST_F(AccessTest, KeysOnAModuleDrawExactlyAsTheSameMouseClicks) {
    const std::vector<KeyCase> cases = {
        {"Space at the start", {Qt::Key_Space}, [] { MouseAt(0, 0); }, 1, 1, 1},
        {"right over the module boundary, then Space",
         Repeat(Qt::Key_Right, 9, {Qt::Key_Space}),
         [] { MouseAt(9, 0); }, 2, 2, 1},
        {"there and back over the boundary",
         Repeat(Qt::Key_Right, 8, {Qt::Key_Left, Qt::Key_Space}),
         [] { MouseAt(7, 0); }, 1, 8, 1},
        {"down and right, draw and erase",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right,
          Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Space, Qt::Key_Delete},
         [] { MouseAt(3, 5); MouseAt(4, 5); MouseAt(4, 5, Qt::RightButton); }, 1, 5, 6},
        {"F fills from the cursor",
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_F},
         [] { AppTest::Click(MAIN_FILL_MODE); MouseAt(2, 1); AppTest::Click(MAIN_PEN_MODE); }, 1, 3, 2},
        {"the edges stop the cursor",
         {Qt::Key_Up, Qt::Key_Left, Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
          Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Delete},
         [] { MouseAt(0, 0); MouseAt(0, 7, Qt::RightButton); }, 1, 1, 8},
    };
    auto prepare = [] {
        // The Log shows clicks while it is open; a pen colour that differs from the empty frame.
        Click(MAIN_PEN_COLOR);
        GetPanelWidget(iPanelMain)->activateWindow();
        (void)QTest::qWaitForWindowActive(GetPanelWidget(iPanelMain));
        Click(MAIN_COLOR_3);
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(StartEditor(), 0);
        StopClock();
        prepare();
        const Outcome untouched = Observe();
        // Tab from the slider reaches module 1 first.
        Widget(MAIN_FRAME)->setFocus(Qt::TabFocusReason);
        QWidget* focus = QApplication::focusWidget();
        for (int i = 0; i < 40 && focus != Widget(MAIN_MODULE_0); ++i) {
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
        }
        ASSERT_EQ(focus, Widget(MAIN_MODULE_0));
        for (Qt::Key key : c.keys) Press(key);
        const Outcome keyed = Observe();
        QWidget* at = QApplication::focusWidget();
        ASSERT_EQ(at, Widget(iModule[c.module - 1]));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(at);
        ASSERT_NE(iface->focusChild(), nullptr);
        EXPECT_EQ(iface->focusChild()->text(QAccessible::Name).toStdString(),
                  "module " + std::to_string(c.module) + ", column " + std::to_string(c.column) + ", row " +
                      std::to_string(c.row));

        ASSERT_EQ(StartEditor(), 0);
        StopClock();
        prepare();
        c.mouse();
        const Outcome clicked = Observe();
        EXPECT_NE(keyed, untouched);
        EXPECT_EQ(keyed.frame, clicked.frame);
        EXPECT_EQ(keyed.log, clicked.log);
        EXPECT_EQ(keyed.history, clicked.history);
        EXPECT_EQ(keyed.snapshot, clicked.snapshot);
    }
}

TEST_F(AccessTest, TheCursorDrawsOnItsOwnLedAtEveryZoom) {
    // The zoom is remembered: the next start finds Zoom to fit as every start does.
    struct Restore {
        ~Restore() {
            Settings_Set_Zoom_Fit(true);
            Set_View_Zoom(1);
            Set_View_Zoom_Fit(true);
        }
    } restore;
    Click(MAIN_COLOR_6);
    for (int zoom = 1; zoom <= 3; ++zoom) {
        SCOPED_TRACE(zoom);
        while (View_Zoom() < zoom) Trigger(MENU_ZOOM_IN);
        ASSERT_EQ(View_Zoom(), zoom);
        Widget(MAIN_MODULE_1)->setFocus(Qt::TabFocusReason);
        // From where the cursor was left: one right, one down each time.
        Press(Qt::Key_Right);
        Press(Qt::Key_Down);
        Press(Qt::Key_Space);
        EXPECT_EQ(PixelOf(0, 8 + zoom, zoom), 6);
        int column = -1, row = -1;
        ASSERT_EQ(CanvasGetCursor(iPanelMain, MAIN_MODULE_1, &column, &row), 0);
        EXPECT_EQ(column, zoom);
        EXPECT_EQ(row, zoom);
    }
}

TEST_F(AccessTest, AfterEachCursorStepTheFocusedCellIsNamedByItsPlace) {
    // The offscreen platform has no accessibility bridge to hear the focus events, so what a
    // reader would ask after each of them is asked here: the focused canvas's focused child.
    std::vector<std::string> told;
    auto tell = [&] {
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QAccessibleInterface* cell = canvas ? canvas->focusChild() : nullptr;
        told.push_back(cell ? cell->text(QAccessible::Name).toStdString() : "(none)");
        EXPECT_TRUE(cell && cell->state().focused);
        EXPECT_EQ(cell ? cell->role() : QAccessible::NoRole, QAccessible::Cell);
    };
    Widget(MAIN_MODULE_1)->setFocus(Qt::TabFocusReason);
    tell();
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_Down);
        tell();
    }
    Press(Qt::Key_Left);
    tell();
    const std::vector<std::string> expected = {"module 2, column 1, row 1", "module 2, column 1, row 2",
                                               "module 2, column 1, row 3", "module 2, column 1, row 4",
                                               "module 2, column 1, row 5", "module 1, column 8, row 5"};
    EXPECT_EQ(told, expected);
    // A click hides the cursor: no cell is focused then.
    MouseAt(3, 3, Qt::RightButton);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Widget(MAIN_MODULE_0))->childCount(), 0);
}

TEST_F(AccessTest, AClickHandsTheArrowsBackToTheShiftAndASelectionStillTakesThemFirst) {
    Click(MAIN_COLOR_5);
    Widget(MAIN_MODULE_0)->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    ASSERT_EQ(PixelOf(0, 0, 0), 5);
    // The mouse takes over: the arrows shift the frame again.
    MouseAt(2, 3);
    Press(Qt::Key_Right);
    EXPECT_EQ(PixelOf(0, 1, 0), 5);
    EXPECT_EQ(PixelOf(0, 3, 3), 5);
    // Back with the keyboard, a selection moves with the arrows, the cursor stays.
    Click(MAIN_SELECT_TOOL);
    QTest::mousePress(Widget(MAIN_MODULE_0), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseMove(Widget(MAIN_MODULE_0), QPoint(16 * 3 + 8, 16 * 3 + 8));
    QTest::mouseRelease(Widget(MAIN_MODULE_0), Qt::LeftButton, {}, QPoint(16 * 3 + 8, 16 * 3 + 8));
    Widget(MAIN_MODULE_1)->setFocus(Qt::TabFocusReason);
    int column = -1, row = -1;
    ASSERT_EQ(CanvasGetCursor(iPanelMain, MAIN_MODULE_1, &column, &row), 0);
    unsigned char before[FRAME_BYTES];
    std::memcpy(before, ucWorkspace, FRAME_BYTES);
    Press(Qt::Key_Down);
    int after = -1;
    CanvasGetCursor(iPanelMain, MAIN_MODULE_1, nullptr, &after);
    EXPECT_EQ(after, row) << "the selection took the arrow";
    EXPECT_NE(std::memcmp(before, ucWorkspace, FRAME_BYTES), 0) << "the selection moved";
}

// ---- The editor's own dialogs ---------------------------------------------------------------------

// What one of Qt's dialogs showed: its controls' accessible names (rings apart), unnamed ones, its
// buttons' texts.
struct Dialog_Seen {
    int dialogs = 0;
    std::vector<std::string> unnamed, rings, buttons;
};

// While the code runs, every modal dialog it opens is walked as the panels are, then answered with
// Cancel (reject). Every wait is bounded: past 30 s a dialog is only closed.
Dialog_Seen Walk_Dialogs(const std::function<void()>& run) {
    Dialog_Seen seen;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (clock.elapsed() < 30000) {
            ++seen.dialogs;
            for (QWidget* w : dialog->findChildren<QWidget*>()) {
                QWidget* up = w->parentWidget();
                if (up && (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up))) continue;
                if (!w->isVisible()) continue;
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
                if (!iface || !IsControl(iface->role())) continue;
                const QString name = iface->text(QAccessible::Name);
                if (name.trimmed().isEmpty()) seen.unnamed.push_back(w->metaObject()->className());
                if (qobject_cast<QComboBox*>(w)) seen.rings.push_back(name.toStdString());
                if (auto* b = qobject_cast<QAbstractButton*>(w)) seen.buttons.push_back(b->text().toStdString());
            }
        }
        dialog->reject();
    });
    SetPopupHandler(nullptr); // Qt's own dialogs
    timer.start(20);
    run();
    timer.stop();
    SetPopupHandler(&Popups());
    return seen;
}

// The language variable LANG for a while, the translation loaded for it.
struct In_Language {
    std::string saved;
    bool had = false;
    explicit In_Language(const char* lang) {
        if (const char* v = std::getenv("LANG")) {
            saved = v;
            had = true;
        }
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
        setenv("LANG", lang, 1);
        LoadTranslation("qobrista");
    }
    ~In_Language() {
        UnloadTranslation();
        if (had) setenv("LANG", saved.c_str(), 1);
        else unsetenv("LANG");
    }
};

// Settings > Ports for modules… (one question per module; Cancel at the first ends it) and the
// question Program all asks before a module: named controls, the editor's words in the language.
TEST_F(AccessTest, TheEditorsOwnDialogsNameTheirControlsAndSpeakTheUsersLanguage) {
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 2));
    struct Case {
        const char* lang;
        std::string ring;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {{"C", "The port of module 1", {"OK", "Cancel"}},
                          {"de_DE.UTF-8", "Der Anschluss von Modul 1", {"OK", "Abbrechen"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        In_Language language(c.lang);
        const Dialog_Seen ports = Walk_Dialogs([] { Trigger(MENU_MODULE_PORTS); });
        EXPECT_EQ(ports.dialogs, 1);
        EXPECT_EQ(ports.unnamed, std::vector<std::string>{});
        EXPECT_EQ(ports.rings, std::vector<std::string>{c.ring});
        EXPECT_EQ(std::set<std::string>(ports.buttons.begin(), ports.buttons.end()),
                  std::set<std::string>(c.buttons.begin(), c.buttons.end()));

        int answer = -1;
        const Dialog_Seen question = Walk_Dialogs([&] { answer = OkCancelPopup("Program all modules", "Connect"); });
        EXPECT_EQ(question.dialogs, 1);
        EXPECT_EQ(answer, 0) << "Cancel";
        EXPECT_EQ(question.unnamed, std::vector<std::string>{});
        EXPECT_EQ(std::set<std::string>(question.buttons.begin(), question.buttons.end()),
                  std::set<std::string>(c.buttons.begin(), c.buttons.end()));
    }
}

} // namespace
