// Frame > Effects…, Reverse frames, Ping-pong and Text > Font… as a user works them: the panel opened
// from the menu beside the main window, an effect chosen, previewed and applied, undone with the
// Undo button, and the font chosen from a file and remembered.
#include "app/app_fixture.h"
#include "app/effects_panel.h"
#include "app/settings.h"
#include "document/selection.h"
#include "exchange/effects.h"
#include "text/bitmap_font.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>

#include <fstream>
#include <vector>

namespace {

class EffectsPanelTest : public AppTest {
  protected:
    void TearDown() override { Set_Text_Font(nullptr); }

    static int Panel() { return Effects_Panel(); }
    static void ChooseOn(int control, int index) {
        auto* combo = qobject_cast<QComboBox*>(GetCtrlWidget(Panel(), control));
        ASSERT_NE(combo, nullptr);
        const int from = combo->currentIndex();
        const Qt::Key key = index > from ? Qt::Key_Down : Qt::Key_Up;
        for (int i = 0; i < std::abs(index - from); ++i) QTest::keyClick(combo, key);
        ASSERT_EQ(combo->currentIndex(), index);
    }
    static void SetNumber(int control, int value) {
        auto* spin = qobject_cast<QSpinBox*>(GetCtrlWidget(Panel(), control));
        ASSERT_NE(spin, nullptr);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Enter);
        ASSERT_EQ(spin->value(), value);
    }
    static std::vector<unsigned char> Store() {
        return std::vector<unsigned char>(ucWorkspace, ucWorkspace + iMaxFrames * FRAME_BYTES);
    }
};

TEST_F(EffectsPanelTest, OpensBesideTheMainWindowFromTheFrameMenu) {
    EXPECT_FALSE(PanelVisible(Panel()));
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_EFFECTS));
    ASSERT_TRUE(PanelVisible(Panel()));
    // Never over the modules: the panel's window and the first module canvas do not overlap.
    QWidget* module = Widget(MAIN_MODULE_0);
    QWidget* panel = GetCtrlWidget(Panel(), EFFECTS_APPLY)->window();
    const QRect modules(module->mapToGlobal(QPoint(0, 0)), module->size());
    EXPECT_FALSE(panel->frameGeometry().intersects(modules)) << "panel over the modules";
    Click(EFFECTS_CLOSE, Panel());
    EXPECT_FALSE(PanelVisible(Panel()));
}

TEST_F(EffectsPanelTest, AppliesTheChosenEffectAfterTheCurrentFrameAndUndoTakesItBack) {
    PutPixel(3, 2, 4, 5);
    PutPixel(3, 9, 1, 2);
    ASSERT_NO_FATAL_FAILURE(GoTo(3));
    const std::vector<unsigned char> before = Store();
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_EFFECTS));
    ASSERT_NO_FATAL_FAILURE(ChooseOn(EFFECTS_KIND, EFFECT_WIPE_ON));
    ASSERT_NO_FATAL_FAILURE(ChooseOn(EFFECTS_DIRECTION, EFFECT_RIGHT));
    ASSERT_NO_FATAL_FAILURE(SetNumber(EFFECTS_HOLD, 4));
    ASSERT_NO_FATAL_FAILURE(ChooseOn(EFFECTS_FADE, 3));
    char info[200] = {};
    GetCtrlAttribute(Panel(), EFFECTS_INFO, ATTR_LABEL_TEXT, info, sizeof info);
    EXPECT_STREQ(info, "Makes 16 frames after frame 3");

    Click(EFFECTS_APPLY, Panel());
    EXPECT_EQ(iFrame, 3);
    // Wiping on to the right: frame 3 + k shows columns 0..k-1 of the picture.
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(PixelOf(3 + k, 2, 4), k > 2 ? 5 : 0) << "frame " << 3 + k;
        EXPECT_EQ(PixelOf(3 + k, 9, 1), k > 9 ? 2 : 0) << "frame " << 3 + k;
        EXPECT_EQ(ucTransition[3 + k], 4 | (3 << FADE_SHIFT)) << "frame " << 3 + k;
    }
    EXPECT_TRUE(ShowsFrame(3));

    Click(MAIN_UNDO);
    EXPECT_EQ(Store(), before);
}

TEST_F(EffectsPanelTest, WithASelectionTheEffectMovesOnlyWhatLiesInsideIt) {
    PutPixel(0, 1, 1, 3);  // inside the selection
    PutPixel(0, 12, 6, 5); // outside it
    ASSERT_NO_FATAL_FAILURE(GoTo(0));
    sSelection.active = true;
    sSelection.floating = false;
    sSelection.region = Region{0, 0, 4, 4};
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_EFFECTS));
    ASSERT_NO_FATAL_FAILURE(ChooseOn(EFFECTS_KIND, EFFECT_SCROLL_OUT));
    ASSERT_NO_FATAL_FAILURE(ChooseOn(EFFECTS_DIRECTION, EFFECT_RIGHT));
    char info[200] = {};
    GetCtrlAttribute(Panel(), EFFECTS_INFO, ATTR_LABEL_TEXT, info, sizeof info);
    EXPECT_STREQ(info, "Makes 16 frames after frame 0, from the selection");
    Click(EFFECTS_APPLY, Panel());
    // The selected LED travels right across the whole chain; the one outside stays in frame 0 only.
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(PixelOf(k, 12, 6), 0) << "frame " << k;
        if (1 + k < 16) {
            EXPECT_EQ(PixelOf(k, 1 + k, 1), 3) << "frame " << k;
        }
    }
    EXPECT_EQ(PixelOf(0, 12, 6), 5);
    sSelection.active = false;
}

