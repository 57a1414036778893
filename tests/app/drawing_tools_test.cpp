// Drawing as a pixel editor does, through real mouse events on the module canvases: strokes,
// erasing, the line and rectangle tools, the onion skin, the frame strip and the controls that show
// the current frame's state.
#include "app/app_fixture.h"
#include "app/view.h"
#include "display/frame_view.h"
#include "document/stroke.h"
#include "text/text_writer.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <set>
#include <utility>

namespace {

class DrawingToolsTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        DisplayPanel(iPanelEdit); // the log records what each LED drawn would log for a click
        ResetTextBox(iPanelEdit, EDIT_LOG, "");
    }
    // The pressed canvas keeps receiving the moves of a drag, wherever the pointer goes, so
    // positions are given in module 0's coordinates: chain column c, row r.
    static QWidget* Canvas0() { return Widget(iModule[0]); }
    static QPoint At(int column, int row) {
        const int cell = GRID_CELL * View_Zoom();
        return QPoint(cell * column + cell / 2, cell * row + cell / 2);
    }
    static void Press(Qt::MouseButton button, int column, int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Widget(iModule[column / 8]), button, keys, At(column % 8, row));
        pressModule = column / 8;
    }
    static void MoveTo(int column, int row, Qt::KeyboardModifiers keys = {}) {
        (void)keys;
        QWidget* pressed = Widget(iModule[pressModule]);
        QTest::mouseMove(pressed, At(column - 8 * pressModule, row));
    }
    static void Release(Qt::MouseButton button, int column, int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseRelease(Widget(iModule[pressModule]), button, keys, At(column - 8 * pressModule, row));
    }
    static std::set<std::pair<int, int>> Lit(int frame) {
        std::set<std::pair<int, int>> lit;
        for (int c = 0; c < Active_Width(); ++c)
            for (int r = 0; r < 8; ++r)
                if (PixelOf(frame, c, r) != 0) lit.emplace(c, r);
        return lit;
    }
    static inline int pressModule = 0;
};

TEST_F(DrawingToolsTest, AFastDragAcrossTwoModulesDrawsAGapFreeLineWithOneSnapshot) {
    Choose(MAIN_MODULE_COUNT, 1);
    ASSERT_EQ(Active_Width(), 16);
    PutPixel(0, 0, 7, 5); // content before the stroke, which Undo must bring back alone
    Show_Display(0);
    Click(iColor[2]);
    Press(Qt::LeftButton, 1, 1);
    MoveTo(14, 6); // one jump across both modules: the cells between are joined
    Release(Qt::LeftButton, 14, 6);

    std::set<std::pair<int, int>> expected{{0, 7}};
    Line_Cells(1, 1, 14, 6, [&](int c, int r) { expected.emplace(c, r); });
    EXPECT_EQ(Lit(0), expected);
    for (const auto& cell : expected) {
        if (cell != std::make_pair(0, 7)) {
            EXPECT_EQ(PixelOf(0, cell.first, cell.second), 2);
        }
    }
    EXPECT_TRUE(ShowsFrame(0));
    // Each LED logs as its click would: the first at the press, then every one the drag reached.
    EXPECT_EQ(Log().rfind("1, 1, 2, 1, ", 0), 0u) << Log();
    EXPECT_NE(Log().find("14, 6, "), std::string::npos) << Log();

    Click(MAIN_UNDO); // one snapshot, taken at the press: the whole stroke goes
    EXPECT_EQ(Lit(0), (std::set<std::pair<int, int>>{{0, 7}}));
}

TEST_F(DrawingToolsTest, ARightDragErasesWithoutASnapshotAndFillModeFillsOnceAtThePress) {
    Choose(MAIN_MODULE_COUNT, 0); // one module: the lit row parts the frame in two
    for (int c = 0; c < 8; ++c) PutPixel(0, c, 3, 7);
    Show_Display(0);
    Click(iColor[4]);
    Press(Qt::LeftButton, 0, 0); // a snapshot with row 3 lit, then one pixel
    Release(Qt::LeftButton, 0, 0);
    Press(Qt::RightButton, 1, 3);
    MoveTo(6, 3);
    Release(Qt::RightButton, 6, 3);
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(PixelOf(0, c, 3), 0) << c;
    EXPECT_EQ(PixelOf(0, 0, 3), 7);
    EXPECT_EQ(PixelOf(0, 7, 3), 7);
    Click(MAIN_UNDO); // back to before the left click: the erasing took no snapshot of its own
    for (int c = 0; c < 8; ++c) EXPECT_EQ(PixelOf(0, c, 3), 7);
    EXPECT_EQ(PixelOf(0, 0, 0), 0);

    Click(MAIN_FILL_MODE);
    Click(iColor[1]);
    Press(Qt::LeftButton, 0, 0); // fills rows 0..2 above the lit row
    MoveTo(5, 5);                // below the row: a second fill would colour rows 4..7
    Release(Qt::LeftButton, 5, 5);
    EXPECT_EQ(PixelOf(0, 5, 1), 1);
    EXPECT_EQ(PixelOf(0, 5, 5), 0);
}

