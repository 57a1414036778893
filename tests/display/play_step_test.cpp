// The playback state machine as a pure function: the levels and ticks of every fade and hold, the
// end marker's wrap with the palette already taken, over a state of its own.
#include "display/play_step.h"
#include "document/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Animation {
    std::vector<unsigned char> transition = std::vector<unsigned char>(STORE_FRAMES, 0);
    std::vector<unsigned char> palette = std::vector<unsigned char>(STORE_FRAMES, 0);
    Play_Source Source(int maxFrames = FRAMES_TYPE_1, int type = 1) const {
        Play_Source s;
        s.transition = transition.data();
        s.palette = palette.data();
        s.maxFrames = maxFrames;
        s.hardwareType = type;
        return s;
    }
};

// The picture on the canvases after each tick, as "frame/level/palette", or "-" while it is the
// one from before; ticks until the frame advances once more.
std::vector<std::string> Pictures(Play_State& s, const Play_Source& source, int advances) {
    std::vector<std::string> out;
    while (advances > 0) {
        const Play_Tick_Result tick = Play_Tick(s, source);
        std::string picture = "-";
        for (int i = 0; i < tick.shownCount; ++i)
            if (tick.shown[i].drawn)
                picture = std::to_string(tick.shown[i].frame) + "/" + std::to_string(tick.shown[i].level) + "/" +
                          std::to_string(tick.shown[i].palette);
        out.push_back(picture);
        if (tick.advanced) --advances;
    }
    return out;
}

std::vector<std::string> Repeat(const std::string& picture, int n) { return std::vector<std::string>(n, picture); }
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(PlayStepTest, EachFadeAndHoldShowsItsLevelsForItsTicks) {
    // Playing, counters at rest on frame 0: the first tick advances to frame 1 and arms it; the
    // ticks up to and with the advance to frame 2 are recorded.
    struct Case {
        int fade, hold;
        std::vector<std::string> pictures;
    } cases[] = {
        {0, 0, {"1/0/5", "2/0/0"}},
        {0, 2, Join({{"1/0/5"}, Repeat("-", 6), {"2/0/0"}})},
        {1, 1, Join({{"-"}, Repeat("1/3/5", 4), Repeat("1/2/5", 4), Repeat("1/1/5", 4), Repeat("1/0/5", 4),
                     Repeat("-", 3), {"2/0/0"}})},
        {2, 1, Join({{"1/0/5"}, Repeat("-", 3), Repeat("1/0/5", 4), Repeat("1/1/5", 4), Repeat("1/2/5", 4),
                     Repeat("1/3/5", 3), {"2/0/0"}})},
        {3, 0, Join({{"-"}, Repeat("1/3/5", 4), Repeat("1/2/5", 4), Repeat("1/1/5", 4), Repeat("1/0/5", 4),
                     Repeat("1/0/5", 4), Repeat("1/1/5", 4), Repeat("1/2/5", 4), Repeat("1/3/5", 3), {"2/0/0"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fade " + std::to_string(c.fade) + " hold " + std::to_string(c.hold));
        Animation a;
        a.transition[1] = static_cast<unsigned char>(c.fade << FADE_SHIFT | c.hold);
        a.palette[1] = 5;
        Play_State s;
        s.playing = 1;
        EXPECT_EQ(Pictures(s, a.Source(), 2), c.pictures);
        EXPECT_EQ(s.frame, 2);
        EXPECT_EQ(s.fadeInAnim | s.fadeOutAnim, 0);
    }
}

TEST(PlayStepTest, EndMarkerWrapDrawsFrameZeroWithTheMarkersPalette) {
    Animation a;
    a.palette[0] = 3;
    a.palette[4] = 9;
    a.transition[4] = END_MARKER;
    a.transition[0] = 1;
    Play_State s;
    s.playing = 1;
    s.frame = 3;
    const std::vector<std::string> pictures = Pictures(s, a.Source(), 2);
    EXPECT_EQ(pictures, Join({{"0/0/9"}, Repeat("-", 3), {"1/0/0"}}));

    // A fade-out on frame 0 redraws it with its own palette once the fade begins.
    a.transition[0] = 2 << FADE_SHIFT;
    s = Play_State{};
    s.playing = 1;
    s.frame = 3;
    const std::vector<std::string> fading = Pictures(s, a.Source(), 2);
    ASSERT_EQ(fading.size(), 17u);
    EXPECT_EQ(fading[0], "0/0/9");
    EXPECT_EQ(fading[1], "0/0/3");
    EXPECT_EQ(fading[16], "1/0/0");

    // On type 0 every frame shows palette 0.
    s = Play_State{};
    s.playing = 1;
    s.frame = 3;
    EXPECT_EQ(Pictures(s, a.Source(FRAMES_TYPE_0, 0), 1)[0], "0/0/0");
}

TEST(PlayStepTest, CapacityWrapsAndNoFadesReadsEveryFadeAsNone) {
    Animation a;
    a.transition[0] = 3 << FADE_SHIFT | 2;
    a.palette[0] = 7;
    Play_Source source = a.Source(FRAMES_TYPE_0, 1);
    source.noFades = true;
    Play_State s;
    s.playing = 1;
    s.frame = FRAMES_TYPE_0 - 1;
    EXPECT_EQ(Pictures(s, source, 2), Join({{"0/0/7"}, Repeat("-", 6), {"1/0/0"}}));
}

TEST(PlayStepTest, StoppedStateTicksNothingAndRedrawsArmNothing) {
    Animation a;
    a.transition[2] = 3 << FADE_SHIFT | END_MARKER;
    Play_State s;
    s.frame = 2;
    const Play_Tick_Result tick = Play_Tick(s, a.Source());
    EXPECT_EQ(tick.shownCount, 0);
    const Play_Shown shown = Play_Show(s, a.Source(), 1);
    EXPECT_TRUE(shown.drawn);
    EXPECT_EQ(shown.frame, 2) << "the end marker is drawn like any frame while stopped";
    EXPECT_EQ(s.holdTime, 189);
    EXPECT_EQ(s.fadeIn + s.fadeOut, 0);
}

} // namespace
