// Panels: loading from the resource and its errors, control lookup, callbacks bound by name, the
// close box, menus and shortcuts, timers, panel position and the recorded mouse state.
#include "ui_test_helpers.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// Suites are named platform_* so that ctest -R platform selects them.
using platform_panels = UiTest;

namespace {

// The resource numbers 1 and 7 differ from the positions in the array, so a lookup by index would
// load the wrong panel. SECOND leaves gaps around the ids 2 and 9 for the lookup test to probe,
// and its label has no id, which is allowed for that kind.
const char* kTwoPanels = R"({
  "panels": [
    { "resource": 1, "name": "FIRST", "title": "First", "width": 120, "height": 80, "controls": [] },
    { "resource": 7, "name": "SECOND", "title": "Second panel", "width": 200, "height": 150,
      "controls": [
        { "id": 2, "kind": "button", "label": "Go", "x": 10, "y": 20, "width": 60, "height": 24 },
        { "id": 9, "kind": "numeric", "label": "N", "x": 10, "y": 60, "width": 100, "height": 24 },
        { "kind": "label", "label": "static", "x": 0, "y": 0, "width": 50, "height": 16 }
      ] }
  ] })";

} // namespace

// Loads two panels from the same text and keeps both, then follows the second through hidden,
// shown and hidden again, comparing the attribute with the widget's own state.
TEST_F(platform_panels, LoadsThePanelWithTheRequestedResourceNumberHidden) {
    int first = LoadJson(kTwoPanels, 1);
    std::string dir;
    int second = LoadJson(kTwoPanels, 7, &dir);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);

    QWidget* window = GetPanelWidget(second);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString("Second panel"));
    EXPECT_FALSE(window->isVisible());
    // The resource's width and height are those of the client, not of the window around it. Each
    // panel must have its own: 200 x 150 for number 7, 120 x 80 for number 1.
    EXPECT_EQ(GetPanelClientWidget(second)->size(), QSize(200, 150));
    EXPECT_EQ(GetPanelClientWidget(first)->size(), QSize(120, 80));
    EXPECT_EQ(GetPanelMenuBar(second), nullptr);

    // Starts at -1, so a call that returned UI_OK without storing a value would not pass for
    // "hidden".
    int visible = -1;
    ASSERT_EQ(GetPanelAttribute(second, ATTR_VISIBLE, &visible), UI_OK);
    EXPECT_EQ(visible, 0);
    ShowAndWait(second);
    ASSERT_EQ(GetPanelAttribute(second, ATTR_VISIBLE, &visible), UI_OK);
    EXPECT_EQ(visible, 1);
    // Fixed to its content: the window cannot be made bigger than menu bar plus client.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    ASSERT_EQ(HidePanel(second), UI_OK);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(platform_panels, ResourceErrorsAreReported) {
    // One bad resource per row; what is printed on failure, since all rows share one check.
    struct Case {
        const char* what;
        const char* json; // null: no file at all
        int resource;
        int expected;
    };
    // Only the row without a file expects UI_ERR_FILE. Text that can be read but does not describe
    // the wanted panel gives UI_ERR_RESOURCE, and one bad control fails the whole load instead of
    // being left out. The repeated id is shared by a button and a canvas, so ids must be unique
    // across kinds.
    const Case cases[] = {
        {"missing file", nullptr, 1, UI_ERR_FILE},
        {"not JSON", "{ \"panels\": [ { \"resource\": 1, ", 1, UI_ERR_RESOURCE},
        {"JSON but not an object", "[1, 2]", 1, UI_ERR_RESOURCE},
        {"panel number absent", kTwoPanels, 3, UI_ERR_RESOURCE},
        {"unknown control kind",
         R"({"panels":[{"resource":1,"width":10,"height":10,"controls":[{"id":2,"kind":"dial"}]}]})", 1,
         UI_ERR_RESOURCE},
        {"repeated control id",
         R"({"panels":[{"resource":1,"width":10,"height":10,"controls":[
             {"id":2,"kind":"button"},{"id":2,"kind":"canvas","width":4,"height":4}]}]})",
         1, UI_ERR_RESOURCE},
        {"control without id",
         R"({"panels":[{"resource":1,"width":10,"height":10,"controls":[{"kind":"button"}]}]})", 1,
         UI_ERR_RESOURCE},
        {"empty scroll region",
         R"({"panels":[{"resource":1,"width":10,"height":10,"scroll_region":{"x":0,"y":0,"width":0,"height":5}}]})",
         1, UI_ERR_RESOURCE},
    };
    for (const Case& c : cases) {
        std::string dir = TempDir();
        std::string path = dir + "/panels.uir";
        // With a null json nothing is written, so path names a file that does not exist; the other
        // rows get past opening and fail on the contents.
        if (c.json) WriteText(dir, "panels.uir", c.json);
        EXPECT_EQ(LoadPanel(0, path.c_str(), c.resource), c.expected) << c.what;
    }
    EXPECT_EQ(LoadPanel(0, "no-such-file.uir", 1), UI_ERR_FILE);
}

TEST_F(platform_panels, RelativeNamesAreFoundInTheSearchPath) {
    std::string dir = TempDir();
    WriteText(dir, "search.uir", kTwoPanels);
    SetResourceSearchPath(dir);
    int panel = LoadPanel(0, "search.uir", 7);
    // EXPECT and not ASSERT: a failed ASSERT would leave the test here, and the search path, which
    // outlives this call, would stay set for later tests.
    EXPECT_GT(panel, 0);
    SetResourceSearchPath("");
    // The same name must fail once the path is cleared, which shows that the first load found the
    // file through the search path and not through the working folder.
    EXPECT_EQ(LoadPanel(0, "search.uir", 7), UI_ERR_FILE);
}

