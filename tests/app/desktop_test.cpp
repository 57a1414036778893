// The editor's desktop manners through real widgets and keys: the focus follows the work, the menu's
// Undo and zoom keys, Zoom to fit, Play held down, the onion skin after Stop, the current palette
// framed, numbered thumbnails, round LEDs at every scale, the Help menu and a file named at start
// while a recovery is offered.
#include "app/app_fixture.h"
#include "app/help.h"
#include "app/playback.h"
#include "app/open_file.h"
#include "app/view.h"
#include "display/frame_view.h"
#include "display/palette_select.h"
#include "platform/options/options.h"
#include "recovery_fixture.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>

#include <cmath>

using namespace recovery_test;

namespace {

// The tests here drive the editor by simulated clicks and keys, then compare the globals, LED
// colours and widget state that result. Because Press sends a key to the focused widget, an
// earlier click decides what that key does, so the order of steps within a test matters. Later
// tests compare a canvas's stored image with what the widget paints, and StartWithFileTest builds
// on this fixture to add a recovery file and a named file.
class DesktopTest : public MainWindowTest {
  public:
    // A key as the user presses it: to the widget with the focus.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        // With no focused widget the key goes to the main panel, since keyClick needs a target.
        if (!target) target = GetPanelWidget(iPanelMain);
        QTest::keyClick(target, key, modifiers);
        // Lets the event loop run for 50 ms, so work queued by the key is done before the test
        // reads the result.
        QTest::qWait(50);
    }
    // Null if the control is not a QLineEdit; the caller asserts on that before typing.
    static QLineEdit* TextBox() { return qobject_cast<QLineEdit*>(Widget(MAIN_TEXT)); }
};

TEST_F(DesktopTest, AfterTypingAClickOnAModuleTakesTheKeysCtrlZUndoesAndOnePicksColourOne) {
    QLineEdit* text = TextBox();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);
    QTest::keyClicks(text, "HI");
    ASSERT_EQ(QApplication::focusWidget(), text);
    Click(MAIN_COLOR_5);
    DrawAt(2, 3);
    ASSERT_EQ(PixelOf(0, 2, 3), 5);
    EXPECT_EQ(QApplication::focusWidget(), Widget(iModule[0])) << "the canvas took the focus";

    // A QLineEdit has its own undo on Ctrl+Z. If the focus had stayed in the Text box, this key
    // would change "HI" and leave the LED lit, so both are checked.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PixelOf(0, 2, 3), 0) << "Ctrl+Z undid the drawing";
    EXPECT_EQ(text->text(), "HI") << "the Text box kept its text";
    // The same key would type a 1 into the Text box if that had the focus; here it must reach the
    // colour shortcut instead.
    Press(Qt::Key_1);
    EXPECT_EQ(ucPenColor, 1);
    EXPECT_EQ(text->text(), "HI");
}

TEST_F(DesktopTest, ArrowsOnAFocusedModuleShiftTheFrameAndCtrlZTakesItBack) {
    Click(MAIN_COLOR_5);
    DrawAt(2, 3);
    ASSERT_EQ(QApplication::focusWidget(), Widget(iModule[0]));
    // Right adds 1 to x, so the LED goes from (2, 3) to (3, 3); Down then adds 1 to y and takes it
    // to (3, 4).
    Press(Qt::Key_Right);
    EXPECT_EQ(PixelOf(0, 3, 3), 5);
    EXPECT_EQ(PixelOf(0, 2, 3), 0);
    Press(Qt::Key_Down);
    EXPECT_NE(PixelOf(0, 3, 4), 0);
    // One undo takes back one shift: the LED returns to (3, 3), not to where it was drawn at (2,
    // 3).
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(PixelOf(0, 3, 3), 0) << "undo of the last shift";
}

