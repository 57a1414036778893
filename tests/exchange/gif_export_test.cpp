// The GIF export against the preview itself: the editor's own Play_Timer is run on the globals and
// its canvases read after every tick; the GIF, decoded with giflib, must show the same pictures
// for the same ticks, loop for the same time, and leave the editor as it was.
#include "app/panels.h"
#include "app/playback.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "support/gif_read.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class GifExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StartEditor(), 0);
        // Only the test ticks playback.
        SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_ENABLED, 0);
    }
    static void Pixel(int frame, int x, int y, int colour) {
        Frame_Set_Pixel(ucWorkspace + frame * FRAME_BYTES, x, y, static_cast<unsigned char>(colour));
    }
    static void Transition(int frame, int fade, int hold) {
        ucTransition[frame] = static_cast<unsigned char>(fade << FADE_SHIFT | hold);
    }

    // What the module canvases show now, side by side.
    static QImage Canvases() {
        const int modules = iModuleCount + 1;
        QImage out(modules * 128, 128, QImage::Format_RGB32);
        QPainter painter(&out);
        for (int m = 0; m < modules; ++m) painter.drawImage(m * 128, 0, *GetCanvasImage(iPanelMain, iModule[m]));
        return out;
    }

    static bool Advances() {
        const PlayTick kind = Play_Tick_Kind(iFadeIn, iFadeOut, iHoldTime, ucFadeOutAnim);
        return kind == TICK_ADVANCE || (kind == TICK_FADE_OUT && iFadeOut == 1);
    }

    // The preview, ticked by the editor's own timer callback from frame `from` with the counters
    // at rest: the canvases after each tick of the `advances` advances that follow (the first
    // one included), after one whole run through them first, so that the canvases hold what they
    // hold on every later loop.
    static std::vector<QImage> Preview(int from, int advances) {
        std::vector<QImage> ticks;
        for (int pass = 0; pass < 2; ++pass) {
            iFrame = from;
            iHoldTime = iFadeIn = iFadeOut = 0;
            ucFadeInAnim = ucFadeOutAnim = 0;
            ucPlayFlag = 1;
            int seen = 0;
            for (;;) {
                const bool advancing = Advances();
                if (advancing && seen == advances) break;
                seen += advancing;
                Play_Timer(iPanelMain, MAIN_TIMER, EV_TIMER_TICK, nullptr, 0, 0);
                if (pass == 1) ticks.push_back(Canvases());
            }
            ucPlayFlag = 0;
        }
        return ticks;
    }

    static Gif_Read Export(const Gif_Options& options) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        std::string error;
        EXPECT_EQ(Export_Gif(buffer, options, error), GIF_DONE) << error;
        return Gif_Decode(buffer.data());
    }

    // The GIF, tick by tick (20 ms, 2 cs a tick), must be the preview's ticks, except that the
    // ticks before the range's first redraw come at the end, where the canvases show the same
    // picture on every later loop; no two GIF frames in a row show the same picture.
    static void Expect_Plays_Like(const Gif_Read& gif, const std::vector<QImage>& preview, int lead) {
        ASSERT_TRUE(gif.ok) << gif.error;
        ASSERT_FALSE(gif.frames.empty());
        std::vector<QImage> expected(preview.begin() + lead, preview.end());
        expected.insert(expected.end(), preview.begin(), preview.begin() + lead);
        std::size_t tick = 0;
        for (std::size_t i = 0; i < gif.frames.size(); ++i) {
            const Gif_Read::Frame& f = gif.frames[i];
            ASSERT_EQ(f.delayCs % 2, 0) << "frame " << i;
            ASSERT_GT(f.delayCs, 0) << "frame " << i;
            if (i > 0) {
                EXPECT_NE(f.picture, gif.frames[i - 1].picture) << "frames " << i - 1 << " and " << i;
            }
            for (int t = 0; t < f.delayCs / 2; ++t, ++tick) {
                ASSERT_LT(tick, expected.size()) << "the GIF lasts longer than the preview's loop";
                ASSERT_EQ(f.picture, expected[tick]) << "GIF frame " << i << ", preview tick " << tick + lead;
            }
        }
        EXPECT_EQ(tick, expected.size()) << "GIF ticks against the preview's";
        EXPECT_EQ(gif.Total_Cs() * 10, static_cast<long long>(preview.size()) * 20);
    }

    static int Led(const QImage& picture, int x, int y) { return Gif_Led(picture, x, y, 16); }
    static int Sheet_Colour(int palette, int pen, int level) {
        return static_cast<int>(GetBitmapImage(iPaletteFade[palette])->pixel(16 * pen + 8, 16 * level + 8) & 0xFFFFFF);
    }
};