TEST_F(DrawingToolsTest, LineAndRectangleToolsPreviewAndTakeOneSnapshotEach) {
    EXPECT_EQ(std::string(qobject_cast<QLabel*>(Widget(MAIN_TOOL_LABEL))->text().toStdString()), "Drawing: pen");
    Click(MAIN_LINE_TOOL);
    EXPECT_EQ(qobject_cast<QLabel*>(Widget(MAIN_TOOL_LABEL))->text().toStdString(), "Drawing: line");
    Click(iColor[3]);
    Press(Qt::LeftButton, 0, 0);
    MoveTo(7, 7); // the preview shows the diagonal...
    EXPECT_EQ(PixelOf(0, 4, 4), 3);
    MoveTo(7, 0); // ...and then only the line to where the pointer is now
    EXPECT_EQ(PixelOf(0, 4, 4), 0);
    Release(Qt::LeftButton, 7, 0);
    std::set<std::pair<int, int>> row0;
    for (int c = 0; c < 8; ++c) row0.emplace(c, 0);
    EXPECT_EQ(Lit(0), row0);
    EXPECT_TRUE(ShowsFrame(0));

    Click(MAIN_RECT_TOOL);
    EXPECT_EQ(qobject_cast<QLabel*>(Widget(MAIN_TOOL_LABEL))->text().toStdString(), "Drawing: rectangle");
    Press(Qt::LeftButton, 1, 2);
    MoveTo(4, 5);
    Release(Qt::LeftButton, 4, 5);
    EXPECT_EQ(PixelOf(0, 1, 2), 3);
    EXPECT_EQ(PixelOf(0, 4, 5), 3);
    EXPECT_EQ(PixelOf(0, 2, 3), 0) << "an outline leaves the inside alone";
    Click(MAIN_UNDO); // one snapshot for the rectangle: the line stays
    EXPECT_EQ(Lit(0), row0);

    Press(Qt::LeftButton, 1, 2, Qt::ShiftModifier); // with Shift: filled
    MoveTo(4, 5);
    Release(Qt::LeftButton, 4, 5, Qt::ShiftModifier);
    EXPECT_EQ(PixelOf(0, 2, 3), 3);

    Click(MAIN_FILL_MODE); // the mode button goes back to fill, as it always does
    EXPECT_EQ(qobject_cast<QLabel*>(Widget(MAIN_TOOL_LABEL))->text().toStdString(), "Drawing: fill");
    EXPECT_EQ(iShapeTool, SHAPE_NONE);
}

TEST_F(DrawingToolsTest, OnionSkinShowsThePreviousFrameDimlyAndChangesNothingStored) {
    PutPixel(0, 2, 2, 7);
    PutPixel(1, 3, 3, 1);
    GoTo(1);
    const frames::State before = frames::Take();
    const int darkWhite = Scale_Color(WHITE, 3);
    EXPECT_EQ(Led(2, 2), BLACK);
    Toggle(MAIN_ONION_SKIN);
    EXPECT_EQ(ucOnionSkin, 1);
    int checked = 0;
    GetMenuBarAttribute(iPanelMain, MENU_ONION_SKIN, ATTR_CHECKED, &checked);
    EXPECT_EQ(checked, 1) << "the menu item follows the toggle";
    EXPECT_EQ(Led(2, 2), darkWhite) << "lit before, dark now: at the darkest level";
    EXPECT_NE(Led(3, 3), BLACK); // the current frame's own LED as always
    EXPECT_TRUE(frames::Unchanged(before));
    Play(); // playing shows frames as they are
    Show_Display(0);
    EXPECT_EQ(Led(2, 2), BLACK);
    Click(MAIN_STOP);
    Trigger(MENU_ONION_SKIN); // the menu item switches it off again
    EXPECT_EQ(ucOnionSkin, 0);
    EXPECT_EQ(Value(MAIN_ONION_SKIN), 0);
    EXPECT_EQ(Led(2, 2), BLACK);
    EXPECT_TRUE(frames::Unchanged(before));
}