TEST_F(platform_panels, DiscardedHandlesAreInvalidAndNeverHandedOutAgain) {
    int panel = LoadJson(kTwoPanels, 7);
    ASSERT_GT(panel, 0);
    // A QPointer turns null when its widget is destroyed, so it can tell destruction from a handle
    // that has merely become unknown.
    QPointer<QWidget> window = GetPanelWidget(panel);
    ASSERT_EQ(DiscardPanel(panel), UI_OK);
    // From here the old number must be refused by panel calls and control calls alike, a second
    // discard included, before any event has been processed.
    EXPECT_EQ(DisplayPanel(panel), UI_ERR_PANEL);
    EXPECT_EQ(DiscardPanel(panel), UI_ERR_PANEL);
    EXPECT_EQ(SetCtrlVal(panel, 9, 1), UI_ERR_PANEL);
    EXPECT_EQ(GetPanelWidget(panel), nullptr);
    // The handle is invalid at once, but the widget may be deleted later from the event loop, so
    // events are processed before the pointer is checked.
    ProcessSystemEvents();
    EXPECT_TRUE(window.isNull());

    int again = LoadJson(kTwoPanels, 7);
    // Greater, not just different: numbers only rise, so code still holding the old handle cannot
    // reach the new panel by accident.
    EXPECT_GT(again, panel);
}

TEST_F(platform_panels, ControlsAreFoundByIdAtTheirGeometry) {
    int panel = LoadJson(kTwoPanels, 7);
    ASSERT_GT(panel, 0);
    QWidget* button = GetCtrlWidget(panel, 2);
    ASSERT_NE(qobject_cast<QPushButton*>(button), nullptr);
    // Mapped into the client instead of read with pos(), so the check holds whatever widget the
    // button's direct parent is.
    EXPECT_EQ(button->mapTo(GetPanelClientWidget(panel), QPoint(0, 0)), QPoint(10, 20));
    EXPECT_EQ(qobject_cast<QPushButton*>(button)->text(), QString("Go"));

    int value = 0;
    EXPECT_EQ(GetCtrlVal(panel, 9, &value), UI_OK);
    // The neighbours of the real ids 2 and 9, then zero, a large number and a negative one. None
    // may fall through to a nearby control.
    for (int id : {0, 1, 3, 8, 10, 1000, -1}) {
        EXPECT_EQ(GetCtrlVal(panel, id, &value), UI_ERR_CONTROL) << id;
        EXPECT_EQ(GetCtrlWidget(panel, id), nullptr) << id;
    }
    // Id 9 exists on the real panel, so the error here can only come from the panel handle.
    for (int bad : {0, -3, panel + 100}) EXPECT_EQ(GetCtrlVal(bad, 9, &value), UI_ERR_PANEL) << bad;
}

// Three buttons name a callback known at load time, one that is never registered and one
// registered after loading. Unknown names do not make the load fail; the button simply stays
// without a callback.
TEST_F(platform_panels, OnlyCallbacksRegisteredBeforeLoadingAreBound) {
    const char* json = R"({"panels":[{"resource":1,"width":200,"height":100,"controls":[
        {"id":2,"kind":"button","label":"A","x":0,"y":0,"width":60,"height":24,"callback":"Record"},
        {"id":3,"kind":"button","label":"B","x":70,"y":0,"width":60,"height":24,"callback":"Never_Registered"},
        {"id":4,"kind":"button","label":"C","x":140,"y":0,"width":60,"height":24,"callback":"Registered_Late"}]}]})";
    int panel = LoadJson(json);
    ASSERT_GT(panel, 0);
    // Must come after LoadJson: names are looked up while the panel loads, and a later
    // registration does not reach back to button 4.
    RegisterCtrlCallback("Registered_Late", RecordCtrl);
    ShowAndWait(panel);
    for (int id : {2, 3, 4}) QTest::mouseClick(GetCtrlWidget(panel, id), Qt::LeftButton);
    ASSERT_EQ(Recorded().size(), 1u);
    // The fields start with panel, control and event; a button's commit carries zeros in the rest.
    EXPECT_EQ(Recorded()[0], (CtrlEvent{panel, 2, EV_COMMIT, 0, 0, 0}));
}

// Covers both ways of dimming: button 2 is dimmed by the resource, canvas 3 by an attribute after
// it is shown.
TEST_F(platform_panels, DimmedControlsTakeNoClicks) {
    const char* json = R"({"panels":[{"resource":1,"width":200,"height":100,"controls":[
        {"id":2,"kind":"button","label":"A","x":0,"y":0,"width":60,"height":24,"callback":"Record","dimmed":true},
        {"id":3,"kind":"canvas","x":0,"y":40,"width":50,"height":50,"callback":"Record"}]}]})";
    int panel = LoadJson(json);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    ASSERT_EQ(SetCtrlAttribute(panel, 3, ATTR_DIMMED, 1), UI_OK);
    QTest::mouseClick(GetCtrlWidget(panel, 2), Qt::LeftButton);
    QTest::mouseClick(GetCtrlWidget(panel, 3), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Recorded().empty());

    int dimmed = 0;
    ASSERT_EQ(GetCtrlAttribute(panel, 2, ATTR_DIMMED, &dimmed), UI_OK);
    EXPECT_EQ(dimmed, 1);
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_DIMMED, 0), UI_OK);
    // The same click counts once the button is enabled. Without this step, the empty list above
    // could also mean that the callback was never bound.
    QTest::mouseClick(GetCtrlWidget(panel, 2), Qt::LeftButton);
    EXPECT_EQ(Recorded().size(), 1u);
}