TEST_F(DesktopTest, AClickOnAFieldsLabelFocusesTheFieldAndDigitsGoIntoIt) {
    QWidget* spin = Widget(MAIN_HOLD_ENTRY);
    ASSERT_NE(spin, nullptr);
    QWidget* box = spin->parentWidget();
    QLabel* label = nullptr;
    // Keeps the last label found in the box; the buddy check below proves that it belongs to this
    // field.
    for (QLabel* l : box->findChildren<QLabel*>()) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), spin);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, label->height() / 2));
    EXPECT_EQ(QApplication::focusWidget(), spin) << "the label's click focused its field";
    // On a focused module the key 1 picks colour 1, so the pen is saved to show that the same key
    // does not do so here.
    const unsigned char pen = ucPenColor;
    // With the old value selected, the typed digits replace it, so the result is exactly 10
    // whatever the field held before.
    qobject_cast<QAbstractSpinBox*>(spin)->selectAll();
    Press(Qt::Key_1);
    Press(Qt::Key_0);
    Press(Qt::Key_Return);
    EXPECT_EQ(Value(MAIN_HOLD_ENTRY), 10);
    EXPECT_EQ(ucPenColor, pen) << "digits typed into a field pick no colour";
}

TEST_F(DesktopTest, EditUndoIsAMenuItemWithCtrlZAndCtrlEqualsZoomsIn) {
    QAction* undo = GetMenuItemAction(iPanelMain, MENU_UNDO);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), "&Undo");
    EXPECT_EQ(undo->shortcut(), QKeySequence("Ctrl+Z"));
    DrawAt(0, 0);
    Trigger(MENU_UNDO);
    EXPECT_EQ(PixelOf(0, 0, 0), 0);

    QAction* zoomIn = GetMenuItemAction(iPanelMain, MENU_ZOOM_IN);
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_TRUE(zoomIn->shortcuts().contains(QKeySequence("Ctrl+=")));
    // The step to 2 below counts from zoom 1, so a different starting zoom must stop the test
    // here.
    ASSERT_EQ(View_Zoom(), 1);
    QTest::keyClick(GetPanelWidget(iPanelMain), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(View_Zoom(), 2);
    EXPECT_FALSE(View_Zoom_Fit()) << "a zoom the user picks stops Zoom to fit";
}

// The arguments are the module count and the width and height available. A module takes 128 pixels
// each way per zoom step, so 4 modules need 512 of width per step: 1535 holds two steps and 1536
// exactly three. With 2 modules, a height of 288 allows 288 / 128 = 2 steps although the width
// would allow 4. The smaller limit wins, and the result stays 1 even when one module does not fit.
TEST(ZoomFit, TheLargestStepAtWhichEveryModuleFits) {
    EXPECT_EQ(Zoom_To_Fit(2, 1024, 160), 1);
    EXPECT_EQ(Zoom_To_Fit(2, 1024, 288), 2);
    EXPECT_EQ(Zoom_To_Fit(2, 1024, 1000), 4);
    EXPECT_EQ(Zoom_To_Fit(8, 1024, 1000), 1);
    EXPECT_EQ(Zoom_To_Fit(4, 1535, 1000), 2);
    EXPECT_EQ(Zoom_To_Fit(4, 1536, 1000), 3);
    EXPECT_EQ(Zoom_To_Fit(1, 100, 100), 1) << "at least 1";
}

TEST_F(DesktopTest, ZoomToFitIsOnAndFollowsTheWindowsSize) {
    QAction* fit = GetMenuItemAction(iPanelMain, MENU_ZOOM_FIT);
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(fit->isChecked());
    EXPECT_EQ(View_Zoom(), 1);
    QWidget* window = GetPanelWidget(iPanelMain);
    const QSize before = window->size();
    window->resize(before + QSize(0, 2 * 128)); // room for two more zoom steps in height
    EXPECT_GE(Wait_Until([] { return View_Zoom() == 3; }, 5000), 0) << "zoom " << View_Zoom() << ", not 3";
    // A change of zoom must not resize the window in turn, or the user's own size would be lost.
    EXPECT_EQ(window->size(), before + QSize(0, 256)) << "the window keeps the size it was given";
    // Module 1 starts where module 0 ends, so its left edge shows that the layout followed the
    // zoom: 3 * 128 = 384.
    EXPECT_EQ(Attribute(iModule[1], ATTR_CTRL_LEFT), 3 * 128);
    // 130 extra pixels hold one further step of 128 but not two, so the zoom falls from 3 to 2.
    window->resize(before + QSize(0, 130));
    EXPECT_GE(Wait_Until([] { return View_Zoom() == 2; }, 5000), 0) << "zoom " << View_Zoom() << ", not 2";
    // More modules than the width holds at this zoom: it steps down.
    Choose(MAIN_MODULE_COUNT, 5);
    // Read without waiting: the new module count must have refitted the zoom by the time Choose
    // returns.
    EXPECT_EQ(View_Zoom(), 1);
    window->resize(before);
    EXPECT_GE(Wait_Until([] { return View_Zoom() == 1; }, 5000), 0) << "zoom " << View_Zoom() << ", not 1";
}