TEST_F(DrawingToolsTest, TheFrameStripShowsItsFramesAndAClickGoesThere) {
    Choose(MAIN_MODULE_COUNT, 0);
    PutPixel(5, 0, 0, 7);
    ucTransition[6] = END_MARKER;
    GoTo(4);
    const QImage* strip = GetCanvasImage(iPanelMain, MAIN_FRAME_STRIP);
    ASSERT_NE(strip, nullptr);
    // Find frame 5's thumbnail by clicking across the strip until the slider says 5.
    int xOf5 = -1;
    for (int x = 0; x < strip->width() && xOf5 < 0; x += 2)
        if (Frame_Strip_Frame_At(x) == 5) xOf5 = x;
    ASSERT_GE(xOf5, 0);
    // Its top-left LED is lit white; the same LED of frame 4's thumbnail is dark.
    const int s = 4;   // one module: four screen pixels per LED
    const int top = 7; // the thumbnails' top row
    EXPECT_EQ(static_cast<int>(strip->pixel(xOf5 + 1, top + 1) & 0xFFFFFF), WHITE);
    int xOf4 = -1;
    for (int x = 0; x < strip->width() && xOf4 < 0; x += 2)
        if (Frame_Strip_Frame_At(x) == 4) xOf4 = x;
    ASSERT_GE(xOf4, 0);
    EXPECT_EQ(static_cast<int>(strip->pixel(xOf4 + 1, top + 1) & 0xFFFFFF), BLACK);
    EXPECT_EQ(xOf5 - xOf4, 8 * s + 8);
    QTest::mouseClick(Widget(MAIN_FRAME_STRIP), Qt::LeftButton, {}, QPoint(xOf5 + 2, 20));
    EXPECT_EQ(iFrame, 5);
    EXPECT_EQ(Value(MAIN_FRAME), 5);
    EXPECT_TRUE(ShowsFrame(5));
    // The end marker's frame is marked under its thumbnail.
    int xOf6 = -1;
    for (int x = 0; x < strip->width() && xOf6 < 0; x += 2)
        if (Frame_Strip_Frame_At(x) == 6) xOf6 = x;
    ASSERT_GE(xOf6, 0);
    EXPECT_NE(static_cast<int>(strip->pixel(xOf6 + 2, top + 8 * s + 5) & 0xFFFFFF), 0x202020);

    Type(MAIN_GO_FRAME, 1234); // the number box goes there too
    EXPECT_EQ(iFrame, 1234);
    EXPECT_EQ(Value(MAIN_FRAME), 1234);
}

TEST_F(DrawingToolsTest, TheFramesTimeFadeNamesPaletteAndPenShowTheirState) {
    auto text = [](int control) { return qobject_cast<QLabel*>(Widget(control))->text().toStdString(); };
    const struct {
        unsigned char transition;
        const char* shown;
    } cases[] = {// 3h + 1 ticks of 20 ms; a fade in adds its 16 steps, a fade out 15 more ticks, as its
                 // last step is also the advance to the next frame.
                 {0, "20 ms"}, {5, "320 ms"}, {0x40 | 0, "340 ms"}, {0x80 | 0, "320 ms"}, {0xC0 | 2, "760 ms"},
                 {62, "3740 ms"}, {63, "end"}};
    for (const auto& k : cases) {
        ucTransition[0] = k.transition;
        Show_Display(0);
        EXPECT_EQ(text(MAIN_FRAME_TIME), k.shown) << int(k.transition);
    }
    auto* fade = qobject_cast<QSpinBox*>(Widget(MAIN_FADE));
    ASSERT_NE(fade, nullptr);
    const char* names[] = {"0 none", "1 in", "2 out", "3 in and out"};
    for (int v = 0; v < 4; ++v) {
        ucTransition[0] = static_cast<unsigned char>(v << FADE_SHIFT);
        Show_Display(0);
        EXPECT_EQ(fade->text().toStdString(), names[v]);
    }
    ucTransition[0] = 0;
    Show_Display(0);
    Type(MAIN_FADE, 2); // typing the number still sets the field
    EXPECT_EQ(ucTransition[0] >> FADE_SHIFT, 2);

    EXPECT_EQ(text(MAIN_FRAME_PALETTE), "");
    UseType(1);
    ucPalette[0] = 12;
    Show_Display(0);
    EXPECT_EQ(text(MAIN_FRAME_PALETTE), "Palette 12");

    // Digit keys pick the pen, unless a text or number field has the focus.
    QWidget* window = Widget(MAIN_FRAME)->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Widget(MAIN_FRAME)->setFocus();
    QTest::keyClick(Widget(MAIN_FRAME), Qt::Key_5);
    EXPECT_EQ(ucPenColor, 5);
    const QImage* swatch = GetCanvasImage(iPanelMain, iColor[5]);
    ASSERT_NE(swatch, nullptr);
    const int highlight = static_cast<int>(swatch->pixel(0, 0) & 0xFFFFFF);
    EXPECT_NE(highlight, static_cast<int>(GetCanvasImage(iPanelMain, iColor[4])->pixel(0, 0) & 0xFFFFFF))
        << "the pen's swatch is highlighted";
    QWidget* textBox = Widget(MAIN_TEXT);
    textBox->setFocus();
    QTest::keyClick(textBox, Qt::Key_3);
    EXPECT_EQ(ucPenColor, 5) << "typing a digit into the text box leaves the pen";
}

