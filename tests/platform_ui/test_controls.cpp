// Control values and attributes: silence of values set from code, ranges, the user's changes on
// real widgets (spin box, ring, toggle, slider drag, text entry), LEDs, text boxes and labels.
#include "ui_test_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>

#include <set>

// Suites are named platform_* so that ctest -R platform selects them.
using platform_controls = UiTest;

namespace {

// Every test below loads this one resource, so a changed number here changes expected results
// throughout. Three starting values lie outside their ranges on purpose: Count 50 with a maximum
// of 10, Speed -4 with a minimum of 0, Done 99 with a maximum of 15. The ring's item values are
// unevenly spaced, so a value can't be mistaken for an index. The canvas has no label, and
// controls without a callback entry can't add to the recorded events.
const char* kControls = R"({"panels":[{"resource":1,"title":"Controls","width":400,"height":400,"controls":[
  {"id":2,"kind":"numeric","label":"Count","x":0,"y":0,"width":150,"height":24,"min":0,"max":10,"value":50,"callback":"Record"},
  {"id":3,"kind":"slider","label":"Speed","x":0,"y":30,"width":220,"height":44,"min":0,"max":10,"value":-4,"callback":"Record"},
  {"id":4,"kind":"ring","label":"Mode","x":0,"y":80,"width":150,"height":24,"value":20,"callback":"Record",
   "items":[{"label":"low","value":10},{"label":"mid","value":20},{"label":"high","value":40}]},
  {"id":5,"kind":"toggle","label":"Loop","x":0,"y":110,"width":100,"height":24,"value":1,"callback":"Record"},
  {"id":6,"kind":"string","label":"Name","x":0,"y":140,"width":200,"height":24,"value":"start","max_length":8,"callback":"Record"},
  {"id":7,"kind":"progress","label":"Done","x":0,"y":170,"width":200,"height":40,"min":5,"max":15,"value":99},
  {"id":8,"kind":"led","label":"Busy","x":0,"y":220,"width":80,"height":20,"on_color":"#00ff00","off_color":"#0000ff","callback":"Record"},
  {"id":9,"kind":"textbox","label":"Log","x":0,"y":250,"width":200,"height":80,"value":"first"},
  {"id":10,"kind":"button","label":"Apply","x":250,"y":0,"width":80,"height":24,"callback":"Record"},
  {"id":11,"kind":"label","label":"Title","x":250,"y":30,"width":80,"height":20,"bold":true,"align":"right"},
  {"id":12,"kind":"group","label":"Box","x":240,"y":60,"width":150,"height":100},
  {"id":13,"kind":"canvas","x":250,"y":200,"width":20,"height":20}
]}]})";

// Starts from a number outside every range in the resource, so a call that writes nothing also
// fails the caller's comparison. The check inside doesn't stop the test; it prints the control's
// id and the number is returned anyway.
int Value(int panel, int control) {
    int v = -12345;
    EXPECT_EQ(GetCtrlVal(panel, control, &v), UI_OK) << control;
    return v;
}

// Filling the buffer with 'x' rather than zeros means the end of the string has to come from
// GetCtrlVal itself. Pass a small capacity to see truncation: 4 leaves room for three characters
// and the terminator.
std::string Text(int panel, int control, std::size_t capacity = 256) {
    std::vector<char> buffer(capacity, 'x');
    EXPECT_EQ(GetCtrlVal(panel, control, buffer.data(), capacity), UI_OK) << control;
    return std::string(buffer.data());
}

} // namespace

TEST_F(platform_controls, ResourceValuesAreKeptInsideTheirRanges) {
    int panel = LoadJson(kControls);
    // A handle that isn't positive ends the test here, because every later call depends on it.
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Value(panel, 2), 10);
    // Comparing the widget as well as the reported value catches a clamp that was applied to only
    // one of the two.
    EXPECT_EQ(static_cast<QSpinBox*>(GetCtrlWidget(panel, 2))->value(), 10);
    EXPECT_EQ(Value(panel, 3), 0);
    // A ring reports the value of the selected item, not its position: 20 belongs to the second
    // item, whose label is "mid".
    EXPECT_EQ(Value(panel, 4), 20);
    EXPECT_EQ(static_cast<QComboBox*>(GetCtrlWidget(panel, 4))->currentText(), QString("mid"));
    EXPECT_EQ(Value(panel, 5), 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(GetCtrlWidget(panel, 5))->isChecked());
    EXPECT_EQ(Value(panel, 7), 15);
    EXPECT_EQ(static_cast<QProgressBar*>(GetCtrlWidget(panel, 7))->value(), 15);
    EXPECT_EQ(Text(panel, 6), "start");
    EXPECT_EQ(Text(panel, 9), "first");
}