TEST_F(DesktopTest, PlayIsHeldDownWhilePlayingAndTheOnionSkinComesBackOnStop) {
    auto* play = qobject_cast<QPushButton*>(Widget(MAIN_PLAY));
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->isChecked());
    Click(MAIN_COLOR_4);
    DrawAt(1, 1); // frame 0
    // Holds the colour of the LED just drawn on frame 0. The onion skin's colour must differ both
    // from this and from the unlit LED at (2, 2).
    const int dark = Led(1, 1);
    Click(MAIN_NEXT);
    Click(MAIN_ONION_SKIN);
    ASSERT_EQ(ucOnionSkin, 1);
    const int onion = Led(1, 1);
    ASSERT_NE(onion, Led(2, 2)) << "the previous frame's LED shows dimly";
    ASSERT_NE(onion, dark);
    Click(MAIN_PLAY);
    EXPECT_TRUE(play->isChecked());
    // A button that toggled on each press would come up again here.
    Click(MAIN_PLAY); // a second press changes nothing
    EXPECT_TRUE(play->isChecked());
    // Playback moves on; stop it on frame 1 again, where frame 0's LED lies under the onion skin.
    for (int i = 0; i < 3 && iFrame != 1; ++i) Play_Timer(iPanelMain, MAIN_TIMER, EV_TIMER_TICK, nullptr, 0, 0);
    // Set directly, so the comparison runs on frame 1 wherever the hand-driven ticks left
    // playback.
    iFrame = 1;
    Show_Display(0); // while playing: no onion skin
    // Proves that the onion skin was really gone during playback; without this the check after
    // Stop could pass with nothing having changed.
    ASSERT_NE(Led(1, 1), onion);
    Click(MAIN_STOP);
    EXPECT_FALSE(play->isChecked());
    // Read straight after the click, with no wait or Show_Display call, so Stop itself must redraw
    // the frame.
    EXPECT_EQ(Led(1, 1), onion) << "the onion skin is back at once";
}

TEST_F(DesktopTest, ThePalettePanelFramesThePaletteOfTheCurrentFrame) {
    UseType(1);
    // Changes the palette of frame 0 in the data only; the Show_Display call after it is what
    // brings the panel's mark up to date.
    ucPalette[0] = 34;
    Show_Display(0);
    UiRect rect{};
    int colour = 0;
    ASSERT_TRUE(GetCanvasMark(iPanelPalette, PALETTE_PICTURE, rect, colour));
    // The expected rectangle agrees with cells of 128 x 16 stacked 32 to a column: 34 = 1 * 32 +
    // 2, giving column 1 at x 128 and row 2 at y 32.
    EXPECT_EQ(rect.left, 128);
    EXPECT_EQ(rect.top, 32);
    EXPECT_EQ(rect.width, 128);
    EXPECT_EQ(rect.height, 16);
    // The picture's pixels stay as read: the frame is on screen only.
    Click(MAIN_PALETTE_BUTTON);
    QWidget* picture = Widget(PALETTE_PICTURE, iPanelPalette);
    // The grab holds what the widget paints, overlay included, while GetCanvasImage gives the
    // stored picture. Converting to RGB32 makes the two comparable pixel by pixel.
    const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& image = *GetCanvasImage(iPanelPalette, PALETTE_PICTURE);
    // (129, 40) lies one pixel inside the frame's left edge at 128, halfway down its 16 rows. The
    // mask drops the alpha byte, which the mark's colour does not carry.
    EXPECT_EQ(shown.pixel(129, 40) & 0xffffffu, static_cast<QRgb>(PALETTE_MARK_COLOUR)) << "framed on screen";
    EXPECT_NE(image.pixel(129, 40) & 0xffffffu, static_cast<QRgb>(PALETTE_MARK_COLOUR));
    EXPECT_EQ(shown.copy(0, 100, 128, 100), image.copy(0, 100, 128, 100)) << "elsewhere the picture as it is";
}

