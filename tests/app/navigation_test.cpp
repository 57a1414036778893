// Frame navigation through the real buttons, the frame slider and the hold and fade fields.
#include "app_fixture.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Table rows show as their name in test output.
template <typename T> auto operator<<(std::ostream& os, const T& row) -> decltype(row.name, os) {
    return os << row.name;
}

using NavigationTest = AppTest;

// One press of a button: where it starts, whether playback is running, and the frame it must end
// on. Where the move isn't possible, the expected frame equals the start.
struct StepCase {
    const char* name;
    int type;
    int from;
    bool playing;
    int control;
    int expected;
};

class NavigationStepTest : public AppTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(NavigationStepTest, MovesStopsPlaybackAndRedraws) {
    const StepCase& s = GetParam();
    // The editor starts with type 0, so only the type 1 rows have to switch. This comes before
    // GoTo because frames above 2620 exist only on type 1.
    if (s.type == 1) {
        ASSERT_NO_FATAL_FAILURE(UseType(1));
    }
    ASSERT_NO_FATAL_FAILURE(GoTo(s.from));
    // Put in after the last redraw: only a redraw of the frame reached can show it.
    frames::Content c = frames::Pattern(s.expected);
    c.pal = 0;
    frames::Put(s.expected, c);
    // If the canvas already matched, the redraw check at the end would prove nothing. This also
    // covers the rows that stay on their frame, which must be redrawn as well.
    ASSERT_FALSE(ShowsFrame(s.expected));
    if (s.playing) {
        ASSERT_NO_FATAL_FAILURE(Play());
    }

    Click(s.control);
    EXPECT_EQ(iFrame, s.expected);
    // Playback ends with each of these buttons, whether or not it was running.
    EXPECT_EQ(ucPlayFlag, 0);
    // The slider, the label and the canvas must all agree with iFrame, so a move that updates only
    // some of them fails.
    EXPECT_EQ(Value(MAIN_FRAME), s.expected);
    EXPECT_EQ(FrameLabel(), "FRAME: " + std::to_string(s.expected));
    EXPECT_TRUE(ShowsFrame(s.expected));
}