namespace {

// Kept in a function-local static because the callback is a plain function with no test object to
// write to. It lives on between tests, so a test that uses it clears it first.
std::vector<std::pair<int, int>>& PanelEvents() {
    static std::vector<std::pair<int, int>> events;
    return events;
}
int RecordPanel(int panel, int event, void*, int, int) {
    PanelEvents().emplace_back(panel, event);
    return 0;
}

} // namespace

// One panel has a callback and one has none, and neither may vanish on its own: closing is left to
// the program.
TEST_F(platform_panels, TheCloseBoxAsksThePanelCallbackAndKeepsTheWindow) {
    PanelEvents().clear();
    RegisterPanelCallback("Panel_Record", RecordPanel);
    int withCallback =
        LoadJson(R"({"panels":[{"resource":1,"width":50,"height":50,"callback":"Panel_Record"}]})");
    int without = LoadJson(R"({"panels":[{"resource":1,"width":50,"height":50}]})");
    ASSERT_GT(withCallback, 0);
    ASSERT_GT(without, 0);
    ShowAndWait(withCallback);
    ShowAndWait(without);

    // QWidget::close() returns false when the window refuses the close event, so this checks the
    // refusal itself; the visibility is checked again after events have been processed.
    EXPECT_FALSE(GetPanelWidget(withCallback)->close());
    EXPECT_FALSE(GetPanelWidget(without)->close());
    ProcessSystemEvents();
    EXPECT_TRUE(GetPanelWidget(withCallback)->isVisible());
    EXPECT_TRUE(GetPanelWidget(without)->isVisible());
    // Both windows were asked to close but only one has a callback, so exactly one event is
    // expected, and it must carry that panel's handle.
    ASSERT_EQ(PanelEvents().size(), 1u);
    EXPECT_EQ(PanelEvents()[0], std::make_pair(withCallback, static_cast<int>(EV_CLOSE)));
}

namespace {

// The defaulted comparison lets whole vectors of calls be compared at once, which checks order and
// count as well as the values.
struct MenuCall {
    int menuBar, item, panel;
    void* data;
    bool operator==(const MenuCall&) const = default;
};
std::vector<MenuCall>& MenuCalls() {
    static std::vector<MenuCall> calls;
    return calls;
}
// The callback receives data before panel while MenuCall stores panel before data, so the
// initializer swaps them. Keep the two orders in step when either changes.
void RecordMenu(int menuBar, int item, void* data, int panel) { MenuCalls().push_back({menuBar, item, panel, data}); }
std::vector<int>& OtherMenuCalls() {
    static std::vector<int> calls;
    return calls;
}
void OtherMenu(int, int item, void*, int) { OtherMenuCalls().push_back(item); }

// Shared by the menu, shortcut and mouse tests. The panel's menu_callback serves items that name
// none, item 23 names its own, and item 31 names one that is not registered. Shortcuts in angle
// brackets stand for the platform's standard keys, the others are literal key names. The canvas at
// 30, 40 is the base of the numbers in the mouse test.
const char* kMenuPanel = R"({"panels":[{"resource":1,"title":"Menus","width":160,"height":120,
  "menu_callback":"Menu_Record",
  "menu":[
    {"id":20,"title":"&File","items":[
       {"id":21,"text":"&Open...","shortcut":"Ctrl+O"},
       {"id":22,"separator":true},
       {"id":23,"text":"&Save","shortcut":"<Save>","callback":"Menu_Other"},
       {"id":24,"text":"&Quit","shortcut":"<Quit>"}]},
    {"title":"&Frame","items":[
       {"id":30,"text":"Next","shortcut":"PgDown"},
       {"id":31,"text":"Orphan","callback":"Menu_Not_Registered"}]}],
  "controls":[
    {"id":2,"kind":"button","label":"Play","shortcut":"F5","x":0,"y":0,"width":60,"height":24,"callback":"Record"},
    {"id":3,"kind":"canvas","x":30,"y":40,"width":60,"height":50,"callback":"Mouse_Record"}]}]})";

} // namespace

TEST_F(platform_panels, MenuItemsCallTheirCallbackWithPanelAndItem) {
    MenuCalls().clear();
    OtherMenuCalls().clear();
    // Both callbacks are registered before loading, since names are bound while the panel loads.
    RegisterMenuCallback("Menu_Record", RecordMenu);
    RegisterMenuCallback("Menu_Other", OtherMenu);
    int panel = LoadJson(kMenuPanel);
    ASSERT_GT(panel, 0);
    QMenuBar* bar = GetPanelMenuBar(panel);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().size(), 2);

    // Titles and separators are not items that can be chosen.
    for (int id : {20, 22, 25, 99, -1}) EXPECT_EQ(GetMenuItemAction(panel, id), nullptr) << id;

    struct Item {
        int id;
        const char* text;
        QKeySequence shortcut;
    };
    // Save and Quit are compared through Qt's standard keys, because the actual combination
    // depends on the platform. An item without a shortcut must give an empty sequence.
    const Item items[] = {
        {21, "&Open...", QKeySequence("Ctrl+O")},
        {23, "&Save", QKeySequence(QKeySequence::Save)},
        {24, "&Quit", QKeySequence(QKeySequence::Quit)},
        {30, "Next", QKeySequence(Qt::Key_PageDown)},
        {31, "Orphan", QKeySequence()},
    };
    for (const Item& item : items) {
        QAction* action = GetMenuItemAction(panel, item.id);
        // ASSERT, because the following lines use the pointer.
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), QString(item.text));
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.id;
        // Triggers the action directly, so the panel need not be shown and no shortcut takes part;
        // the items run in table order, which the expected list below relies on.
        action->trigger();
    }
    // 21, 24 and 30 use the panel's default; 23 its own; 31 names nothing registered.
    EXPECT_EQ(MenuCalls(), (std::vector<MenuCall>{{panel, 21, panel, nullptr},
                                                   {panel, 24, panel, nullptr},
                                                   {panel, 30, panel, nullptr}}));
    EXPECT_EQ(OtherMenuCalls(), std::vector<int>{23});
}