TEST_F(DesktopTest, ThumbnailsAreNumberedAndModulesHaveALineBetweenThemOnScreenOnly) {
    const std::vector<UiCanvasText> numbers = GetCanvasTexts(iPanelMain, MAIN_FRAME_STRIP);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers[0].text, "0");
    EXPECT_EQ(numbers[1].text, "1");
    EXPECT_LT(numbers[0].x, numbers[1].x);
    // Thirty steps are enough to move the strip on, so its first thumbnail is no longer frame 0.
    for (int i = 0; i < 30; ++i) Click(MAIN_NEXT);
    const std::vector<UiCanvasText> later = GetCanvasTexts(iPanelMain, MAIN_FRAME_STRIP);
    ASSERT_FALSE(later.empty());
    EXPECT_NE(later[0].text, "0") << "the numbers follow the strip";

    // Module 2's canvas shows a line at its left edge at every zoom; its image has none.
    for (int zoom = 1; zoom <= 2; ++zoom) {
        // Zoom to fit is switched off first, so that it cannot replace the zoom set on the next
        // line.
        Set_View_Zoom_Fit(false);
        Set_View_Zoom(zoom);
        QWidget* canvas = Widget(iModule[1]);
        const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& image = *GetCanvasImage(iPanelMain, iModule[1]);
        // Screen row 5 shows image row 5 / zoom, which is row 5 at zoom 1 and row 2 at zoom 2.
        EXPECT_NE(shown.pixel(0, 5), image.pixel(0, 5 / zoom)) << "zoom " << zoom;
        EXPECT_EQ(image.pixel(0, 5), image.pixel(1, 5)) << "the image is the cell background there";
    }
}

// The LED at scale s (zoom x device pixel ratio): at 1 exactly the sheet's 12-line image; at 1.5
// and 2 a disc that samples back to it, round, inside the scaled 12 x 12 square.
TEST_F(DesktopTest, TheLedImageAtRatiosOneOneAndAHalfAndTwoMatchesTheSheets) {
    // Written straight into the workspace; the close checks below look only at cell (3, 5), which
    // is drawn with the pen.
    for (int x = 0; x < 8; ++x) ucWorkspace[Pixel_Offset(x, 0, 0)] = 0xFF; // row 0 of module 0 lit
    Click(MAIN_COLOR_1);
    DrawAt(3, 5);
    const QImage& image = *GetCanvasImage(iPanelMain, iModule[0]);
    const QImage& sheet = *GetBitmapImage(iPaletteFade[0]);
    // The sheet's LED image of pen colour 1, level 0: cell (16, 0).
    const QImage part = sheet.copy(16, 0, 16, 16);
    // 16 is the cell size in pixels; at scale 1 the result must equal the image pixel for pixel.
    EXPECT_EQ(Led_Cells_At(image, 16, 1.0), image);
    for (double scale : {1.5, 2.0}) {
        const QImage shown = Led_Cells_At(image, 16, scale);
        ASSERT_EQ(shown.width(), static_cast<int>(std::ceil(128 * scale)));
        // Cell (3, 5) against the sheet's LED image: each sheet pixel is the colour most of the
        // device pixels within it show, wherever the disc's edge does not cross it.
        const int left = 3 * 16, top = 5 * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Distance from the sheet pixel's centre to the edge of a disc of radius 6.05
                // about the cell centre (8, 8). Half a pixel's diagonal is about 0.71, so skipping
                // those nearer than 0.75 leaves only pixels wholly inside or wholly outside the
                // disc.
                const double edge = std::abs(std::hypot(x + 0.5 - 8, y + 0.5 - 8) - 6.05);
                if (edge < 0.75) continue;
                int same = 0, all = 0;
                // Visits the device pixels whose centres fall within this sheet pixel. At scale
                // 1.5 with top + y = 80 the loop starts at ceil(119.5) = 120 and stops at 121, as
                // 121.5 / 1.5 is already 81: one row. For 81 it takes rows 121 and 122.
                for (int dy = static_cast<int>(std::ceil((top + y) * scale - 0.5)); (dy + 0.5) / scale < top + y + 1; ++dy)
                    for (int dx = static_cast<int>(std::ceil((left + x) * scale - 0.5)); (dx + 0.5) / scale < left + x + 1;
                         ++dx) {
                        ++all;
                        same += (shown.pixel(dx, dy) & 0xffffffu) == (part.pixel(x, y) & 0xffffffu) ? 1 : 0;
                    }
                // Without this, a sheet pixel that matched no device pixel would pass as 0 == 0.
                ASSERT_GT(all, 0);
                // Stricter than a majority: each device pixel counted must have the sheet's
                // colour.
                EXPECT_EQ(same, all) << "scale " << scale << " at " << x << "," << y;
            }
        // Round: every lit device pixel lies within the disc's radius of the cell's centre, and the
        // lit area is that of the disc.
        const QRgb on = image.pixel(left + 8, top + 8), off = image.pixel(left, top);
        int lit = 0;
        // In device pixels: at scale 2 the centre is (112, 176) and the radius 12.1.
        const double cx = (left + 8) * scale, cy = (top + 8) * scale, radius = 6.05 * scale;
        for (int y = static_cast<int>(top * scale); y < static_cast<int>((top + 16) * scale); ++y)
            for (int x = static_cast<int>(left * scale); x < static_cast<int>((left + 16) * scale); ++x) {
                const QRgb p = shown.pixel(x, y);
                if (p == on) {
                    ++lit;
                    // The small allowance absorbs floating-point rounding for a centre right on
                    // the edge.
                    EXPECT_LE(std::hypot(x + 0.5 - cx, y + 0.5 - cy), radius + 1e-9);
                } else {
                    // Only two colours may occur in the cell, so a smoothed edge with blended
                    // pixels fails here.
                    EXPECT_EQ(p, off);
                }
            }
        // The radius check alone would accept a disc that is too small, so the count must also
        // match the area within 8 percent: at scale 2 about 460 pixels, give or take 37.
        EXPECT_NEAR(lit, M_PI * radius * radius, 0.08 * M_PI * radius * radius) << "scale " << scale;
    }
    // The widget at zoom 2 (device pixel ratio 1 here) shows exactly that picture.
    Set_View_Zoom_Fit(false);
    Set_View_Zoom(2);
    const QImage grabbed = Widget(iModule[0])->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The whole widget is compared, so module 0 must have no separating line of the kind module 2
    // shows at its left edge.
    EXPECT_EQ(grabbed, Led_Cells_At(image, 16, 2.0));
}

