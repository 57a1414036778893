// The main window on this screen (the suite runs once per screen size): it grows with the zoom up to
// the screen's available area and scrolls the module area where it cannot; the user can resize it
// between its least size and the size that shows everything, and the controls keep their layout.
#include "app/app_fixture.h"
#include "app/view.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <map>

namespace {

class WindowTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Click(WELCOME_CLOSE, iPanelWelcome);
        ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 7)); // eight modules, the widest chain
        window = GetPanelWidget(iPanelMain);
        area = GetPanelScrollArea(iPanelMain);
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    static void ZoomTo(int zoom) {
        Trigger(MENU_ZOOM_100);
        for (int i = 1; i < zoom; ++i) Trigger(MENU_ZOOM_IN);
        ASSERT_EQ(View_Zoom(), zoom);
        ProcessSystemEvents();
    }
    bool ScrollsAcross() const { return area->horizontalScrollBar()->maximum() > 0; }
    bool ScrollsDown() const { return area->verticalScrollBar()->maximum() > 0; }
    // Where every control outside the module area sits in the client area.
    std::map<QWidget*, QPoint> Places() const {
        std::map<QWidget*, QPoint> places;
        for (QWidget* w : GetPanelClientWidget(iPanelMain)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != area) places[w] = w->pos();
        return places;
    }

    QWidget* window = nullptr;
    QScrollArea* area = nullptr;
};

TEST_F(WindowTest, GrowsWithTheZoomWithinTheScreenAndScrollsWhatDoesNotFit) {
    const QRect screen = window->screen()->availableGeometry();
    const QSize atFirst = window->size();
    QSize last;
    for (int zoom : {1, 2, 3, 4}) {
        ASSERT_NO_FATAL_FAILURE(ZoomTo(zoom));
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << "the window leaves the screen";
        // Each way the window shows the whole module area or takes all the room the screen has.
        const QSize content = area->widget()->size();
        EXPECT_EQ(content, QSize(8 * 128 * zoom, 128 * zoom + 32));
        if (ScrollsAcross()) {
            EXPECT_EQ(frame.width(), screen.width());
        } else {
            EXPECT_GE(area->viewport()->width(), content.width());
        }
        if (ScrollsDown()) {
            EXPECT_EQ(frame.height(), screen.height());
        } else {
            EXPECT_GE(area->viewport()->height(), content.height());
        }
        if (zoom == 1) {
            EXPECT_FALSE(ScrollsAcross() || ScrollsDown()) << "at 100 % the whole window fits this screen";
        } else {
            EXPECT_GE(window->width(), last.width());
            EXPECT_GE(window->height(), last.height());
        }
        last = window->size();
    }
    EXPECT_TRUE(ScrollsAcross()) << "eight modules at 4 x are wider than any of these screens";
    ASSERT_NO_FATAL_FAILURE(ZoomTo(1));
    EXPECT_EQ(window->size(), atFirst);
}

TEST_F(WindowTest, TheUserResizesItAndTheControlsKeepTheirLayout) {
    ASSERT_NO_FATAL_FAILURE(ZoomTo(2));
    const QSize least = window->minimumSize();
    EXPECT_LT(least.height(), window->height()) << "the window cannot be made smaller";
    const QSize content = area->widget()->size();
    const QRect view0 = area->geometry();
    const std::map<QWidget*, QPoint> before = Places();
    const QSize large(content.width() + 100, 2000); // more than the whole module area needs
    const QSize tries[] = {least, least + QSize(40, 60), large, QSize(50, 50), window->size()};
    for (const QSize& size : tries) {
        SCOPED_TRACE(testing::Message() << "asked " << size.width() << " x " << size.height());
        window->resize(size);
        ProcessSystemEvents();
        EXPECT_EQ(window->size(), size.expandedTo(least));
        const QRect view = area->geometry();
        EXPECT_EQ(view.topLeft(), view0.topLeft());
        EXPECT_EQ(view.width(), GetPanelClientWidget(iPanelMain)->width()) << "the module area spans the window";
        EXPECT_LE(view.height(), content.height() + area->horizontalScrollBar()->sizeHint().height())
            << "the module area takes no more height than its content needs";
        // Above the module area nothing moves; below it everything moves with its bottom edge.
        const int moved = view.height() - view0.height();
        for (const auto& [w, was] : Places()) {
            const bool below = before.at(w).y() > view0.bottom();
            EXPECT_EQ(w->pos(), before.at(w) + QPoint(0, below ? moved : 0)) << w->metaObject()->className();
            if (w->isVisible()) {
                EXPECT_FALSE(w->geometry().intersects(view)) << "a control covers the modules";
            }
        }
        if (size == large) {
            EXPECT_FALSE(ScrollsAcross() || ScrollsDown()) << "a window this large shows all";
            EXPECT_EQ(view.height(), content.height());
        }
        if (window->size() == least) {
            EXPECT_EQ(view.height(), 80) << "the least window leaves the module area its least height";
            EXPECT_TRUE(ScrollsDown());
        }
    }
}

// At the least size, scrolled halfway: the screen shows each canvas's part in view as drawn, at
// twice its size, and a click on a LED in view draws that LED.
TEST_F(WindowTest, AScrolledViewShowsTheCanvasesAndAClickHitsTheLedInView) {
    ASSERT_NO_FATAL_FAILURE(ZoomTo(2));
    for (int c = 0; c < 64; c += 3) PutPixel(0, c, (c * 5) % 8, static_cast<unsigned char>(1 + c % 7));
    Show_Display(0);
    window->resize(window->minimumSize());
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) bar->setValue(bar->maximum() / 2);
    ProcessDrawEvents();
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    int inView = 0;
    for (int m = 0; m < 8; ++m) {
        QWidget* canvas = GetCtrlWidget(iPanelMain, iModule[m]);
        const QRect shown = canvas->visibleRegion().boundingRect();
        if (shown.isEmpty()) continue;
        ++inView;
        // The LEDs drawn round at twice the size; after the first module, the line between modules.
        QImage zoomed = Led_Cells_At(*GetCanvasImage(iPanelMain, iModule[m]), 16, 2.0);
        if (m > 0)
            for (int y = 0; y < zoomed.height(); ++y) zoomed.setPixel(0, y, 0xff707070u);
        EXPECT_EQ(screen.copy(QRect(canvas->mapTo(window, shown.topLeft()), shown.size())), zoomed.copy(shown))
            << "module " << m;
    }
    EXPECT_GE(inView, 2) << "the view shows parts of several modules";

    // The LED at the middle of the view, from the content there: 32 screen pixels per LED.
    const QPoint middle(area->viewport()->width() / 2, area->viewport()->height() / 2);
    const QPoint content = area->widget()->mapFrom(area->viewport(), middle);
    const int column = content.x() / 32, row = content.y() / 32;
    ASSERT_LT(row, 8);
    Workspace_Clear();
    Click(iColor[5]);
    QWidget* canvas = GetCtrlWidget(iPanelMain, iModule[column / 8]);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->mapFrom(area->viewport(), middle));
    EXPECT_EQ(PixelOf(0, column, row), 5);
    int lit = 0;
    for (int c = 0; c < 64; ++c)
        for (int r = 0; r < 8; ++r) lit += PixelOf(0, c, r) != 0;
    EXPECT_EQ(lit, 1);
}

} // namespace