TEST_F(platform_panels, MenuAndButtonShortcutsWorkInTheActiveWindow) {
    MenuCalls().clear();
    RegisterMenuCallback("Menu_Record", RecordMenu);
    int panel = LoadJson(kMenuPanel);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    QWidget* window = GetPanelWidget(panel);
    window->activateWindow();
    // Qt delivers window shortcuts only to the active window, and activation arrives some time
    // after it is requested. Without the wait the key press could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    // The first and third fields are both the panel handle: a panel's menu bar goes by the panel's
    // own number.
    EXPECT_EQ(MenuCalls(), (std::vector<MenuCall>{{panel, 21, panel, nullptr}}));

    QTest::keyClick(window, Qt::Key_F5);
    // A button shortcut shows the button pressed for a moment before it commits.
    EXPECT_TRUE(ProcessUntil([] { return !Recorded().empty(); }));
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].control, 2);
    EXPECT_EQ(Recorded()[0].event, EV_COMMIT);
}

namespace {

// The first three fields come from the callback's arguments, the others from the global mouse
// state read at the same moment.
struct MouseSeen {
    int event, data1, data2;
    int panel, x, y, left, right;
};
std::vector<MouseSeen>& MouseSeenList() {
    static std::vector<MouseSeen> seen;
    return seen;
}
int RecordMouse(int, int, int event, void*, int data1, int data2) {
    MouseSeen s{event, data1, data2, 0, 0, 0, 0, 0};
    // Read inside the callback, because the button state belongs to this event: after the release
    // it is back to zero, and a later read would miss it.
    GetGlobalMouseState(&s.panel, &s.x, &s.y, &s.left, &s.right, nullptr);
    MouseSeenList().push_back(s);
    return 0;
}

} // namespace

TEST_F(platform_panels, CanvasClicksReportClientPositionsThroughTheGlobalMouseState) {
    MouseSeenList().clear();
    RegisterCtrlCallback("Mouse_Record", RecordMouse);
    int panel = LoadJson(kMenuPanel);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    // Moves the client to a known place on the screen. The values are read back before use, and
    // the click positions below are compared relative to them.
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_LEFT, 300), UI_OK);
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_TOP, 200), UI_OK);
    int left = 0, top = 0;
    ASSERT_EQ(GetPanelAttribute(panel, ATTR_LEFT, &left), UI_OK);
    ASSERT_EQ(GetPanelAttribute(panel, ATTR_TOP, &top), UI_OK);
    EXPECT_EQ(left, 300);
    EXPECT_EQ(top, 200);
    // The client starts below the menu bar, and left/top say where the client starts.
    EXPECT_GT(GetPanelClientWidget(panel)->mapTo(GetPanelWidget(panel), QPoint(0, 0)).y(), 0);

    QWidget* canvas = GetCtrlWidget(panel, 3);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(5, 7));
    QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(59, 0));
    // Each click is a press and a release; the presses are the clicks.
    std::vector<MouseSeen> presses;
    // Drops the releases, so index 0 is the left press and index 1 the right press.
    for (const MouseSeen& m : MouseSeenList())
        if (m.event != EV_MOUSE_RELEASE) presses.push_back(m);
    MouseSeenList() = presses;
    ASSERT_EQ(MouseSeenList().size(), 2u);

    const MouseSeen& l = MouseSeenList()[0];
    EXPECT_EQ(l.event, EV_LEFT_CLICK);
    // The vertical position comes first: for the click at x 5, y 7, data1 is 7 and data2 is 5.
    EXPECT_EQ(l.data1, 7);
    EXPECT_EQ(l.data2, 5);
    EXPECT_EQ(l.panel, panel);
    // The global position is in screen coordinates. The canvas starts at 30, 40 in the client, so
    // a click at 5, 7 lies 35 right of the client's left edge and 47 below its top.
    EXPECT_EQ(l.x - left, 30 + 5);
    EXPECT_EQ(l.y - top, 40 + 7);
    EXPECT_EQ(l.left, 1);
    EXPECT_EQ(l.right, 0);

    const MouseSeen& r = MouseSeenList()[1];
    EXPECT_EQ(r.event, EV_RIGHT_CLICK);
    EXPECT_EQ(r.data1, 0);
    EXPECT_EQ(r.data2, 59);
    // The click at x 59 hits the last column of the canvas, which is 60 wide: 30 + 59 is 89 from
    // the client's left edge, and y 0 leaves just the canvas's own 40.
    EXPECT_EQ(r.x - left, 30 + 59);
    EXPECT_EQ(r.y - top, 40);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 1);

    // After the release no button is held any more.
    int held = -1, heldRight = -1;
    // Null is passed for the values that are not wanted; the two that are start at -1 so that the
    // zeros must really have been written.
    GetGlobalMouseState(nullptr, nullptr, nullptr, &held, &heldRight, nullptr);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(heldRight, 0);
}