// The cases run in order on one panel, so the last one for each control decides what the widget
// checks after the loop expect: 1000 leaves the numeric at 10, -1 leaves the slider at 0, 16
// leaves the progress bar at 15 and 1000 leaves the ring on "high".
TEST_F(platform_controls, ValuesSetFromCodeAreClampedAndFireNothing) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    struct Case {
        int control;
        int set;
        int expected;
    };
    // Ranges clamp to the nearer limit, and a toggle turns 7 into 1. A ring picks the item with
    // the closest value: 31 is 9 away from 40 but 11 away from 20, so it gives 40; 14 is 4 away
    // from 10 and 6 away from 20, so it gives 10.
    const Case cases[] = {
        {2, -5, 0},  {2, 7, 7},   {2, 1000, 10}, {3, 11, 10}, {3, 4, 4},   {3, -1, 0},
        {7, 0, 5},   {7, 12, 12}, {7, 16, 15},   {5, 0, 0},   {5, 7, 1},   {8, 1, 1},
        {4, 40, 40}, {4, 31, 40}, {4, 14, 10},   {4, -100, 10}, {4, 1000, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetCtrlVal(panel, c.control, c.set), UI_OK);
        EXPECT_EQ(Value(panel, c.control), c.expected) << c.control << " set to " << c.set;
    }
    // The widgets show what the run-time reports.
    EXPECT_EQ(static_cast<QSpinBox*>(GetCtrlWidget(panel, 2))->value(), 10);
    EXPECT_EQ(static_cast<QSlider*>(GetCtrlWidget(panel, 3))->value(), 0);
    EXPECT_EQ(static_cast<QProgressBar*>(GetCtrlWidget(panel, 7))->value(), 15);
    EXPECT_EQ(static_cast<QComboBox*>(GetCtrlWidget(panel, 4))->currentText(), QString("high"));

    EXPECT_EQ(SetCtrlVal(panel, 6, "by code"), UI_OK);
    EXPECT_EQ(Text(panel, 6), "by code");
    // ATTR_VALUE is a second route to the same value and has to stay as silent as SetCtrlVal.
    EXPECT_EQ(SetCtrlAttribute(panel, 2, ATTR_VALUE, 3), UI_OK);
    int viaAttribute = 0;
    ASSERT_EQ(GetCtrlAttribute(panel, 2, ATTR_VALUE, &viaAttribute), UI_OK);
    EXPECT_EQ(viaAttribute, 3);
    // Lets queued events run before the check, so a callback that was merely delayed would still
    // be noticed.
    ProcessSystemEvents();
    EXPECT_TRUE(Recorded().empty());
}

// Traced for the numeric: the value starts at 10, lowering the maximum to 8 pulls it to 8, and
// raising the minimum to 9 pushes it to 9. The progress bar goes from 15 to 13 to 14 in the same
// way.
TEST_F(platform_controls, ChangingALimitClampsTheValueSilently) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    for (int control : {2, 3, 7}) {
        int max = 0;
        ASSERT_EQ(GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, &max), UI_OK);
        ASSERT_EQ(SetCtrlVal(panel, control, max), UI_OK);
        ASSERT_EQ(SetCtrlAttribute(panel, control, ATTR_MAX_VALUE, max - 2), UI_OK);
        EXPECT_EQ(Value(panel, control), max - 2) << control;
        // The new minimum is one above the current maximum, so the limits would cross. The maximum
        // has to follow it up, leaving a range of a single value; that is why setting max + 50
        // next still gives max - 1.
        ASSERT_EQ(SetCtrlAttribute(panel, control, ATTR_MIN_VALUE, max - 1), UI_OK);
        EXPECT_EQ(Value(panel, control), max - 1) << control;
        EXPECT_EQ(SetCtrlVal(panel, control, max + 50), UI_OK);
        EXPECT_EQ(Value(panel, control), max - 1) << control;
        int min = 0;
        ASSERT_EQ(GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, &min), UI_OK);
        EXPECT_EQ(min, max - 1);
    }
    EXPECT_EQ(static_cast<QProgressBar*>(GetCtrlWidget(panel, 7))->value(), 14);
    EXPECT_EQ(static_cast<QSpinBox*>(GetCtrlWidget(panel, 2))->value(), 9);
    EXPECT_TRUE(Recorded().empty());
}

