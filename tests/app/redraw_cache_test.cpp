// The redraw leaves alone what already shows (LEDs whose image is on the canvas, frame strip
// thumbnails whose frame did not change, swatches of the same sheet): after every kind of change the
// canvases must hold exactly what a redraw from scratch draws.
#include "app/app_fixture.h"
#include "app/open_file.h"
#include "app/playback.h"
#include "app/view.h"
#include "project/project_file.h"

#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int GARBAGE = 0x5a3c1e; // in no palette's LED images, the strip or the swatches

class RedrawCacheTest : public AppTest {
  protected:
    // Every canvas a redraw draws on.
    static std::vector<int> Drawn() {
        std::vector<int> controls(iModule, iModule + 8);
        controls.push_back(MAIN_FRAME_STRIP);
        controls.insert(controls.end(), iColor, iColor + 8);
        return controls;
    }
    static std::vector<QImage> Take() {
        std::vector<QImage> images;
        for (int control : Drawn()) images.push_back(GetCanvasImage(iPanelMain, control)->copy());
        return images;
    }

    // The current state drawn from scratch: every remembered part forgotten and every pixel the
    // redraw may draw overwritten first, so that anything it leaves out shows.
    static std::vector<QImage> Fresh() {
        Display_Forget();
        // The LEDs of the active modules (the others keep what they show), the whole strip, and
        // each swatch's colour cell and frame.
        for (int m = 0; m <= iModuleCount; ++m) {
            CanvasStartBatchDraw(iPanelMain, iModule[m]);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    CanvasFillRect(iPanelMain, iModule[m], MakeRect(16 * r + 2, 16 * c + 2, 12, 12), GARBAGE);
            CanvasEndBatchDraw(iPanelMain, iModule[m]);
        }
        CanvasFillRect(iPanelMain, MAIN_FRAME_STRIP, MakeRect(0, 0, 48, 584), GARBAGE);
        for (int i = 0; i < 8; ++i)
            for (const UiRect& r : {MakeRect(3, 3, 16, 16), MakeRect(0, 0, 2, 22), MakeRect(20, 0, 2, 22),
                                    MakeRect(0, 0, 22, 2), MakeRect(0, 20, 22, 2)})
                CanvasFillRect(iPanelMain, iColor[i], r, GARBAGE);
        Show_Display(0);
        return Take();
    }

    static QPoint At(int column, int row) {
        const int cell = GRID_CELL * View_Zoom();
        return QPoint(cell * column + cell / 2, cell * row + cell / 2);
    }
    // A click with the pen on the LED of chain column c, row r.
    static void DrawAt(int column, int row) {
        QWidget* canvas = Widget(iModule[column / 8]);
        QTest::mousePress(canvas, Qt::LeftButton, {}, At(column % 8, row));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, At(column % 8, row));
    }
    static void Pen(int colour) { Click(MAIN_COLOR_0 - colour); }
    static void SetField(int entry, int value, int button) {
        Type(entry, value);
        Click(button);
    }
    // Random content in frames 0..count-1 of every module, without a redraw.
    static void Fill(int count, unsigned seed) {
        for (int f = 0; f < count; ++f)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 8; ++y) {
                    seed = seed * 1103515245u + 12345u;
                    PutPixel(f, x, y, static_cast<unsigned char>((seed >> 16) & 7));
                }
    }
    static void ScrollModules(int fraction) {
        QScrollArea* area = GetPanelScrollArea(iPanelMain);
        ASSERT_NE(area, nullptr);
        QScrollBar* bar = area->horizontalScrollBar();
        bar->setValue(bar->maximum() * fraction / 2);
        QApplication::processEvents();
    }
};