namespace {

// A scroll region across the middle, a button above it, a canvas inside it and controls below it.
const char* kScrolling = R"({"panels":[{"resource":1,"title":"Scrolling","width":300,"height":200,
  "scroll_region": {"x": 0, "y": 40, "width": 300, "height": 100, "min_height": 30},
  "controls": [
    {"id": 2, "kind": "button", "label": "Top", "x": 10, "y": 5, "width": 80, "height": 24},
    {"id": 3, "kind": "canvas", "x": 20, "y": 50, "width": 60, "height": 40, "callback": "Mouse_Record"},
    {"id": 4, "kind": "button", "label": "Below", "x": 10, "y": 160, "width": 80, "height": 24},
    {"kind": "label", "label": "under", "x": 100, "y": 165, "width": 60, "height": 20}
  ]}]})";

// Where a control now appears in the client. Mapping goes through the region's content for
// scrolled controls, so it includes the region's place and the scroll, unlike the layout position
// the attributes give.
QPoint InClient(int panel, int control) {
    return GetCtrlWidget(panel, control)->mapTo(GetPanelClientWidget(panel), QPoint(0, 0));
}
// Returns -1 when the attribute could not be read, so the caller's comparison normally fails too.
int Attr(int panel, int control, int attribute) {
    int v = -1;
    EXPECT_EQ(GetCtrlAttribute(panel, control, attribute, &v), UI_OK);
    return v;
}

} // namespace

// The layout is 40 above the region, 100 for the region and 60 below it. The steps build on one
// another: content size, window size, moved controls and scroll all carry over to the next check,
// so their order matters.
TEST_F(platform_panels, AScrollRegionScrollsItsControlsAndThoseBelowFollowItsBottomEdge) {
    MouseSeenList().clear();
    RegisterCtrlCallback("Mouse_Record", RecordMouse);
    const int panel = LoadJson(kScrolling);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    QWidget* window = GetPanelWidget(panel);
    QWidget* client = GetPanelClientWidget(panel);
    QScrollArea* area = GetPanelScrollArea(panel);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(client->size(), QSize(300, 200)) << "at first the resource's size";
    EXPECT_NE(GetCtrlWidget(panel, 3)->parentWidget(), client) << "the canvas lies on the region's content";
    EXPECT_EQ(InClient(panel, 3), QPoint(20, 50));
    EXPECT_EQ(InClient(panel, 4), QPoint(10, 160));

    // A larger content: the window grows to show it, and what lies below moves down with the region.
    ASSERT_EQ(SetPanelScrollSize(panel, 600, 300), UI_OK);
    // The content grows from 100 to 300 high, so the client gains the same 200: 200 + 200 = 400.
    // The width simply follows the content to 600.
    EXPECT_EQ(client->size(), QSize(600, 400));
    EXPECT_EQ(area->geometry(), QRect(0, 40, 600, 300));
    // The button above the region stays where it was; the one below moves by the region's growth,
    // 160 + 200 = 360.
    EXPECT_EQ(InClient(panel, 2), QPoint(10, 5));
    EXPECT_EQ(InClient(panel, 4), QPoint(10, 360));
    // No scroll bar has any range left, so the whole content is in view.
    EXPECT_EQ(area->horizontalScrollBar()->maximum() + area->verticalScrollBar()->maximum(), 0);

    // The user makes it as small as it goes: the resource's width, the region at its least height.
    window->resize(10, 10);
    // A request for 10 x 10 stops at the least size. The region shrinks from 100 to its min_height
    // of 30, which takes 70 off the original height: 200 - 70 = 130.
    EXPECT_EQ(client->size(), QSize(300, 130));
    // The button below follows the region's bottom edge upwards: 160 - 70 = 90.
    EXPECT_EQ(InClient(panel, 4), QPoint(10, 90));
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    // Positions in the layout stay the resource's, wherever the boxes are now.
    EXPECT_EQ(Attr(panel, 4, ATTR_CTRL_TOP), 160);
    EXPECT_EQ(Attr(panel, 3, ATTR_CTRL_LEFT), 20);
    ASSERT_EQ(SetCtrlAttribute(panel, 4, ATTR_CTRL_TOP, 170), UI_OK);
    // The new layout position 170 is shifted by the same 70, which gives 100 on the client.
    EXPECT_EQ(InClient(panel, 4), QPoint(10, 100));
    ASSERT_EQ(SetCtrlAttribute(panel, 3, ATTR_CTRL_TOP, 60), UI_OK);
    // The region starts at 0, 40, so layout position 20, 60 becomes 20, 20 in the content. Unlike
    // the button below, the canvas is not shifted by the region's height.
    EXPECT_EQ(GetCtrlWidget(panel, 3)->pos(), QPoint(20, 20)) << "in the content, from the region's corner";

    // Scrolled, a click reports the screen position; adding the scroll gives the layout's.
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_SCROLL_LEFT, 15), UI_OK);
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_SCROLL_TOP, 12), UI_OK);
    int right = -1, down = -1;
    ASSERT_EQ(GetPanelAttribute(panel, ATTR_SCROLL_LEFT, &right), UI_OK);
    ASSERT_EQ(GetPanelAttribute(panel, ATTR_SCROLL_TOP, &down), UI_OK);
    EXPECT_EQ(right, 15);
    EXPECT_EQ(down, 12);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 15);
    int left = 0, top = 0;
    GetPanelAttribute(panel, ATTR_LEFT, &left);
    GetPanelAttribute(panel, ATTR_TOP, &top);
    // The canvas lies at 20, 60 in the layout. Less the scroll of 15 and 12 it shows at 5, 48, so
    // the click at 25, 6 lands at 30, 54 in the client; adding the scroll back gives 45, 66.
    QTest::mouseClick(GetCtrlWidget(panel, 3), Qt::LeftButton, {}, QPoint(25, 6));
    ASSERT_FALSE(MouseSeenList().empty());
    // A click sends a press and then a release, so the first entry is the press.
    const MouseSeen& click = MouseSeenList().front();
    EXPECT_EQ(click.x - left + right, 20 + 25);
    EXPECT_EQ(click.y - top + down, 60 + 6);

    // Back to the first content: the window keeps the size the user gave it unless it must change.
    ASSERT_EQ(SetPanelScrollSize(panel, 600, 300), UI_OK);
    // Asking again for the content size already in force must not undo the user's resize.
    EXPECT_EQ(client->size(), QSize(300, 130));
    ASSERT_EQ(SetPanelScrollSize(panel, 300, 100), UI_OK);
    // With a content of 300 x 100 the parts need 40 + 100 + 60, so the client is back at 200 high.
    EXPECT_EQ(client->size(), QSize(300, 200));
    // Larger than the content needs: the region shows all of it, the rest stays free at the bottom.
    window->resize(500, 450);
    EXPECT_EQ(client->width(), 500);
    // The region takes the full width of 500 but no more height than its content of 100, so the
    // button below sits at its layout position again, the 170 set earlier.
    EXPECT_EQ(area->geometry(), QRect(0, 40, 500, 100));
    EXPECT_EQ(InClient(panel, 4), QPoint(10, 170));
}