// The LED under a point of the module area's viewport, worked out from the content there: the
// canvases side by side from the content's top-left corner, 16 x zoom screen pixels per LED.
// False when the point shows no LED (the program buttons' row, or beyond the last module).
bool LedUnder(QPoint inViewport, int* column, int* row) {
    QScrollArea* area = GetPanelScrollArea(iPanelMain);
    const QPoint content = area->widget()->mapFrom(area->viewport(), inViewport);
    const int cell = GRID_CELL * View_Zoom();
    *column = content.x() / cell;
    *row = content.y() / cell;
    return content.x() >= 0 && content.y() >= 0 && *column < Active_Width() && *row < 8;
}

// Where to press for the LED under that viewport point: the canvas there and the point on it,
// which the user can see.
std::pair<QWidget*, QPoint> PointOnCanvas(QPoint inViewport, int column) {
    QScrollArea* area = GetPanelScrollArea(iPanelMain);
    QWidget* canvas = GetCtrlWidget(iPanelMain, iModule[column / 8]);
    const QPoint local = canvas->mapFrom(area->viewport(), inViewport);
    EXPECT_TRUE(canvas->visibleRegion().contains(local)) << "the point is not in view";
    return {canvas, local};
}

// Scrolls the module area with its scroll bars: 0 none, 1 halfway, 2 to the end.
void ScrollModules(int how) {
    QScrollArea* area = GetPanelScrollArea(iPanelMain);
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        bar->setValue(how == 0 ? 0 : how == 1 ? bar->maximum() / 2 : bar->maximum());
}

TEST_F(DrawingToolsTest, EveryZoomAndScrollKeepsEachClickOnItsLed) {
    Choose(MAIN_MODULE_COUNT, 7); // eight modules: wider than the window from zoom 2 on
    QScrollArea* area = GetPanelScrollArea(iPanelMain);
    ASSERT_NE(area, nullptr);
    const QImage before = *GetCanvasImage(iPanelMain, iModule[0]);
    for (int zoom : {1, 2, 3, 4}) {
        Trigger(MENU_ZOOM_100);
        for (int i = 1; i < zoom; ++i) Trigger(MENU_ZOOM_IN);
        ASSERT_EQ(View_Zoom(), zoom);
        EXPECT_EQ(Attribute(iModule[1], ATTR_CTRL_LEFT), 128 * zoom);
        EXPECT_EQ(Widget(iModule[0])->width(), 128 * zoom);
        EXPECT_EQ(GetCanvasImage(iPanelMain, iModule[0])->size(), before.size()) << "the image keeps its size";
        // The program buttons follow the taller canvases, each under its module.
        const QRect button(Widget(iProgButton[1])->mapTo(area->widget(), QPoint(0, 0)), Widget(iProgButton[1])->size());
        EXPECT_GE(button.top(), 128 * zoom);
        EXPECT_GE(button.left(), 128 * zoom);
        EXPECT_LE(button.right(), 2 * 128 * zoom);
        // The user makes the window as small as it goes, so that the modules scroll both ways.
        area->window()->resize(area->window()->minimumSize());
        for (int scroll : {0, 1, 2}) {
            ScrollModules(scroll);
            const QPoint shifted(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
            if (scroll > 0) {
                EXPECT_NE(shifted, QPoint(0, 0)) << "zoom " << zoom << ": the window shows all, nothing scrolls";
            }
            const QSize view = area->viewport()->size();
            const QPoint points[] = {{2, 2},
                                     {view.width() - 3, 2},
                                     {view.width() / 2, view.height() / 2},
                                     {view.width() / 3 + 7, view.height() - 3},
                                     {view.width() - 3, view.height() - 3}};
            for (const QPoint& p : points) {
                int column = 0, row = 0;
                if (!LedUnder(p, &column, &row)) continue;
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", scrolled " << shifted.x() << ","
                                                << shifted.y() << ", LED " << column << "," << row);
                ResetTextBox(iPanelEdit, EDIT_LOG, "");
                Workspace_Clear();
                Click(iColor[6]);
                const auto [canvas, at] = PointOnCanvas(p, column);
                QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
                EXPECT_EQ(Lit(0), (std::set<std::pair<int, int>>{{column, row}}));
                const std::string logged = std::to_string(column) + ", " + std::to_string(row) + ", ";
                EXPECT_NE(Log().find(logged), std::string::npos) << Log();
            }
        }
    }
    // Zoom out never goes below 1, zoom in never above 4.
    Trigger(MENU_ZOOM_IN);
    EXPECT_EQ(View_Zoom(), 4);
    for (int i = 0; i < 5; ++i) Trigger(MENU_ZOOM_OUT);
    EXPECT_EQ(View_Zoom(), 1);
    EXPECT_EQ(Attribute(iProgButton[1], ATTR_CTRL_TOP), 210);
}