TEST_F(GifExportTest, PicturesArePixelForPixelTheCanvases) {
    Set_Type(1);
    QRandomGenerator random(5);
    for (int modules : {1, 3, 8}) {
        Set_Modules(modules);
        for (int trial = 0; trial < 6; ++trial) {
            const int frame = random.bounded(40);
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 8; ++y) Pixel(frame, x, y, random.bounded(8));
            ucPalette[frame] = static_cast<unsigned char>(random.bounded(70)); // 64 and above show palette 0
            const int level = trial % 4;
            iFrame = frame;
            Show_Display(level);
            QImage picture;
            Gif_Draw_Picture(Gif_Editor_Look(16), ucWorkspace + frame * FRAME_BYTES, *Gif_Sheet(ucPalette[frame]),
                             level, picture);
            ASSERT_EQ(picture, Canvases()) << modules << " modules, palette " << int(ucPalette[frame]) << ", level "
                                           << level;
        }
    }
}

TEST_F(GifExportTest, ScalesAreLedSquaresBelowEightAndTheCellsScaledFromEight) {
    Set_Type(1);
    Set_Modules(2);
    QRandomGenerator random(8);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) Pixel(0, x, y, random.bounded(8));
    const QImage& sheet = *Gif_Sheet(9);
    QImage base, picture;
    Gif_Draw_Picture(Gif_Editor_Look(16), ucWorkspace, sheet, 2, base);
    for (int scale : {1, 3, 7, 8, 11, 32, 64}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Gif_Draw_Picture(Gif_Editor_Look(scale), ucWorkspace, sheet, 2, picture);
        ASSERT_EQ(picture.size(), QSize(16 * scale, 8 * scale));
        for (int y = 0; y < 8 * scale; ++y)
            for (int x = 0; x < 16 * scale; ++x) {
                // Below 8 a square of the LED's colour; from 8 the cell pixel under the centre.
                const QRgb want =
                    scale < 8 ? 0xFF000000u | static_cast<unsigned>(Sheet_Colour(
                                                  9, Frame_Get_Pixel(ucWorkspace, x / scale, y / scale), 2))
                              : base.pixel((2 * x + 1) * 8 / scale, (2 * y + 1) * 8 / scale);
                ASSERT_EQ(picture.pixel(x, y), want) << x << "," << y;
            }
    }
    Gif_Draw_Picture(Gif_Editor_Look(32), ucWorkspace, sheet, 2, picture);
    EXPECT_EQ(picture, base.scaled(base.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

TEST_F(GifExportTest, FadesAndEndMarkersPlayLikeThePreview) {
    struct Case {
        const char* name;
        int type;
        std::vector<std::vector<int>> frames; // fade, hold, palette per frame; the end marker after them
        bool markerOnZero;
    } cases[] = {
        {"fade-in on frame 0", 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, false},
        {"fade-out on a later frame", 0, {{0, 2, 0}, {2, 0, 0}, {0, 0, 0}}, false},
        {"both, twice", 0, {{3, 1, 0}, {0, 0, 0}, {3, 2, 0}}, false},
        {"fade-in after a fade-out", 0, {{2, 0, 0}, {1, 0, 0}}, false},
        {"end marker on frame 0 too", 0, {{0, 0, 0}, {2, 1, 0}, {0, 0, 0}}, true},
        {"palettes on type 1", 1, {{0, 1, 5}, {1, 0, 17}, {2, 0, 33}, {3, 0, 63}}, false},
        {"palettes with a fade-out on frame 0", 1, {{2, 0, 4}, {0, 0, 44}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set_Type(c.type);
        Set_Modules(3);
        Workspace_Clear();
        const int n = static_cast<int>(c.frames.size());
        for (int f = 0; f < n; ++f) {
            Transition(f, c.frames[f][0], c.frames[f][1]);
            ucPalette[f] = static_cast<unsigned char>(c.frames[f][2]);
            Pixel(f, f, 0, 7);
            Pixel(f, 20, 5, 1 + f % 7);
        }
        if (c.markerOnZero) ucTransition[0] = static_cast<unsigned char>(ucTransition[0] | END_MARKER);
        ucTransition[n] = END_MARKER;
        ucPalette[n] = 21; // the end marker's palette draws frame 0 at the wrap
        Pixel(n, 3, 3, 2); // never shown
        const std::vector<QImage> preview = Preview(n - 1, n);
        const int lead = c.frames[0][0] & 1; // a fade-in leaves the advancing tick to the last picture
        const Gif_Read gif = Export(Gif_Options{});
        Expect_Plays_Like(gif, preview, lead);
        EXPECT_EQ(gif.loops, 0);
    }
}

TEST_F(GifExportTest, FadeLevelsDelaysAndTheMarkersPaletteShowAtTheLedCentres) {
    Set_Type(1);
    Set_Modules(1);
    // Frame 0: fade-in, hold 1, palette 2; frame 1: fade-out, hold 0, palette 3; end marker on
    // frame 2 with palette 9.
    Transition(0, 1, 1);
    Transition(1, 2, 0);
    ucTransition[2] = END_MARKER;
    ucPalette[0] = 2;
    ucPalette[1] = 3;
    ucPalette[2] = 9;
    Pixel(0, 0, 0, 7);
    Pixel(1, 0, 0, 7);
    const Gif_Read gif = Export(Gif_Options{});
    ASSERT_TRUE(gif.ok) << gif.error;
    // Fade-in: levels 3, 2, 1 for 4 ticks each, then level 0 for the last 4 steps and 3 hold
    // ticks; frame 1 at level 0 for its advancing tick and 4 steps, then 1, 2 for 4 each, and 3
    // for 3 steps and the last, which advances to frame 0 and, as frame 0 fades in, keeps it.
    struct Expected {
        int delayCs, palette, level;
    } expected[] = {{8, 2, 3}, {8, 2, 2}, {8, 2, 1}, {14, 2, 0}, {10, 3, 0}, {8, 3, 1}, {8, 3, 2}, {8, 3, 3}};
    ASSERT_EQ(gif.frames.size(), std::size(expected));
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        EXPECT_EQ(gif.frames[i].delayCs, expected[i].delayCs) << "frame " << i;
        EXPECT_EQ(Led(gif.frames[i].picture, 0, 0), Sheet_Colour(expected[i].palette, 7, expected[i].level))
            << "frame " << i;
    }
    // 17 + 3 ticks for frame 0, 16 for frame 1: the playback state machine's count.
    EXPECT_EQ(gif.Total_Cs(), (17 + 3 + 16) * 2);

    // Frame 0 without its fade-in: at the wrap it is drawn with the end marker's sheet and keeps
    // it until the next redraw, here the advance to frame 1.
    Transition(0, 0, 1);
    const Gif_Read wrapped = Export(Gif_Options{});
    ASSERT_TRUE(wrapped.ok) << wrapped.error;
    ASSERT_GE(wrapped.frames.size(), 2u);
    EXPECT_EQ(Led(wrapped.frames[0].picture, 0, 0), Sheet_Colour(9, 7, 0));
    EXPECT_EQ(wrapped.frames[0].delayCs, (3 + 1) * 2);
    EXPECT_EQ(Led(wrapped.frames[1].picture, 0, 0), Sheet_Colour(3, 7, 0));
}

TEST_F(GifExportTest, WithoutAnEndMarkerTheLoopEndsAfterTheLastFrameWithPixels) {
    Set_Type(0);
    Set_Modules(2);
    Transition(0, 0, 2);
    Transition(1, 3, 0);
    Pixel(0, 1, 1, 3);
    Pixel(3, 9, 6, 5); // frame 2 is empty and still played; the frames after 3 are not
    Transition(4, 0, 30);
    const Gif_Read gif = Export(Gif_Options{});
    // The preview from the wrap past the capacity, for the four advances to frames 0..3.
    Expect_Plays_Like(gif, Preview(iMaxFrames - 1, 4), 0);

    // An end marker on frame 0 alone does not end the loop: frame 0 is held 189 ticks after its
    // advancing tick, and shows through frame 1's advancing tick too, as frame 1 fades in.
    ucTransition[0] = END_MARKER;
    const Gif_Read held = Export(Gif_Options{});
    ASSERT_TRUE(held.ok);
    EXPECT_EQ(held.frames[0].delayCs, (1 + 189 + 1) * 2);
    Expect_Plays_Like(held, Preview(iMaxFrames - 1, 4), 0);
}

TEST_F(GifExportTest, RangesStartAsPlaybackAdvancesToTheirFirstFrame) {
    Set_Type(1);
    Set_Modules(2);
    for (int f = 0; f < 6; ++f) {
        Transition(f, f % 4, f % 3);
        ucPalette[f] = static_cast<unsigned char>(10 * f);
        Pixel(f, f + 3, f % 8, 1 + f % 7);
    }
    ucTransition[6] = END_MARKER;
    Gif_Options options;
    options.first = 2;
    options.count = 3;
    // Frame 2 fades out only: the range starts drawn.
    Expect_Plays_Like(Export(options), Preview(1, 3), 0);
    options.first = 1;
    options.count = 5;
    Expect_Plays_Like(Export(options), Preview(0, 5), 1);

    std::string error;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    options.first = 4;
    options.count = 3;
    EXPECT_EQ(Export_Gif(buffer, options, error), GIF_FAILED);
    EXPECT_EQ(error, "frames 4..6 go past the end: the animation's loop is frames 0..5");
    options.first = 6;
    options.count = -1;
    EXPECT_EQ(Export_Gif(buffer, options, error), GIF_FAILED);
    EXPECT_EQ(error, "frame 6 is past the end: the animation's loop is frames 0..5");
    EXPECT_EQ(buffer.size(), 0);
}

TEST_F(GifExportTest, NoFadesGivesEveryFrameFullBrightnessForItsHold) {
    Set_Type(0);
    Set_Modules(1);
    const int holds[] = {0, 4, 1};
    for (int f = 0; f < 3; ++f) {
        Transition(f, 3 - f, holds[f]);
        Pixel(f, f, f, 7);
    }
    ucTransition[3] = END_MARKER;
    Gif_Options options;
    options.noFades = true;
    options.loops = 3;
    const Gif_Read gif = Export(options);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.loops, 2) << "played 3 times: a loop count of 2";
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(gif.frames[f].delayCs, (3 * holds[f] + 1) * 2) << f;
        EXPECT_EQ(Led(gif.frames[f].picture, f, f), 0xFFFFFF) << f;
    }
}

TEST_F(GifExportTest, RoundingIsCarriedSoEveryFrameEndsOnTime) {
    Set_Type(0);
    Set_Modules(1);
    for (int f = 0; f < 40; ++f) Pixel(f, f % 8, (f / 8) % 8, 1 + f % 7);
    ucTransition[40] = END_MARKER;
    SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_INTERVAL, 15);
    const Gif_Read gif = Export(Gif_Options{});
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 40u);
    long long cs = 0;
    for (std::size_t f = 0; f < gif.frames.size(); ++f) {
        cs += gif.frames[f].delayCs;
        const long long trueMs = 15LL * static_cast<long long>(f + 1);
        EXPECT_LE(std::llabs(cs * 10 - trueMs), 5) << "frame " << f;
    }
    EXPECT_EQ(cs, 60); // 40 ticks of 15 ms
}