// Each refused attribute is valid for some other kind of control, so these calls test the match
// between kind and attribute, not unknown attributes.
TEST_F(platform_controls, AttributesAControlDoesNotHaveAreRefused) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    int v = 0;
    char text[16];
    EXPECT_EQ(SetCtrlAttribute(panel, 10, ATTR_MAX_VALUE, 3), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, 4, ATTR_MIN_VALUE, 3), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, 8, ATTR_PEN_COLOR, 3), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, 13, ATTR_ON_COLOR, 3), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, 2, ATTR_INTERVAL, 3), UI_ERR_ATTRIBUTE);
    // The type of the argument has to fit the control too: a button has no value to read, a string
    // can't be read as a number, and a numeric refuses text even when it is digits, as with "12"
    // below.
    EXPECT_EQ(GetCtrlVal(panel, 10, &v), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(GetCtrlVal(panel, 6, &v), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(GetCtrlVal(panel, 2, text, sizeof text), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetCtrlVal(panel, 13, 1), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(SetCtrlVal(panel, 2, "12"), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(ResetTextBox(panel, 6, "x"), UI_ERR_ATTRIBUTE);
}

TEST_F(platform_controls, UserChangesCommit) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    // The resource leaves the numeric at its maximum of 10, where Key_Up has no room to step. From
    // 4 it goes to 5.
    ASSERT_EQ(SetCtrlVal(panel, 2, 4), UI_OK);

    QWidget* spin = GetCtrlWidget(panel, 2);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QWidget* combo = GetCtrlWidget(panel, 4);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down); // mid -> high
    QWidget* toggle = GetCtrlWidget(panel, 5);
    // Aims at the indicator near the left edge. A check box reacts to clicks on its indicator and
    // text, and the middle of a wide one may be empty space.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    QTest::mouseClick(GetCtrlWidget(panel, 10), Qt::LeftButton);

    // The comparison covers order and count as well, so an extra event from any step fails it. The
    // last field is the value after the change: 5 from 4, 40 from 20, the toggle from 1 to 0, and
    // 0 for the button, which holds no value.
    std::vector<CtrlEvent> expected = {
        {panel, 2, EV_COMMIT, 0, 0, 5},
        {panel, 4, EV_COMMIT, 0, 0, 40},
        {panel, 5, EV_COMMIT, 0, 0, 0},
        {panel, 10, EV_COMMIT, 0, 0, 0},
    };
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(platform_controls, TypingIntoANumericCommitsOnEnterOnly) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    auto* spin = static_cast<QSpinBox*>(GetCtrlWidget(panel, 2));
    spin->setFocus();
    // The selected text is replaced by the typed digit. Without this, the 8 would be added to the
    // existing 10 instead of standing alone.
    spin->selectAll();
    QTest::keyClicks(spin, "8");
    EXPECT_TRUE(Recorded().empty());
    QTest::keyClick(spin, Qt::Key_Return);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].value, 8);
}