TEST_F(EffectsPanelTest, PreviewPlaysTheFramesOnItsCanvasAndChangesNothing) {
    PutPixel(0, 0, 0, 7);
    ASSERT_NO_FATAL_FAILURE(GoTo(0));
    const std::vector<unsigned char> before = Store();
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_EFFECTS));
    ASSERT_NO_FATAL_FAILURE(ChooseOn(EFFECTS_KIND, EFFECT_BLINK));
    ASSERT_NO_FATAL_FAILURE(SetNumber(EFFECTS_COUNT, 2));
    QWidget* canvas = GetCtrlWidget(Panel(), EFFECTS_PREVIEW_CANVAS);
    ASSERT_NE(canvas, nullptr);
    auto corner = [&] {
        int colour = -1;
        // The first LED's middle: the preview centres 16 LEDs of 10 pixels in its 320 x 80.
        CanvasGetPixel(Panel(), EFFECTS_PREVIEW_CANVAS, MakePoint(80 + 5, 0 + 5), &colour);
        return colour;
    };
    EXPECT_EQ(corner(), WHITE); // the picture before the preview
    Click(EFFECTS_PREVIEW, Panel());
    // Blink: picture, dark, picture, dark, then the picture again; each frame a tick of 20 ms.
    bool sawDark = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        QTest::qWait(5);
        if (corner() == BLACK) sawDark = true;
        if (sawDark && corner() == WHITE) break;
    }
    EXPECT_TRUE(sawDark) << "the preview never showed the blink's dark frame";
    EXPECT_EQ(corner(), WHITE);
    EXPECT_EQ(Store(), before);
}

TEST_F(EffectsPanelTest, ReverseAndPingPongFromTheFrameMenuUseTheCountOnThePanel) {
    for (int f = 0; f < 3; ++f) PutPixel(f, f, 0, 1);
    ASSERT_NO_FATAL_FAILURE(GoTo(0));
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_EFFECTS));
    ASSERT_NO_FATAL_FAILURE(SetNumber(EFFECTS_RANGE_COUNT, 3));
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_REVERSE_FRAMES));
    for (int f = 0; f < 3; ++f) EXPECT_EQ(PixelOf(2 - f, f, 0), 1) << f;
    Click(MAIN_UNDO);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(PixelOf(f, f, 0), 1) << f;

    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_PING_PONG));
    const int order[] = {0, 1, 2, 2, 1, 0};
    for (int f = 0; f < 6; ++f) EXPECT_EQ(PixelOf(f, order[f], 0), 1) << "frame " << f;
}

TEST_F(EffectsPanelTest, TextFontFromAFileIsUsedAndRemembered) {
    const std::string path = TempDir() + "/bar.bdf";
    std::ofstream(path) << "STARTFONT 2.1\nFONT -test-bar-medium-r-normal--3-30-75-75-c-20-iso10646-1\n"
                           "SIZE 3 75 75\nFONTBOUNDINGBOX 1 3 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 3\n"
                           "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR x\nENCODING 120\nSWIDTH 500 0\n"
                           "DWIDTH 2 0\nBBX 1 3 0 0\nBITMAP\n80\n80\n80\nENDCHAR\nENDFONT\n";
    Popups().fileAnswers = {{FILE_SELECT_EXISTING, path}};
    // The font list ends with "File…", after the built-in font and whatever the folders hold: first
    // a look at the list (cancelled), then the choice of its last entry.
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_TEXT_FONT));
    ASSERT_EQ(Popups().choices.size(), 1u);
    const std::vector<std::string> list = Popups().choices[0].second;
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front(), "Built-in font");
    EXPECT_EQ(list.back(), "File…");
    EXPECT_EQ(Text_Font(), nullptr);

    Popups().choiceAnswers = {static_cast<int>(list.size()) - 1};
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_TEXT_FONT));
    ASSERT_NE(Text_Font(), nullptr);
    EXPECT_EQ(Text_Font()->path, path);
    EXPECT_EQ(Settings_Text_Font(), path);
    EXPECT_NE(Log().find("Text font: "), std::string::npos) << Log();

    // The 3-row font stands in rows 2..4 of the module, a column per x.
    QTest::mouseClick(Widget(iColor[1]), Qt::LeftButton, {}, QPoint(10, 10));
    SetCtrlVal(iPanelMain, MAIN_TEXT, "xx");
    Click(MAIN_WRITE_TEXT);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(PixelOf(iFrame, 0, y) != 0, y >= 2 && y <= 4) << "row " << y;
        EXPECT_EQ(PixelOf(iFrame, 2, y) != 0, y >= 2 && y <= 4) << "row " << y;
        EXPECT_EQ(PixelOf(iFrame, 1, y), 0) << "row " << y;
    }

    // The next start takes the remembered font; a font file gone since falls back with a word.
    Set_Text_Font(nullptr);
    Restore_Text_Font();
    ASSERT_NE(Text_Font(), nullptr);
    std::remove(path.c_str());
    Set_Text_Font(nullptr);
    Restore_Text_Font();
    EXPECT_EQ(Text_Font(), nullptr);
    EXPECT_NE(Log().find("cannot be read"), std::string::npos) << Log();

    // Back to the built-in font.
    Popups().choiceAnswers = {0};
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_TEXT_FONT));
    EXPECT_EQ(Settings_Text_Font(), "");
}

} // namespace