TEST_F(GifExportTest, AnExportLeavesTheEditorAsItWas) {
    Set_Type(1);
    Set_Modules(4);
    for (int f = 0; f < 5; ++f) {
        Transition(f, 3, 1);
        ucPalette[f] = static_cast<unsigned char>(f + 1);
        Pixel(f, 2 * f, 3, 6);
    }
    ucTransition[5] = END_MARKER;
    iFrame = 3;
    ucPlayFlag = 1;
    Show_Display(0);
    for (int t = 0; t < 7; ++t) Play_Timer(iPanelMain, MAIN_TIMER, EV_TIMER_TICK, nullptr, 0, 0);
    const Play_State before = Play_State_Now();
    const int palette = iPaletteNum;
    const QImage canvases = Canvases();
    Gif_Options options;
    options.scale = 5;
    const Gif_Read gif = Export(options);
    ASSERT_TRUE(gif.ok);
    const Play_State after = Play_State_Now();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(iPaletteNum, palette);
    EXPECT_EQ(Canvases(), canvases);
}

TEST_F(GifExportTest, ProgressIsToldAndCancelStopsTheExportWithoutAFile) {
    Set_Type(0);
    Set_Modules(1);
    for (int f = 0; f < 30; ++f) Pixel(f, f % 8, 0, 1);
    const std::string dir = TempDir();
    const std::string path = dir + "/cancelled.gif";
    int calls = 0;
    std::string error;
    EXPECT_EQ(Export_Gif_File(path, Gif_Options{}, error,
                              [&](int done, int total) {
                                  EXPECT_EQ(total, 30);
                                  EXPECT_EQ(done, calls);
                                  return ++calls < 10;
                              }),
              GIF_CANCELLED);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_TRUE(QDir(QString::fromStdString(dir)).isEmpty()) << "a temporary file was left behind";

    calls = 0;
    EXPECT_EQ(Export_Gif_File(path, Gif_Options{}, error, [&](int, int) { return ++calls > 0; }), GIF_DONE);
    EXPECT_EQ(Gif_Decode_File(path).frames.size(), 30u);
}

} // namespace
