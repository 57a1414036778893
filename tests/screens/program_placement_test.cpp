// Where the Programming panel opens on this screen (the suite runs once per screen size), at one, two
// and eight modules: beside the main window, to its right or below it, where the screen has room;
// otherwise over the right end of the module canvases; never over a button or another control of
// the main window, and always on the screen. It is looked at while a transfer runs.
#include "app/app_fixture.h"
#include "device/usb_link.h"
#include "platform/os/os.h"
#include "platform/usb/usb_sim.h"

#include <QScreen>

#include <ostream>
#include <sstream>

namespace {

constexpr int MODULE_CANVASES[] = {MAIN_MODULE_0, MAIN_MODULE_1, MAIN_MODULE_2, MAIN_MODULE_3,
                                   MAIN_MODULE_4, MAIN_MODULE_5, MAIN_MODULE_6, MAIN_MODULE_7};

// A control's rectangle on the screen, its own label included.
QRect OnScreen(QWidget* w) {
    QWidget* box = w->parentWidget() == GetPanelClientWidget(iPanelMain) ? w : w->parentWidget();
    return QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
}

bool IsCanvas(int id) {
    for (int canvas : MODULE_CANVASES)
        if (id == canvas) return true;
    return false;
}

struct Seen {
    static inline QRect panel;
    static void Observe(unsigned ms) {
        // The identification's wait: the panel is up and the transfer under way.
        if (ms == 100 && panel.isNull()) panel = GetPanelWidget(iPanelProgram)->frameGeometry();
    }
};

struct PlacementCase {
    int modules;
    bool mainFillsScreen; // the user made the main window as large as the screen
};
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.modules << " modules" << (c.mainFillsScreen ? ", main window filling the screen" : "");
}

class ProgramPlacementTest : public AppTest, public ::testing::WithParamInterface<PlacementCase> {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Click(WELCOME_CLOSE, iPanelWelcome);
        Use_Virtual_Clock(true);
        Usb_Set_Backend(&sim);
        ucTransition[0] = 63; // one page
        Seen::panel = QRect();
        Set_Sleep_Observer(Seen::Observe);
    }
    void TearDown() override {
        Set_Sleep_Observer(nullptr);
        Usb_Set_Backend(nullptr);
        Use_Virtual_Clock(false);
    }
    SimModule sim{0};
};

TEST_P(ProgramPlacementTest, OpensBesideTheMainWindowAndNeverOverItsControls) {
    const int modules = GetParam().modules;
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, modules - 1));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget* window = GetPanelWidget(iPanelMain);
    if (GetParam().mainFillsScreen) {
        window->move(screen.topLeft());
        window->resize(screen.size() - (window->frameGeometry().size() - window->size()));
        QApplication::processEvents();
    }
    const QRect main = window->frameGeometry();
    ASSERT_TRUE(screen.contains(main)) << "the main window is off the screen";

    Click(modules == 1 ? MAIN_PROGRAM_0 : MAIN_PROGRAM_1);
    ASSERT_EQ(sim.packets.size(), 1u);
    const QRect panel = Seen::panel;
    ASSERT_FALSE(panel.isNull()) << "the panel was not up during the transfer";
    std::ostringstream where;
    where << "main " << main.x() << "," << main.y() << " " << main.width() << "x" << main.height() << "; panel "
          << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    EXPECT_TRUE(screen.contains(panel)) << "the panel is off the screen; " << where.str();

    const bool roomRight = main.right() + panel.width() <= screen.right();
    const bool roomBelow = main.bottom() + panel.height() <= screen.bottom();
    if (roomRight) {
        EXPECT_EQ(panel.left(), main.right() + 1) << where.str();
        EXPECT_EQ(panel.top(), main.top()) << where.str();
    } else if (roomBelow) {
        EXPECT_EQ(panel.top(), main.bottom() + 1) << where.str();
        EXPECT_FALSE(panel.intersects(main)) << where.str();
    }
    bool overCanvas = false;
    for (int id = 1; id < 400; ++id) {
        QWidget* w = GetCtrlWidget(iPanelMain, id);
        if (!w || !w->isVisible()) continue;
        if (!panel.intersects(OnScreen(w))) continue;
        if (!roomRight && !roomBelow && IsCanvas(id)) {
            overCanvas = true;
            continue;
        }
        ADD_FAILURE() << "the panel covers control " << id << "; " << where.str();
    }
    if (!roomRight && !roomBelow) {
        // over the right end of the canvases' row: level with it, and right of the first canvas
        const QRect first = OnScreen(GetCtrlWidget(iPanelMain, MAIN_MODULE_0));
        EXPECT_TRUE(panel.top() <= first.bottom() && panel.bottom() >= first.top()) << where.str();
        EXPECT_GT(panel.left(), first.left()) << where.str();
        if (modules > 1) {
            EXPECT_FALSE(panel.intersects(first)) << where.str();
        }
        (void)overCanvas;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, ProgramPlacementTest,
                         ::testing::Values(PlacementCase{1, false}, PlacementCase{2, false}, PlacementCase{8, false},
                                           PlacementCase{1, true}, PlacementCase{2, true}, PlacementCase{8, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.modules) + "Modules" +
                                    (info.param.mainFillsScreen ? "MainFillingTheScreen" : "");
                         });

} // namespace