// A panel without a scroll_region knows neither the scroll attributes nor a scroll size. The calls
// report UI_ERR_ATTRIBUTE, since the handle itself is valid, and the client keeps its size.
TEST_F(platform_panels, AFixedPanelHasNoScrollRegion) {
    const int panel = LoadJson(kTwoPanels, 7);
    ASSERT_GT(panel, 0);
    int value = 0;
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_SCROLL_LEFT, &value), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_SCROLL_TOP, 3), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetPanelScrollSize(panel, 500, 500), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(GetPanelScrollArea(panel), nullptr);
    EXPECT_EQ(GetPanelClientWidget(panel)->size(), QSize(200, 150));
}

namespace {

// A global because the callbacks are plain functions and cannot capture anything; the timer tests
// set it to zero before loading their panel.
int g_ticks = 0;
int CountTick(int, int, int event, void*, int, int) {
    if (event == EV_TIMER_TICK) ++g_ticks;
    return 0;
}

} // namespace

// The panel is never shown. Two timers with the same interval, one enabled and one not, then swap
// roles.
TEST_F(platform_panels, TimersTickIntoTheirCallbackEvenOnAHiddenPanel) {
    g_ticks = 0;
    RegisterCtrlCallback("Count_Tick", CountTick);
    const char* json = R"({"panels":[{"resource":1,"width":10,"height":10,"timers":[
        {"id":44,"name":"TICK","interval_ms":5,"callback":"Count_Tick"},
        {"id":45,"name":"IDLE","interval_ms":5,"enabled":false,"callback":"Record"}]}]})";
    int panel = LoadJson(json);
    ASSERT_GT(panel, 0);
    EXPECT_TRUE(ProcessUntil([] { return g_ticks >= 3; }));

    int enabled = -1, interval = -1;
    ASSERT_EQ(GetCtrlAttribute(panel, 44, ATTR_ENABLED, &enabled), UI_OK);
    ASSERT_EQ(GetCtrlAttribute(panel, 44, ATTR_INTERVAL, &interval), UI_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(interval, 5);
    ASSERT_EQ(GetCtrlAttribute(panel, 45, ATTR_ENABLED, &enabled), UI_OK);
    EXPECT_EQ(enabled, 0);
    // Timer 45 has the same interval as 44, which has ticked at least three times by now, so an
    // enabled one would very likely have been recorded.
    EXPECT_TRUE(Recorded().empty());

    ASSERT_EQ(SetCtrlAttribute(panel, 44, ATTR_ENABLED, 0), UI_OK);
    // The interval is changed while the timer is off and must still apply when it is switched on.
    ASSERT_EQ(SetCtrlAttribute(panel, 45, ATTR_INTERVAL, 7), UI_OK);
    ASSERT_EQ(SetCtrlAttribute(panel, 45, ATTR_ENABLED, 1), UI_OK);
    EXPECT_EQ(GetPanelTimer(panel, 45)->interval(), 7);
    // Ticks can be delivered only while events are processed, so no tick can slip in between
    // switching the timer off and taking this count.
    const int stoppedAt = g_ticks;
    EXPECT_TRUE(ProcessUntil([] { return Recorded().size() >= 2; }));
    // Two ticks of the other timer have passed in the meantime, long enough for a timer still
    // running at 5 ms to show up.
    EXPECT_EQ(g_ticks, stoppedAt);
    EXPECT_EQ(Recorded()[0], (CtrlEvent{panel, 45, EV_TIMER_TICK, 0, 0, 0}));

    // A timer is not a widget and has no value.
    int value = 0;
    // The id is known, so the error is about the attribute and not UI_ERR_CONTROL.
    EXPECT_EQ(GetCtrlVal(panel, 45, &value), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(GetCtrlWidget(panel, 45), nullptr);
}

TEST_F(platform_panels, DiscardingAPanelStopsItsTimers) {
    g_ticks = 0;
    RegisterCtrlCallback("Count_Tick", CountTick);
    int panel = LoadJson(R"({"panels":[{"resource":1,"width":10,"height":10,"timers":[
        {"id":44,"interval_ms":1,"callback":"Count_Tick"}]}]})");
    ASSERT_GT(panel, 0);
    QPointer<QTimer> timer = GetPanelTimer(panel, 44);
    ASSERT_TRUE(ProcessUntil([] { return g_ticks >= 1; }));
    ASSERT_EQ(DiscardPanel(panel), UI_OK);
    // The timer may be deleted at once or only stopped and deleted later; both are accepted. The
    // null check must come first, because a deleted timer cannot be asked whether it is active.
    EXPECT_TRUE(timer.isNull() || !timer->isActive());
}