TEST_F(DrawingToolsTest, AStrokeInAScrolledViewDrawsTheLedsUnderThePointer) {
    Choose(MAIN_MODULE_COUNT, 7);
    Trigger(MENU_ZOOM_IN);
    Trigger(MENU_ZOOM_IN);
    ASSERT_EQ(View_Zoom(), 3);
    ScrollModules(1);
    QScrollArea* area = GetPanelScrollArea(iPanelMain);
    const QSize view = area->viewport()->size();
    // From near the view's left edge to near its right edge, across several modules.
    const QPoint from(5, 5), to(view.width() - 5, view.height() - 5);
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    ASSERT_TRUE(LedUnder(from, &c0, &r0));
    ASSERT_TRUE(LedUnder(to, &c1, &r1));
    ASSERT_GT(c1 / 8, c0 / 8 + 1) << "the stroke crosses modules";
    Click(iColor[3]);
    const auto [pressed, at] = PointOnCanvas(from, c0);
    QTest::mousePress(pressed, Qt::LeftButton, {}, at);
    QTest::mouseMove(pressed, pressed->mapFrom(area->viewport(), to));
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFrom(area->viewport(), to));
    std::set<std::pair<int, int>> expected;
    Line_Cells(c0, r0, c1, r1, [&](int c, int r) { expected.emplace(c, r); });
    EXPECT_EQ(Lit(0), expected);
    EXPECT_TRUE(ShowsFrame(0));
}

TEST(GridZoomed, CellsScaleWithTheZoomAndRoundTowardsMinusInfinity) {
    const struct {
        int dx, dy, zoom, column, row;
        bool inside;
    } cases[] = {{0, GRID_TOP, 2, 0, 0, true},      {31, GRID_TOP + 31, 2, 0, 0, true},
                 {32, GRID_TOP + 32, 2, 1, 1, true}, {-1, GRID_TOP, 3, -1, 0, false},
                 {5, GRID_TOP - 1, 4, 0, -1, false}, {64 * 63, GRID_TOP + 64 * 7 + 63, 4, 63, 7, true},
                 {5, GRID_TOP + 48 * 8, 3, 0, 8, false}};
    for (const auto& k : cases) {
        int c = 99, r = 99;
        EXPECT_EQ(Grid_Cell_Zoomed(k.dx, k.dy, 64, k.zoom, &c, &r), k.inside) << k.dx << "," << k.dy;
        EXPECT_EQ(c, k.column);
        EXPECT_EQ(r, k.row);
    }
}

TEST_F(DrawingToolsTest, CharactersWithoutAGlyphAreNamedInTheLog) {
    EXPECT_EQ(Missing_Glyphs("A\xC3\xA9" "B\xE6\xBC\xA2\xC3\xA9"),
              (std::vector<std::string>{"\xC3\xA9", "\xE6\xBC\xA2"}));
    EXPECT_TRUE(Missing_Glyphs("HELLO").empty());
    SetCtrlVal(iPanelMain, MAIN_TEXT, "Caf\xC3\xA9");
    Click(MAIN_WRITE_TEXT);
    EXPECT_NE(Log().find("\xC3\xA9 has no glyph and was left out"), std::string::npos) << Log();
}

} // namespace