TEST_F(RedrawCacheTest, EveryKindOfChangeShowsWhatARedrawFromScratchShows) {
    const std::string file = TempDir() + "/redraw.qob";
    struct Case {
        const char* what;
        std::function<void()> steps;
    };
    const std::vector<Case> cases = {
        {"drawing", [] { Pen(5); DrawAt(3, 2); DrawAt(12, 7); Pen(1); DrawAt(3, 2); }},
        {"drawing over what the store already holds", [] { Fill(3, 7); Show_Display(0); Pen(0); DrawAt(0, 0); DrawAt(15, 7); }},
        {"the next frame and back", [] { Fill(4, 11); Click(MAIN_NEXT); Click(MAIN_NEXT); Click(MAIN_PREV); }},
        {"a frame far off, which moves the strip", [] { GoTo(200); GoTo(1); GoTo(2620); GoTo(3); }},
        {"a frame changed while another is shown",
         [] { Fill(3, 5); GoTo(1); PutPixel(2, 4, 4, 6); PutPixel(0, 1, 1, 3); Show_Display(0); }},
        {"hold, fade and end marker",
         [] {
             SetField(MAIN_FADE_ENTRY, 3, MAIN_SET_FADE);
             GoTo(2);
             SetField(MAIN_HOLD_ENTRY, 63, MAIN_SET_HOLD);
             GoTo(1);
             SetField(MAIN_FADE_ENTRY, 1, MAIN_SET_FADE);
         }},
        {"type 1 and a frame's palette",
         [] {
             Fill(3, 3);
             UseType(1);
             SetField(MAIN_PALETTE_ENTRY, 17, MAIN_SET_PALETTE);
             GoTo(1);
             SetField(MAIN_PALETTE_ENTRY, 200, MAIN_SET_PALETTE);
             GoTo(0);
         }},
        {"back to type 0 after palettes", [] { Fill(2, 9); UseType(1); SetField(MAIN_PALETTE_ENTRY, 33, MAIN_SET_PALETTE); GoTo(1); GoTo(0); UseType(0); }},
        {"the pen colour", [] { Pen(3); Pen(7); Pen(0); }},
        {"module count down and up", [] { Fill(4, 13); Choose(MAIN_MODULE_COUNT, 7); Choose(MAIN_MODULE_COUNT, 0); GoTo(2); Choose(MAIN_MODULE_COUNT, 3); Choose(MAIN_MODULE_COUNT, 7); }},
        {"undo of a stroke and of a clear",
         [] {
             Fill(2, 21);
             Show_Display(0);
             Pen(6);
             DrawAt(5, 5);
             Click(MAIN_UNDO);
             Click(MAIN_CLEAR_FRAME);
             Click(MAIN_UNDO);
         }},
        {"load of a saved file over other content",
         [file] {
             Fill(3, 17);
             UseType(1);
             SetField(MAIN_PALETTE_ENTRY, 9, MAIN_SET_PALETTE);
             Choose(MAIN_MODULE_COUNT, 2);
             Popups().fileAnswers.emplace_back(FILE_SELECT_NEW, file);
             Save();
             Fill(4, 99);
             UseType(0);
             Choose(MAIN_MODULE_COUNT, 5);
             GoTo(3);
             Open_Project_Path(file.c_str());
         }},
        {"onion skin on, drawing, off", [] { Fill(3, 23); GoTo(1); Trigger(MENU_ONION_SKIN); Pen(0); DrawAt(2, 2); GoTo(2); Trigger(MENU_ONION_SKIN); }},
        {"zoom and scrolling", [] { Fill(2, 29); Choose(MAIN_MODULE_COUNT, 7); Trigger(MENU_ZOOM_IN); Trigger(MENU_ZOOM_IN); ScrollModules(1); GoTo(1); ScrollModules(2); Trigger(MENU_ZOOM_100); }},
        {"playback and stop", [] { Fill(5, 31); ucTransition[1] = 3 << FADE_SHIFT; Play(); for (int i = 0; i < 60; ++i) Play_Timer(iPanelMain, MAIN_TIMER, EV_TIMER_TICK, nullptr, 0, 0); Click(MAIN_STOP); Show_Display(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace_Clear();
        Fresh(); // each case starts from what shows after a whole redraw
        c.steps();
        QApplication::processEvents();
        const std::vector<QImage> shown = Take();
        const std::vector<QImage> fresh = Fresh();
        const std::vector<int> controls = Drawn();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == fresh[i]) continue;
            int differ = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < shown[i].height(); ++y)
                for (int x = 0; x < shown[i].width(); ++x)
                    if (shown[i].pixel(x, y) != fresh[i].pixel(x, y) && differ++ == 0) firstX = x, firstY = y;
            ADD_FAILURE() << "control " << controls[i] << ": " << differ << " pixels differ, first at (" << firstX
                          << ", " << firstY << ")";
        }
    }
}

// A redraw of what already shows asks no canvas to repaint; one with a new frame repaints only the
// canvases whose pixels change.
TEST_F(RedrawCacheTest, ARedrawOfWhatShowsAsksNoRepaint) {
    Choose(MAIN_MODULE_COUNT, 7);
    Fill(2, 41);
    // Module 7 of frame 1 as in frame 0.
    for (int x = 56; x < 64; ++x)
        for (int y = 0; y < 8; ++y) PutPixel(1, x, y, PixelOf(0, x, y));
    Show_Display(0);
    const std::vector<int> controls = Drawn();
    auto counts = [&] {
        std::vector<int> n;
        for (int control : controls) n.push_back(GetCanvasUpdateCount(iPanelMain, control));
        return n;
    };
    const std::vector<int> before = counts();
    Show_Display(0);
    EXPECT_EQ(counts(), before);

    GoTo(1);
    const std::vector<int> after = counts();
    for (int m = 0; m < 7; ++m) EXPECT_EQ(after[m], before[m] + 1) << "module " << m;
    EXPECT_EQ(after[7], before[7]) << "module 7 shows the same LEDs";
    EXPECT_EQ(after[8], before[8] + 1) << "the strip frames another thumbnail";
    for (std::size_t i = 9; i < controls.size(); ++i) EXPECT_EQ(after[i], before[i]) << "swatch " << i - 9;
}

} // namespace
