// Playback: the hold and fade state machine that the timer ticks, its timing, the end marker, and
// the real timer driving it once Play is pressed.
#include "app/playback.h"
#include "app_fixture.h"
#include "app/view.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QScreen>
#include <QScrollArea>

#include <vector>

namespace {

class PlaybackTest : public AppTest {
  protected:
    static void Tick() { Play_Timer(iPanelMain, MAIN_TIMER, EV_TIMER_TICK, nullptr, 0, 0); }

    // Ticks until the current frame changes; the number of ticks taken, or -1 after limit ticks.
    static int TicksUntilFrameChanges(int limit = 1000) {
        const int start = iFrame;
        for (int n = 1; n <= limit; ++n) {
            Tick();
            if (iFrame != start) return n;
        }
        return -1;
    }

    static int Led00() { return static_cast<int>(GetCanvasImage(iPanelMain, MAIN_MODULE_0)->pixel(8, 8) & 0xFFFFFF); }

    // Frame 1 gets a white pixel at (0, 0) and the given transition byte; playback starts on frame 0
    // (hold 0, no fade), so the first tick advances to frame 1 and arms it.
    static void PlayIntoFrameOne(unsigned char transition) {
        iFrame = 1;
        Set_Pixel(0, 0, 7);
        ucTransition[1] = transition;
        iFrame = 0;
        Show_Display(0);
        Click(MAIN_PLAY);
        ASSERT_EQ(ucPlayFlag, 1);
        Tick();
        ASSERT_EQ(iFrame, 1);
    }
};

TEST(PlayTickKindTest, FirstApplicableStepWins) {
    struct Case {
        int fadeIn, fadeOut, hold;
        unsigned char outAnim;
        PlayTick expected;
    } cases[] = {
        {3, 16, 9, 1, TICK_FADE_IN},   {0, 16, 9, 1, TICK_HOLD},     {0, 0, 9, 0, TICK_HOLD},
        {0, 15, 9, 1, TICK_FADE_OUT},  {0, 16, 0, 1, TICK_FADE_OUT}, {0, 0, 0, 0, TICK_ADVANCE},
        {0, 5, 0, 1, TICK_FADE_OUT},   {0, 0, 9, 1, TICK_ADVANCE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Play_Tick_Kind(c.fadeIn, c.fadeOut, c.hold, c.outAnim), c.expected)
            << c.fadeIn << " " << c.fadeOut << " " << c.hold << " " << int(c.outAnim);
}

TEST_F(PlaybackTest, TicksPerFrameFollowHoldAndFade) {
    struct Case {
        int fade, hold, ticks;
    } cases[] = {{0, 0, 1}, {0, 4, 13}, {1, 0, 17}, {1, 4, 29}, {2, 0, 16}, {2, 4, 28}, {3, 0, 32}, {3, 4, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE("fade " + std::to_string(c.fade) + " hold " + std::to_string(c.hold));
        Click(MAIN_STOP);
        ASSERT_NO_FATAL_FAILURE(PlayIntoFrameOne(static_cast<unsigned char>((c.fade << 6) | c.hold)));
        EXPECT_EQ(TicksUntilFrameChanges(), c.ticks);
        EXPECT_EQ(iFrame, 2);
        EXPECT_EQ(ucFadeInAnim, 0);
        EXPECT_EQ(ucFadeOutAnim, 0);
    }
}

TEST_F(PlaybackTest, FadeInStartsDarkAfterTheAdvancingTick) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoFrameOne(1 << 6));
    EXPECT_EQ(Led00(), 0x000000); // the advancing tick leaves the previous image
    const int levels[4] = {0x656565, 0x999999, 0xCCCCCC, 0xFFFFFF};
    for (int step = 0; step < 16; ++step) {
        Tick();
        EXPECT_EQ(Led00(), levels[step / 4]) << "step " << step;
    }
}

TEST_F(PlaybackTest, FadeOutDarkensThenShowsTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoFrameOne(2 << 6));
    EXPECT_EQ(Led00(), 0xFFFFFF);
    const int levels[4] = {0xFFFFFF, 0xCCCCCC, 0x999999, 0x656565};
    for (int step = 0; step < 15; ++step) {
        Tick();
        EXPECT_EQ(Led00(), levels[step / 4]) << "step " << step;
        EXPECT_EQ(iFrame, 1);
    }
    Tick(); // the last step draws level 3 and, in the same tick, frame 2
    EXPECT_EQ(iFrame, 2);
    EXPECT_EQ(Led00(), 0x000000);
}