namespace {

int QuitFromTimer(int, int, int event, void*, int, int) {
    // The number passed here is what RunUserInterface() returns, so 42 in the test shows that this
    // callback ended the loop.
    if (event == EV_TIMER_TICK) QuitUserInterface(42);
    return 0;
}

} // namespace

TEST_F(platform_panels, TheEventLoopRunsUntilACallbackQuits) {
    RegisterCtrlCallback("Quit_From_Timer", QuitFromTimer);
    int panel = LoadJson(R"({"panels":[{"resource":1,"width":10,"height":10,"timers":[
        {"id":2,"interval_ms":1,"callback":"Quit_From_Timer"}]}]})");
    ASSERT_GT(panel, 0);
    EXPECT_EQ(RunUserInterface(), 42);
}

// A QApplication already exists when the test runs, and Qt allows only one, so a second start must
// report success and leave the same instance in place.
TEST_F(platform_panels, StartingTheRunTimeAgainKeepsTheApplication) {
    QCoreApplication* app = QCoreApplication::instance();
    // Static, so that the argument strings stay valid after the call for code that keeps the
    // pointers, as Qt's application classes do.
    static char name[] = "again";
    static char* argv[] = {name, nullptr};
    EXPECT_EQ(InitCVIRTE(nullptr, argv, nullptr), 1);
    EXPECT_EQ(QCoreApplication::instance(), app);
}

// LoadPanel's first argument is the parent, 0 for none. Discards are tried from the middle of a
// three-level chain and then from the top.
TEST_F(platform_panels, ChildPanelsGoWithTheirParent) {
    int parent = LoadJson(kTwoPanels, 1);
    ASSERT_GT(parent, 0);
    std::string dir;
    int child = LoadJson(kTwoPanels, 7, &dir);
    ASSERT_GT(child, 0);
    int grandChild = LoadPanel(child, (dir + "/panels.uir").c_str(), 1);
    ASSERT_GT(grandChild, 0);
    ASSERT_EQ(DiscardPanel(child), UI_OK);
    EXPECT_EQ(GetPanelWidget(grandChild), nullptr);
    // Only the child and what hung below it are gone; the parent must still accept a new child, so
    // the chain is built again under it.
    child = LoadPanel(parent, (dir + "/panels.uir").c_str(), 7);
    grandChild = LoadPanel(child, (dir + "/panels.uir").c_str(), 1);
    ASSERT_GT(grandChild, 0);
    EXPECT_EQ(LoadPanel(parent + 1000, (dir + "/panels.uir").c_str(), 1), UI_ERR_PANEL);

    // Only the top is discarded, so the grandchild must go through two levels.
    ASSERT_EQ(DiscardPanel(parent), UI_OK);
    EXPECT_EQ(GetPanelWidget(child), nullptr);
    EXPECT_EQ(GetPanelWidget(grandChild), nullptr);
}

namespace {

std::vector<int>& CheckedSeen() {
    static std::vector<int> seen;
    return seen;
}
// The state the item is in when its callback runs.
void RecordChecked(int panel, int item, void*, int) {
    // If the read fails, -1 is recorded and shows up in the list, instead of passing for an
    // unchecked item.
    int checked = -1;
    GetMenuBarAttribute(panel, item, ATTR_CHECKED, &checked);
    CheckedSeen().push_back(checked);
}

const char* kCheckablePanel = R"({"panels":[{"resource":1,"title":"Checks","width":160,"height":120,
  "menu_callback":"Menu_Checked",
  "menu":[{"id":2,"title":"&Settings","items":[
       {"id":3,"text":"&Fast","checkable":true},
       {"id":4,"text":"&Ticked","checkable":true,"checked":true},
       {"id":5,"text":"&Plain"}]}],
  "controls":[]}]})";

} // namespace