TEST(LedDisc, AtScaleOneItIsTheSheetsTwelveLines) {
    // The LED image's lines: (start x, end x) for rows 2..13.
    const int lines[12][2] = {{5, 10}, {4, 11}, {3, 12}, {2, 13}, {2, 13}, {2, 13},
                              {2, 13}, {2, 13}, {2, 13}, {3, 12}, {4, 11}, {5, 10}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Rows outside 2..13 are unlit; the clamp keeps the table index within 0..11 for them.
            const bool in = y >= 2 && y <= 13 && x >= lines[y - 2 < 0 ? 0 : (y - 2 > 11 ? 11 : y - 2)][0] &&
                            x <= lines[y - 2 < 0 ? 0 : (y - 2 > 11 ? 11 : y - 2)][1];
            // The half added to x and y tests the pixel's centre. In row 2, x = 5 lies hypot(2.5,
            // 5.5) = 6.04 from the centre (8, 8) and is covered, while x = 4 lies 6.52 away and is
            // not, which fits the radius of 6.05 used above.
            EXPECT_EQ(Led_Disc_Covers(x + 0.5, y + 0.5, 16), in) << x << "," << y;
        }
}

TEST_F(DesktopTest, HelpOpensTheUserGuideAndAboutNamesVersionAndLicence) {
    QAction* guide = GetMenuItemAction(iPanelMain, MENU_USER_GUIDE);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->shortcut(), QKeySequence("F1"));
    QTest::keyClick(GetPanelWidget(iPanelMain), Qt::Key_F1);
    auto* browser = qobject_cast<QTextBrowser*>(GetDocumentWindow(USER_GUIDE_FILE));
    ASSERT_NE(browser, nullptr) << "F1 showed no user guide";
    EXPECT_TRUE(browser->isVisible());
    // Rendered, not shown as Markdown source: the first heading is a heading.
    EXPECT_TRUE(browser->toHtml().contains("<h1")) << "no heading";
    EXPECT_FALSE(browser->toPlainText().startsWith("#"));

    Trigger(MENU_ABOUT);
    // Exactly one message, so the entry read below is the About box and nothing else was shown.
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "About QOBrista");
    const std::string& about = Popups().messages[0].second;
    EXPECT_NE(about.find(Project_Version()), std::string::npos) << about;
    EXPECT_NE(about.find("MIT"), std::string::npos);
    EXPECT_NE(about.find("https://"), std::string::npos);

    // Welcome is in the Help menu now.
    QMenu* help = nullptr;
    // The menu is found by its text, ampersand included; a renamed menu leaves help null and fails
    // the assertion below.
    for (QAction* a : GetPanelMenuBar(iPanelMain)->actions())
        if (a->text() == "&Help") help = a->menu();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->actions().contains(GetMenuItemAction(iPanelMain, MENU_WELCOME)));
    Trigger(MENU_WELCOME);
    EXPECT_TRUE(PanelVisible(iPanelWelcome));
}