TEST_F(platform_controls, StringEntryCommitsOnceWhenTheUserEdited) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    auto* edit = static_cast<QLineEdit*>(GetCtrlWidget(panel, 6));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return); // nothing typed: nothing to commit
    EXPECT_TRUE(Recorded().empty());
    // Selecting "start" first frees all eight places. Otherwise its five characters would count
    // against max_length and only three typed ones would fit.
    edit->selectAll();
    QTest::keyClicks(edit, "longer than eight");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].control, 6);
    EXPECT_EQ(Text(panel, 6), "longer t"); // max_length
    // The control still holds eight characters; only the copy is cut, to three and a terminator.
    EXPECT_EQ(Text(panel, 6, 4), "lon");
}

namespace {

// Asks the style where the handle is drawn, in the slider's own coordinates, since its size and
// position differ between styles. The option is filled by hand because QSlider keeps
// initStyleOption protected. The result describes the slider at the time of the call, so call it
// after the panel is shown and again after the value moves.
QRect SliderHandle(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace

TEST_F(platform_controls, SliderDragReportsEveryValueThenCommitsOnRelease) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    auto* slider = static_cast<QSlider*>(GetCtrlWidget(panel, 3));
    ASSERT_EQ(Value(panel, 3), 0);
    const QPoint grab = SliderHandle(slider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, grab);
    // Moves one pixel at a time so no value is jumped over; one big move could go straight from 0
    // to 10. Going five pixels past the edge makes sure the maximum is reached.
    for (int x = grab.x() + 1; x <= slider->width() + 5; ++x) QTest::mouseMove(slider, QPoint(x, grab.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 5, grab.y()));

    const auto& events = Recorded();
    // Ten changes and one commit make eleven. Stopping here also protects the call to back()
    // below.
    ASSERT_GE(events.size(), 11u);
    std::vector<int> dragged;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].event, EV_VALUE_CHANGED) << i;
        dragged.push_back(events[i].value);
    }
    // The match is exact, so each value must be reported once, in order. The starting 0 is absent
    // because it was never a change.
    std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(dragged, expected);
    EXPECT_EQ(events.back(), (CtrlEvent{panel, 3, EV_COMMIT, 0, 0, 10}));

    // Keys change the value without a drag and commit at once.
    Recorded().clear();
    // The drag ended at 10, so one step left gives 9, with a commit and no EV_VALUE_CHANGED before
    // it.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(Recorded(), (std::vector<CtrlEvent>{{panel, 3, EV_COMMIT, 0, 0, 9}}));
}

TEST_F(platform_controls, SliderClickInTheGrooveCommits) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    auto* slider = static_cast<QSlider*>(GetCtrlWidget(panel, 3));
    const QRect handle = SliderHandle(slider);
    // The handle rests at the left end for value 0, so a point three pixels from the right edge,
    // at the handle's height, falls in the groove.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 3, handle.center().y()));
    ASSERT_FALSE(Recorded().empty());
    EXPECT_EQ(Recorded().back().event, EV_COMMIT);
    // How far a groove click moves the handle depends on the style, so only a move away from 0 is
    // required.
    EXPECT_GT(Recorded().back().value, 0);
    for (const CtrlEvent& e : Recorded()) EXPECT_NE(e.event, EV_VALUE_CHANGED);
}