// The edges depend on the type: Next stops at 2620 on type 0 but goes on to 2621 on type 1, whose
// last frame is 5040.
INSTANTIATE_TEST_SUITE_P(
    Buttons, NavigationStepTest,
    ::testing::Values(StepCase{"FirstFrom100", 0, 100, false, MAIN_FIRST, 0},
                      StepCase{"FirstWhilePlaying", 1, 4000, true, MAIN_FIRST, 0},
                      StepCase{"PrevFrom100", 0, 100, false, MAIN_PREV, 99},
                      StepCase{"PrevAtZeroStays", 0, 0, false, MAIN_PREV, 0},
                      StepCase{"PrevWhilePlaying", 0, 50, true, MAIN_PREV, 49},
                      StepCase{"NextFrom100", 0, 100, false, MAIN_NEXT, 101},
                      StepCase{"NextIntoTheUpperFramesOfType1", 1, 2620, false, MAIN_NEXT, 2621},
                      StepCase{"NextAtLastOfType0Stays", 0, 2620, false, MAIN_NEXT, 2620},
                      StepCase{"NextAtLastOfType1Stays", 1, 5040, false, MAIN_NEXT, 5040},
                      StepCase{"NextWhilePlayingStopsAndShowsTheNext", 0, 100, true, MAIN_NEXT, 101}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, PlayStartsWithoutRedrawingAndASecondPressChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(GoTo(7));
    // The pixel goes into the data after GoTo has drawn the frame, so the LED stays black for as
    // long as nothing redraws it.
    PutPixel(7, 2, 2, 7);
    // 0x45 is fade 1 with hold 5.
    ucTransition[7] = 0x45; // a redraw during playback would arm the fade-in
    const frames::State before = frames::Take();

    Click(MAIN_PLAY);
    EXPECT_EQ(ucPlayFlag, 1);
    // A second press must not act as a toggle: the flag stays at 1.
    Click(MAIN_PLAY);
    EXPECT_EQ(ucPlayFlag, 1);
    EXPECT_TRUE(frames::Unchanged(before));
    EXPECT_EQ(Led(2, 2), BLACK) << "playback start redrew the frame";
    EXPECT_EQ(ucFadeInAnim, 0);
    EXPECT_EQ(iFadeIn, 0);
    EXPECT_EQ(FrameLabel(), "FRAME: 7");
}

TEST_F(NavigationTest, StopEndsPlaybackOnTheSameFrameWithoutRedrawing) {
    ASSERT_NO_FATAL_FAILURE(GoTo(12));
    ASSERT_NO_FATAL_FAILURE(Play());
    // The pixel is added while playing, so an LED that is still black after Stop shows that
    // stopping drew nothing.
    PutPixel(12, 2, 2, 7);
    Click(MAIN_STOP);
    EXPECT_EQ(ucPlayFlag, 0);
    EXPECT_EQ(iFrame, 12);
    EXPECT_EQ(Led(2, 2), BLACK);
    // Stop while already stopped must leave the flag at 0.
    Click(MAIN_STOP);
    EXPECT_EQ(ucPlayFlag, 0);
}

// ---- The hold and fade fields, typed in --------------------------------------------------------

struct FieldCase {
    // The before and after values are whole transition bytes, while typed is the value of one
    // field as the user enters it.
    const char* name;
    int control;
    unsigned char before;
    int typed;
    unsigned char after;
};

class NavigationFieldTest : public AppTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(NavigationFieldTest, WritesItsFieldOfTheCurrentFrameOnlyAndStopsPlayback) {
    const FieldCase& f = GetParam();
    // Both bytes are written before GoTo, because moving to frame 9 is what loads the fields. The
    // neighbour's 0x12 shows up a write to the wrong frame.
    ucTransition[9] = f.before;
    ucTransition[10] = 0x12;
    ASSERT_NO_FATAL_FAILURE(GoTo(9)); // the fields now show frame 9
    const frames::State before = frames::Take();
    ASSERT_NO_FATAL_FAILURE(Play());

    ASSERT_NO_FATAL_FAILURE(Type(f.control, f.typed));
    EXPECT_EQ(ucTransition[9], f.after);
    EXPECT_EQ(ucTransition[10], 0x12);
    EXPECT_EQ(ucPlayFlag, 0);
    EXPECT_EQ(iFrame, 9);
    // Hold is the low six bits and fade the top two. 0xC5, for instance, reads as hold 5 and fade
    // 3.
    EXPECT_EQ(Value(MAIN_HOLD), f.after & 0x3F);
    EXPECT_EQ(Value(MAIN_FADE), f.after >> 6);
    // A field edit takes no snapshot.
    frames::State expected = before;
    // The expected state is the old one with this single byte exchanged, so a change to anything
    // else the snapshot covers makes the test fail.
    expected.tr[9] = f.after;
    EXPECT_TRUE(frames::Unchanged(expected));
}

// Each row changes one field and has to keep the other. Fade 2 typed over 0xC5 replaces the top
// bits and keeps hold 5, which gives 0x85.
INSTANTIATE_TEST_SUITE_P(
    Fields, NavigationFieldTest,
    ::testing::Values(FieldCase{"HoldKeepsTheFade", MAIN_HOLD, 0xC0, 5, 0xC5},
                      FieldCase{"HoldReplacesTheOldHold", MAIN_HOLD, 0x47, 2, 0x42},
                      FieldCase{"HoldEndMarker", MAIN_HOLD, 0x40, 63, 0x7F},
                      FieldCase{"FadeKeepsTheHold", MAIN_FADE, 0x3F, 1, 0x7F},
                      FieldCase{"FadeReplacesTheOldFade", MAIN_FADE, 0xC5, 2, 0x85},
                      FieldCase{"FadeToNone", MAIN_FADE, 0xC5, 0, 0x05}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The frame slider ---------------------------------------------------------------------------

QRect HandleRect(QSlider* slider) {
    // QSlider keeps its own function for filling this option protected, so the fields are copied
    // from its public getters. The style works out the handle's place from the range, the position
    // and the direction, so a wrong value here would make the mouse press miss.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = slider->orientation();
    opt.maximum = slider->maximum();
    opt.minimum = slider->minimum();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    // The minimum is at the left end, so dragging to the right raises the frame number.
    opt.upsideDown = false;
    opt.direction = slider->layoutDirection();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    opt.state |= QStyle::State_Horizontal;
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
}

// Colour of palette 0 that frame f shows at pixel (0, 0) in the drag test: it changes from frame to frame.
unsigned char DragColour(int f) { return static_cast<unsigned char>(1 + f % 7); }

class NavigationSliderTest : public AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NavigationSliderTest, DraggingShowsEveryFramePassedNotOnlyTheLast) {
    const bool playing = GetParam();
    // The colours run from 1 to 7 and start again, so frame 6 shows 7 and frame 7 shows 1.
    // Neighbours always differ and no frame is left dark at this pixel.
    for (int f = 0; f < iMaxFrames; ++f) PutPixel(f, 0, 0, DragColour(f));
    auto* slider = qobject_cast<QSlider*>(Widget(MAIN_FRAME));
    ASSERT_NE(slider, nullptr);
    if (playing) {
        ASSERT_NO_FATAL_FAILURE(Play());
    }

    // The press has to land on the handle. In the groove it would move the slider by a click
    // instead of starting a drag.
    const QPoint start = HandleRect(slider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    ASSERT_TRUE(slider->isSliderDown()) << "the press missed the handle";
    int last = 0;
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(slider, start + QPoint(60 * step, 0));
        // Each move must reach a later frame, otherwise the checks below would look at the same
        // frame twice.
        ASSERT_GT(slider->value(), last) << "step " << step;
        // These checks run while the button is still down, so an editor that follows the slider
        // only on release fails at the first step.
        EXPECT_EQ(iFrame, slider->value()) << "step " << step;
        EXPECT_EQ(FrameLabel(), "FRAME: " + std::to_string(slider->value())) << "step " << step;
        EXPECT_TRUE(ShowsFrame(slider->value())) << "step " << step;
        // Unlike the buttons, the slider leaves playback as it was.
        EXPECT_EQ(ucPlayFlag, playing ? 1 : 0) << "step " << step;
        last = slider->value();
    }
    // 300 is 5 times 60, the place of the last move, so letting go must not change the frame
    // again.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(300, 0));
    EXPECT_EQ(iFrame, last);
    EXPECT_EQ(FrameLabel(), "FRAME: " + std::to_string(last));
    EXPECT_EQ(ucPlayFlag, playing ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Playback, NavigationSliderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Playing") : std::string("Stopped"); });

TEST_F(NavigationTest, AClickInTheGrooveWhilePlayingGoesOnFromTheFrameChosen) {
    auto* slider = qobject_cast<QSlider*>(Widget(MAIN_FRAME));
    ASSERT_NE(slider, nullptr);
    // A hold of 5 lasts 15 ticks, three for each unit. All frames get it, because the frame a
    // click reaches depends on the style and the width.
    for (int f = 0; f < iMaxFrames; ++f) ucTransition[f] = 0x05;
    ASSERT_NO_FATAL_FAILURE(Play());
    // The point lies close to the right end and at half height, well away from the handle, which
    // is still at frame 0.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 4, slider->height() / 2));
    EXPECT_GT(slider->value(), 0);
    EXPECT_EQ(iFrame, slider->value());
    EXPECT_EQ(ucPlayFlag, 1);
    EXPECT_EQ(iHoldTime, 15); // the counters of the frame chosen are armed
}

} // namespace
