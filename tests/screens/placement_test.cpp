// Where the Log and Palette panels open on this screen (the suite runs once per screen size): beside
// the main window when the screen has room for both, never over the frame-editing, shift and timing
// controls, always on the screen; and a panel the user moved stays where it was put.
#include "app/app_fixture.h"

#include <QCloseEvent>
#include <QScreen>

#include <ostream>

namespace {

// What a panel must never hide: the frame row, the frame timing and the frame editing with its
// shift and step buttons.
constexpr int WORK_CONTROLS[] = {
    MAIN_FRAME,      MAIN_FIRST,        MAIN_PREV,          MAIN_NEXT,           MAIN_PLAY,
    MAIN_STOP,       MAIN_HOLD,         MAIN_FADE,          MAIN_HOLD_ENTRY,     MAIN_SET_HOLD,
    MAIN_HOLD_AUTO_NEXT, MAIN_FADE_ENTRY, MAIN_SET_FADE,    MAIN_FADE_AUTO_NEXT, MAIN_PALETTE_ENTRY,
    MAIN_SET_PALETTE, MAIN_PALETTE_AUTO_NEXT, MAIN_COPY,    MAIN_COPY_COUNT,     MAIN_PASTE,
    MAIN_PASTE_MODE, MAIN_INSERT,       MAIN_INSERT_COUNT,  MAIN_REMOVE,         MAIN_REMOVE_COUNT,
    MAIN_UNDO,       MAIN_CLEAR_FRAME,  MAIN_DELETE_FRAME,  MAIN_SHIFT_UP,       MAIN_SHIFT_DOWN,
    MAIN_SHIFT_LEFT, MAIN_SHIFT_RIGHT,  MAIN_STEP_UP,       MAIN_STEP_DOWN,      MAIN_STEP_LEFT,
    MAIN_STEP_RIGHT,
};

// A control's rectangle on the screen, its own label included.
QRect OnScreen(int control) {
    QWidget* w = GetCtrlWidget(iPanelMain, control);
    if (!w) return {};
    QWidget* box = w->parentWidget() == GetPanelClientWidget(iPanelMain) ? w : w->parentWidget();
    return QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
}

struct PanelCase {
    const char* name;
    int* panel;
    void (*open)();
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public AppTest, public ::testing::WithParamInterface<PanelCase> {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Click(WELCOME_CLOSE, iPanelWelcome);
        ASSERT_NO_FATAL_FAILURE(UseType(1)); // the palette button works on type 1 only
    }
    static QRect Frame(int panel) { return GetPanelWidget(panel)->frameGeometry(); }
};

TEST_P(PlacementTest, OpensBesideTheMainWindowOrWhereItHidesNoWork) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect main = Frame(iPanelMain);
    ASSERT_TRUE(screen.contains(main)) << "the main window is off the screen";
    GetParam().open();
    ASSERT_TRUE(PanelVisible(*GetParam().panel));
    const QRect panel = Frame(*GetParam().panel);
    EXPECT_TRUE(screen.contains(panel)) << "the panel is off the screen";
    for (int control : WORK_CONTROLS)
        EXPECT_FALSE(panel.intersects(OnScreen(control))) << "the panel covers control " << control;
    if (main.width() + panel.width() <= screen.width()) {
        EXPECT_FALSE(panel.intersects(main)) << "the screen has room beside the main window";
    }
}

TEST_P(PlacementTest, APanelTheUserMovedStaysWhereItWasPut) {
    GetParam().open();
    QWidget* window = GetPanelWidget(*GetParam().panel);
    const QPoint moved = window->pos() - QPoint(37, 23);
    window->move(moved);
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    ASSERT_FALSE(PanelVisible(*GetParam().panel));
    GetParam().open();
    ASSERT_TRUE(PanelVisible(*GetParam().panel));
    EXPECT_EQ(window->pos(), moved);
}

// A panel that was not moved opens beside the main window again, wherever that is now.
TEST_P(PlacementTest, APanelNotMovedFollowsTheMainWindow) {
    GetParam().open();
    QWidget* window = GetPanelWidget(*GetParam().panel);
    const QPoint first = window->pos();
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    QWidget* main = GetPanelWidget(iPanelMain);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main->move(screen.topLeft());
    GetParam().open();
    const QRect panel = Frame(*GetParam().panel);
    for (int control : WORK_CONTROLS)
        EXPECT_FALSE(panel.intersects(OnScreen(control))) << "the panel covers control " << control;
    if (main->frameGeometry().width() + panel.width() <= screen.width()) {
        EXPECT_EQ(panel.left(), main->frameGeometry().right() + 1);
    }
    EXPECT_NE(window->pos(), first);
}

const PanelCase PANELS[] = {
    {"Log", &iPanelEdit, [] { QTest::mouseClick(GetCtrlWidget(iPanelMain, MAIN_PEN_COLOR), Qt::LeftButton); }},
    {"Palette", &iPanelPalette, [] { QTest::mouseClick(GetCtrlWidget(iPanelMain, MAIN_PALETTE_BUTTON), Qt::LeftButton); }},
};
INSTANTIATE_TEST_SUITE_P(Panels, PlacementTest, ::testing::ValuesIn(PANELS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