TEST_F(PlaybackTest, EmptyFramesPlayOnePerTickAndWrap) {
    Click(MAIN_PLAY);
    for (int f = 1; f < iMaxFrames; ++f) {
        Tick();
        ASSERT_EQ(iFrame, f);
    }
    Tick();
    EXPECT_EQ(iFrame, 0);
}

TEST_F(PlaybackTest, EndMarkerSendsPlaybackBackToFrameZero) {
    ucTransition[7] = END_MARKER;
    ucTransition[0] = 2; // frame 0 then holds 6 ticks
    iFrame = 5;
    Show_Display(0);
    Click(MAIN_PLAY);
    Tick();
    EXPECT_EQ(iFrame, 6);
    Tick();
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(iHoldTime, 6);
    for (int n = 0; n < 6; ++n) {
        Tick();
        ASSERT_EQ(iFrame, 0);
    }
    Tick();
    EXPECT_EQ(iFrame, 1);
}

TEST_F(PlaybackTest, EndMarkerOnFrameZeroHoldsItsLongestTime) {
    ucTransition[0] = END_MARKER;
    iFrame = iMaxFrames - 1;
    Show_Display(0);
    Click(MAIN_PLAY);
    Tick();
    ASSERT_EQ(iFrame, 0);
    EXPECT_EQ(TicksUntilFrameChanges(), 190); // 189 hold ticks, then the advancing one
    EXPECT_EQ(iFrame, 1);
}

TEST_F(PlaybackTest, StartingOnTheEndMarkerHoldsItThenGoesOn) {
    ucTransition[5] = END_MARKER;
    iFrame = 5;
    Show_Display(0);
    Click(MAIN_PLAY);
    EXPECT_EQ(TicksUntilFrameChanges(), 190);
    EXPECT_EQ(iFrame, 6);
}

TEST_F(PlaybackTest, StoppedFadeOutFinishesOnTheFrameCurrentAtRestart) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoFrameOne(2 << 6));
    for (int step = 0; step < 6; ++step) Tick();
    EXPECT_EQ(iFadeOut, 10);
    Click(MAIN_STOP);
    Click(MAIN_NEXT);
    Click(MAIN_NEXT); // frame 3, no fade of its own
    EXPECT_EQ(iFrame, 3);
    EXPECT_EQ(iFadeOut, 10);
    Click(MAIN_PLAY);
    EXPECT_EQ(TicksUntilFrameChanges(), 10);
    EXPECT_EQ(iFrame, 4);
}

// The module canvases as a full redraw of frame f at the level draws them: every LED cell the
// 12 x 12 square of the frame's sheet, the margins the canvas background.
::testing::AssertionResult CanvasesShow(int f, int level) {
    const QImage& sheet = *GetBitmapImage(iPaletteFade[Sheet_Index(ucPalette[f])]);
    for (int m = 0; m <= iModuleCount; ++m) {
        const QImage& canvas = *GetCanvasImage(iPanelMain, iModule[m]);
        for (int j = 0; j < 8; ++j)
            for (int r = 0; r < 8; ++r) {
                const int pen = Frame_Get_Pixel(ucWorkspace + f * FRAME_BYTES, 8 * m + j, r);
                if (canvas.copy(16 * j + 2, 16 * r + 2, 12, 12) != sheet.copy(16 * pen + 2, 16 * level + 2, 12, 12))
                    return ::testing::AssertionFailure() << "module " << m << " cell " << j << "," << r;
            }
    }
    return ::testing::AssertionSuccess();
}