TEST_F(platform_controls, LedsShowTheirColoursAndTakeClicks) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    QWidget* led = GetCtrlWidget(panel, 8);
    // The lamp fills a square at the left, as wide as the widget is high, so half the height
    // serves for both coordinates.
    const QPoint centre(led->height() / 2, led->height() / 2);
    // Each call renders the widget afresh, so it shows the current state. The mask drops the alpha
    // byte, leaving a number that compares directly with 0xRRGGBB.
    auto lampColour = [&] { return led->grab().toImage().pixel(centre) & 0xffffffu; };
    EXPECT_EQ(lampColour(), 0x0000ffu);
    ASSERT_EQ(SetCtrlVal(panel, 8, 1), UI_OK);
    EXPECT_EQ(lampColour(), 0x00ff00u);
    // The LED is lit at this point, so the new colour has to appear at once, without setting the
    // value again.
    ASSERT_EQ(SetCtrlAttribute(panel, 8, ATTR_ON_COLOR, 0xff8000), UI_OK);
    EXPECT_EQ(lampColour(), 0xff8000u);
    int colour = 0;
    ASSERT_EQ(GetCtrlAttribute(panel, 8, ATTR_ON_COLOR, &colour), UI_OK);
    EXPECT_EQ(colour, 0xff8000);
    ASSERT_EQ(GetCtrlAttribute(panel, 8, ATTR_OFF_COLOR, &colour), UI_OK);
    EXPECT_EQ(colour, 0x0000ff);

    // The label is drawn right of the lamp: clearing it changes only that side.
    QImage withLabel = led->grab().toImage();
    ASSERT_EQ(SetCtrlAttribute(panel, 8, ATTR_LABEL_TEXT, ""), UI_OK);
    QImage without = led->grab().toImage();
    EXPECT_NE(withLabel.copy(led->height(), 0, led->width() - led->height(), led->height()),
              without.copy(led->height(), 0, led->width() - led->height(), led->height()));
    // Stops one column short of the lamp's square, so pixels on the border between lamp and label
    // don't matter.
    EXPECT_EQ(withLabel.copy(0, 0, led->height() - 1, led->height()),
              without.copy(0, 0, led->height() - 1, led->height()));

    // The two coordinates differ so that swapping them would show: the event holds y before x, and
    // a click at (4, 6) is recorded as 6, 4. The final 1 is the LED's value, which was set above
    // and isn't changed by clicks.
    QTest::mouseClick(led, Qt::LeftButton, {}, QPoint(4, 6));
    QTest::mouseClick(led, Qt::RightButton, {}, QPoint(3, 2));
    EXPECT_EQ(Recorded(), (std::vector<CtrlEvent>{{panel, 8, EV_LEFT_CLICK, 6, 4, 1},
                                                  {panel, 8, EV_RIGHT_CLICK, 2, 3, 1}}));
}

TEST_F(platform_controls, TextBoxAppendsExactlyAndResetReplaces) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    // Setting a text box adds to its text instead of replacing it, and no line break is inserted:
    // "first" and " second" end up on one line.
    ASSERT_EQ(SetCtrlVal(panel, 9, " second"), UI_OK);
    ASSERT_EQ(SetCtrlVal(panel, 9, "\nthird\n"), UI_OK);
    ASSERT_EQ(SetCtrlVal(panel, 9, "fourth"), UI_OK);
    EXPECT_EQ(Text(panel, 9), "first second\nthird\nfourth");
    auto* edit = static_cast<QPlainTextEdit*>(GetCtrlWidget(panel, 9));
    // Two line breaks in the text make three blocks.
    EXPECT_EQ(edit->blockCount(), 3);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(Text(panel, 9, 6), "first");

    ASSERT_EQ(ResetTextBox(panel, 9, "fresh"), UI_OK);
    EXPECT_EQ(Text(panel, 9), "fresh");
    ASSERT_EQ(ResetTextBox(panel, 9, ""), UI_OK);
    EXPECT_EQ(Text(panel, 9), "");
}

TEST_F(platform_controls, TextBoxScrollsToTheEnd) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    // Fifty lines are far more than a box 80 pixels high can show.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(SetCtrlVal(panel, 9, "line\n"), UI_OK);
    ProcessSystemEvents();
    auto* edit = static_cast<QPlainTextEdit*>(GetCtrlWidget(panel, 9));
    // Without overflow both numbers below would be 0 and would match without proving anything.
    EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
}

namespace {

// The text a person sees as the control's label.
QString ShownLabel(QWidget* input) {
    // Buttons, group boxes and labels carry their own text, so they are tried first; other kinds
    // fall through to a search among their siblings.
    if (auto* b = qobject_cast<QAbstractButton*>(input)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(input)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(input)) return l->text();
    // Kinds with a separate label keep it beside the input, in the same box.
    for (QLabel* l : input->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->isVisibleTo(input->parentWidget())) return l->text();
    // A marker that can't equal any expected label, so a missing one fails the comparison and is
    // named in the output.
    return QStringLiteral("<none>");
}

} // namespace