TEST_F(DesktopTest, TheWelcomePanelOpensBesideTheMainWindowAndNamesToolsAndRecovery) {
    Trigger(MENU_WELCOME);
    QWidget* welcome = GetPanelWidget(iPanelWelcome);
    QWidget* main = GetPanelWidget(iPanelMain);
    ASSERT_TRUE(welcome->isVisible());
    // Fails only if the panel overlaps the main window and also covers Play; overlapping another
    // part of the main window is allowed. The button's rectangle is moved to screen coordinates to
    // match frameGeometry.
    EXPECT_FALSE(welcome->frameGeometry().intersects(main->frameGeometry()) &&
                 welcome->frameGeometry().intersects(Widget(MAIN_PLAY)->rect().translated(
                     Widget(MAIN_PLAY)->mapToGlobal(QPoint(0, 0)))))
        << "over the Play button";
    QString text;
    // The texts are joined, so it does not matter which label holds a word.
    for (QLabel* l : welcome->findChildren<QLabel*>()) text += l->text();
    for (const char* word : {"Fill", "Line", "Rectangle", "recover"})
        EXPECT_TRUE(text.contains(word, Qt::CaseInsensitive)) << word;
}

// Sets up a start at which a recovery is on offer and a file was named. The recovery file lights
// (2, 2) and the named file (9, 1), so one pixel tells a test which of them was opened.
class StartWithFileTest : public DesktopTest {
  public:
    void SetUp() override {
        ASSERT_TRUE(home_.Valid());
        DesktopTest::SetUp();
        QDir().mkpath(Q(State_Folder()));
        Write(In_State("recovery-999999.qob"), Image_Of(1, 0, {{0, 2, 2}}), QDateTime::currentDateTime());
        file_ = TempDir() + "/named.qob";
        Write(file_, Image_Of(1, 1, {{0, 9, 1}}));
        // Must come after the recovery file is written, for the offer asserted next depends on
        // finding it; the named file is handed over only once that offer stands.
        Recovery_Start();
        ASSERT_FALSE(Recovery_Offered().empty());
        Open_After_Recovery_Offer(file_.c_str());
    }
    void TearDown() override { Recovery_Stop(); }
    std::string file_;

  private:
    // Built with the fixture, before SetUp writes into the state folder, and destroyed after
    // TearDown has called Recovery_Stop.
    Own_State_Home home_;
};

TEST_F(StartWithFileTest, TheOfferComesFirstAndRecoverLeavesTheFileUnopened) {
    EXPECT_TRUE(PanelVisible(iPanelWelcome));
    EXPECT_NE(Document_Path(), file_) << "opened before the offer was answered";
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Document_Name(), "Recovered");
    EXPECT_EQ(PixelOf(0, 2, 2), 7);
    EXPECT_NE(Document_Path(), file_);
    // The file that was passed over is named in the log, so the user can find out that it was not
    // opened.
    EXPECT_NE(Log().find(file_), std::string::npos) << Log();
    // Nothing may stay waiting, or the named file could still be opened later over the recovered
    // work.
    EXPECT_TRUE(Waiting_File().empty());
}

TEST_F(StartWithFileTest, CloseOpensTheFileThen) {
    Click(WELCOME_CLOSE, iPanelWelcome);
    // Closing the panel answers the offer, and only then is the waiting file opened.
    EXPECT_EQ(Document_Path(), file_);
    EXPECT_EQ(PixelOf(0, 9, 1), 7);
}

} // namespace