// What the screen shows of the main panel equals what the canvases and swatches hold. Each control is
// found on the window's picture through the widgets it lies in (the module canvases sit in the
// scrolling module area), and must be wholly in view.
::testing::AssertionResult ScreenMatchesCanvases() {
    ProcessDrawEvents();
    QWidget* window = GetPanelWidget(iPanelMain);
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<int> controls(iModule, iModule + iModuleCount + 1);
    controls.insert(controls.end(), iColor, iColor + 8);
    for (int control : controls) {
        QWidget* w = GetCtrlWidget(iPanelMain, control);
        if (w->visibleRegion() != QRegion(w->rect()))
            return ::testing::AssertionFailure() << "control " << control << " is not wholly in view";
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        // Modules after the first show a line over their left edge (the cell margin), on screen only.
        const int skip = std::find(iModule + 1, iModule + 8, control) != iModule + 8 ? 1 : 0;
        if (screen.copy(QRect(at + QPoint(skip, 0), w->size() - QSize(skip, 0))) !=
            GetCanvasImage(iPanelMain, control)->copy(skip, 0, w->width() - skip, w->height()))
            return ::testing::AssertionFailure() << "control " << control << " is not on screen as drawn";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PlaybackTest, EveryFadeStepShowsTheFrameAtItsLevel) {
    // Random eight-module frames in random palettes, each fading in and out without a hold.
    UseType(1);
    Choose(MAIN_MODULE_COUNT, 7);
    // The test screen is smaller than the window: make it large enough to show every module, as
    // a user watching the whole chain would.
    QWidget* window = GetPanelWidget(iPanelMain);
    Set_View_Zoom_Fit(false); // the canvases at 1:1, whatever room the window gives them
    const QSize modules = GetPanelScrollArea(iPanelMain)->widget()->size();
    window->resize(window->size() + modules); // more than the module area can take
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    unsigned seed = 99;
    for (int f = 0; f < 4; ++f) {
        for (int b = 0; b < FRAME_BYTES; ++b)
            ucWorkspace[f * FRAME_BYTES + b] = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
        ucTransition[f] = 3 << 6;
        ucPalette[f] = static_cast<unsigned char>(f == 2 ? ucPalette[1] : ((seed >> 8) % 64));
    }
    ucPenColor = 6;
    Show_Display(0);
    Click(MAIN_PLAY);
    Tick(); // advances to frame 1 and arms its fades; the canvases keep frame 0
    ASSERT_EQ(iFrame, 1);
    ASSERT_TRUE(CanvasesShow(0, 0));
    for (int f = 1; f <= 2; ++f) {
        for (int step = 0; step < 32; ++step) {
            Tick();
            const int level = step < 16 ? (15 - step) >> 2 : (step - 16) >> 2;
            ASSERT_TRUE(CanvasesShow(f, level)) << "frame " << f << " step " << step;
            // The swatches and the pen colour LED show the palette of the frame now current: on the
            // last step that is already the next frame, whose fade-in leaves the canvases alone.
            const QImage& sheet = *GetBitmapImage(iPaletteFade[ucPalette[iFrame]]);
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ(GetCanvasImage(iPanelMain, iColor[c])->copy(3, 3, 16, 16), sheet.copy(16 * c, 0, 16, 16))
                    << "frame " << f << " step " << step << " swatch " << c;
            int pen = -1;
            GetCtrlAttribute(iPanelMain, MAIN_PEN_COLOR, ATTR_ON_COLOR, &pen);
            ASSERT_EQ(pen, static_cast<int>(sheet.pixel(16 * 6 + 8, 8) & 0xFFFFFF));
            ASSERT_TRUE(ScreenMatchesCanvases()) << "frame " << f << " step " << step;
        }
        ASSERT_EQ(iFrame, f + 1);
    }
}

TEST_F(PlaybackTest, TicksDoNothingWhileStopped) {
    ucTransition[0] = 1;
    Show_Display(0);
    for (int n = 0; n < 10; ++n) Tick();
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(iHoldTime, 3);
}

TEST_F(PlaybackTest, TheTimerPlaysOncePlayIsPressed) {
    SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_ENABLED, 1);
    Click(MAIN_PLAY);
    QElapsedTimer clock;
    clock.start();
    while (iFrame < 3 && clock.elapsed() < 10000) ProcessSystemEvents();
    EXPECT_GE(iFrame, 3);
    Click(MAIN_STOP);
    const int stopped = iFrame;
    clock.restart();
    while (clock.elapsed() < 100) ProcessSystemEvents();
    EXPECT_EQ(iFrame, stopped);
}

} // namespace