TEST_F(platform_controls, LabelTextIsSetAndReadOnEveryKindWithALabel) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    // The canvas is left out because it has no label; setting one on it is refused, as checked at
    // the end.
    const struct {
        int control;
        const char* before;
    } cases[] = {{2, "Count"}, {3, "Speed"}, {4, "Mode"}, {5, "Loop"},   {6, "Name"}, {7, "Done"},
                 {8, "Busy"},  {9, "Log"},   {10, "Apply"}, {11, "Title"}, {12, "Box"}};
    for (const auto& c : cases) {
        char text[64] = {};
        ASSERT_EQ(GetCtrlAttribute(panel, c.control, ATTR_LABEL_TEXT, text, sizeof text), UI_OK) << c.control;
        EXPECT_STREQ(text, c.before);
        std::string after = std::string("New ") + c.before;
        ASSERT_EQ(SetCtrlAttribute(panel, c.control, ATTR_LABEL_TEXT, after.c_str()), UI_OK);
        ASSERT_EQ(GetCtrlAttribute(panel, c.control, ATTR_LABEL_TEXT, text, sizeof text), UI_OK);
        EXPECT_EQ(std::string(text), after);
        if (c.control != 8) { // the LED paints its label itself; its pixels are checked with the lamp
            EXPECT_EQ(ShownLabel(GetCtrlWidget(panel, c.control)), QString::fromStdString(after)) << c.control;
        }
    }
    // The loop has already renamed the button to "New Apply"; a buffer of four keeps "New" and the
    // terminator.
    char small[4];
    ASSERT_EQ(GetCtrlAttribute(panel, 10, ATTR_LABEL_TEXT, small, sizeof small), UI_OK);
    EXPECT_STREQ(small, "New");
    EXPECT_EQ(SetCtrlAttribute(panel, 13, ATTR_LABEL_TEXT, "x"), UI_ERR_ATTRIBUTE);
}

TEST_F(platform_controls, SliderLabelSitsAboveAndNumericLabelToTheLeft) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    QWidget* client = GetPanelClientWidget(panel);
    // Maps each widget into the client area, the coordinates the resource uses, because its direct
    // parent may be a box of its own.
    QRect slider(GetCtrlWidget(panel, 3)->mapTo(client, QPoint(0, 0)), GetCtrlWidget(panel, 3)->size());
    QRect spin(GetCtrlWidget(panel, 2)->mapTo(client, QPoint(0, 0)), GetCtrlWidget(panel, 2)->size());
    // Inside their boxes from the resource, with room left for the label.
    EXPECT_TRUE(QRect(0, 30, 220, 44).contains(slider));
    // The slider keeps the full width and gives up height, so its label can only be above it. The
    // numeric does the reverse: it starts further right and still reaches the box's right edge.
    EXPECT_GT(slider.top(), 30);
    EXPECT_EQ(slider.width(), 220);
    EXPECT_TRUE(QRect(0, 0, 150, 24).contains(spin));
    EXPECT_GT(spin.left(), 0);
    // QRect::right() is left + width - 1, so a box of width 150 starting at 0 ends at 149.
    EXPECT_EQ(spin.right(), 149);
}

TEST_F(platform_controls, VisibilityAndDimmingOfControls) {
    int panel = LoadJson(kControls);
    ASSERT_GT(panel, 0);
    // isVisible() is true only when the ancestors are shown as well, so the panel has to be up
    // before visibility is checked.
    ShowAndWait(panel);
    ASSERT_EQ(SetCtrlAttribute(panel, 10, ATTR_VISIBLE, 0), UI_OK);
    EXPECT_FALSE(GetCtrlWidget(panel, 10)->isVisible());
    int v = -1;
    ASSERT_EQ(GetCtrlAttribute(panel, 10, ATTR_VISIBLE, &v), UI_OK);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(SetCtrlAttribute(panel, 10, ATTR_VISIBLE, 1), UI_OK);
    EXPECT_TRUE(GetCtrlWidget(panel, 10)->isVisible());

    // Dimming is the inverse of Qt's enabled state: 1 here disables the widget.
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_DIMMED, 1), UI_OK);
    EXPECT_FALSE(GetCtrlWidget(panel, 2)->isEnabled());
    QWidget* spin = GetCtrlWidget(panel, 2);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_TRUE(Recorded().empty());
}