TEST_F(platform_panels, CheckableMenuItemsTurnOverWhenChosenAndKeepWhatCodeSets) {
    CheckedSeen().clear();
    RegisterMenuCallback("Menu_Checked", RecordChecked);
    const int panel = LoadJson(kCheckablePanel);
    ASSERT_GT(panel, 0);
    int v = -1;
    ASSERT_EQ(GetMenuBarAttribute(panel, 3, ATTR_CHECKED, &v), UI_OK);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(GetMenuBarAttribute(panel, 4, ATTR_CHECKED, &v), UI_OK);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(GetMenuItemAction(panel, 3)->isCheckable());
    EXPECT_FALSE(GetMenuItemAction(panel, 5)->isCheckable());

    // chosen by the user: turned over first, then the callback sees the new state
    GetMenuItemAction(panel, 3)->trigger();
    GetMenuItemAction(panel, 3)->trigger();
    // Item 3 starts unchecked, so two choices give 1 and then 0. A callback that ran before the
    // change would have seen 0 and then 1.
    EXPECT_EQ(CheckedSeen(), (std::vector<int>{1, 0}));

    // set from code: no callback
    ASSERT_EQ(SetMenuBarAttribute(panel, 3, ATTR_CHECKED, 1), UI_OK);
    EXPECT_TRUE(GetMenuItemAction(panel, 3)->isChecked());
    // The item was off again after two choices, so setting it to 1 is a real change, yet the count
    // stays at the two entries from the user's choices.
    EXPECT_EQ(CheckedSeen().size(), 2u);

    // dimmed items cannot be chosen
    ASSERT_EQ(SetMenuBarAttribute(panel, 3, ATTR_DIMMED, 1), UI_OK);
    EXPECT_FALSE(GetMenuItemAction(panel, 3)->isEnabled());
    ASSERT_EQ(GetMenuBarAttribute(panel, 3, ATTR_DIMMED, &v), UI_OK);
    EXPECT_EQ(v, 1);

    // errors
    EXPECT_EQ(SetMenuBarAttribute(panel, 5, ATTR_CHECKED, 1), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(GetMenuBarAttribute(panel, 2, ATTR_CHECKED, &v), UI_ERR_CONTROL); // a title
    EXPECT_EQ(GetMenuBarAttribute(panel, 99, ATTR_CHECKED, &v), UI_ERR_CONTROL);
    EXPECT_EQ(GetMenuBarAttribute(panel + 100, 3, ATTR_CHECKED, &v), UI_ERR_PANEL);
    // Visibility is an attribute of panels; a menu item refuses it even though the item exists.
    EXPECT_EQ(SetMenuBarAttribute(panel, 3, ATTR_VISIBLE, 1), UI_ERR_ATTRIBUTE);
}

// ---- Work after the first paint -------------------------------------------------------------------

namespace {

// Counts the paints of one window, and what the count was when the call ran.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the window; returning true would swallow it, and the
        // window would never be painted.
        return false;
    }
};
// Points at the running test's local counter, because the call under test takes no arguments. It
// must be null again before that counter goes out of scope.
PaintCount* paintCount = nullptr;
std::vector<int>& PaintsAtCall() {
    static std::vector<int> seen;
    return seen;
}
// Records the paint count at the moment of the call, or -1 when no counter is set, so the order of
// paint and call can be checked afterwards.
void Record_Paints_At_Call() { PaintsAtCall().push_back(paintCount ? paintCount->paints : -1); }
// One counter and one function for each panel, as a call without arguments cannot say which panel
// it was for.
int hiddenCalls = 0, discardedCalls = 0;
void Count_Hidden_Call() { ++hiddenCalls; }
void Count_Discarded_Call() { ++discardedCalls; }

const char* kOneButton = R"({"panels":[{"resource":1,"title":"Painted","width":160,"height":60,"controls":[
    {"id":2,"kind":"button","label":"Go","x":10,"y":10,"width":60,"height":24}]}]})";

} // namespace

TEST_F(platform_panels, ACallAfterTheFirstPaintRunsOnceWhenTheWindowHasBeenPainted) {
    const int panel = LoadJson(kOneButton);
    ASSERT_GT(panel, 0);
    PaintCount count;
    paintCount = &count;
    GetPanelWidget(panel)->installEventFilter(&count);
    PaintsAtCall().clear();
    ASSERT_EQ(CallAfterFirstPaint(panel, Record_Paints_At_Call), UI_OK);
    // Gives a call that does not wait for the window the chance to run too early.
    ProcessSystemEvents();
    EXPECT_TRUE(PaintsAtCall().empty()) << "ran before the window was shown";

    ShowAndWait(panel);
    ASSERT_TRUE(ProcessUntil([] { return !PaintsAtCall().empty(); }));
    EXPECT_GE(PaintsAtCall().front(), 1) << "ran before the window's first paint";
    // Later paints and the deadline call nothing more.
    GetPanelWidget(panel)->repaint();
    // Longer than the second after which the call runs for a panel that is never shown, so a
    // deadline still pending would add a second entry.
    QTest::qWait(1200);
    EXPECT_EQ(PaintsAtCall().size(), 1u);
    GetPanelWidget(panel)->removeEventFilter(&count);
    paintCount = nullptr;

    EXPECT_EQ(CallAfterFirstPaint(panel + 100, Record_Paints_At_Call), UI_ERR_PANEL);
}

TEST_F(platform_panels, ACallForAPanelNeverShownRunsAfterASecondAndOneForADiscardedPanelNever) {
    const int hidden = LoadJson(kOneButton);
    const int discarded = LoadJson(kOneButton);
    ASSERT_GT(hidden, 0);
    ASSERT_GT(discarded, 0);
    hiddenCalls = discardedCalls = 0;
    // Started before the calls are requested, so the measured time cannot come out shorter than
    // the real wait.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(CallAfterFirstPaint(hidden, Count_Hidden_Call), UI_OK);
    ASSERT_EQ(CallAfterFirstPaint(discarded, Count_Discarded_Call), UI_OK);
    // Discarded before any events are processed, so the request is still pending when its panel
    // goes.
    ASSERT_EQ(DiscardPanel(discarded), UI_OK);
    ASSERT_TRUE(ProcessUntil([] { return hiddenCalls > 0; }));
    // A little under a second, since a timer may fire slightly early; it still rules out a call
    // that ran straight away.
    EXPECT_GE(clock.elapsed(), 900);
    // The discarded panel's call would have been due at about the same time as the hidden one's,
    // so this extra wait lets it show up, or a second call for the hidden panel.
    QTest::qWait(200);
    EXPECT_EQ(hiddenCalls, 1);
    EXPECT_EQ(discardedCalls, 0);
    // Reaching the deadline runs the call but must not bring up the window.
    EXPECT_FALSE(GetPanelWidget(hidden)->isVisible());
}
