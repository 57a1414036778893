// The effects' frames against frames worked out by hand on small asymmetric pictures, on chains of
// one, three and eight modules; the dissolve's order; the insertion into the store with its warning
// and its one undo step; reversal and ping-pong.
#include "exchange/effects.h"

#include "document/store.h"
#include "document/undo.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::map<std::pair<int, int>, int>; // (x, y) -> colour of every lit LED

// Packs a sparse map of lit LEDs into a frame, starting from a zeroed one so that unlisted LEDs
// are dark. Lit goes the other way, which lets the tests below state and compare frames as short
// coordinate lists instead of bytes.
Effect_Frame Picture(const Pixels& lit) {
    Effect_Frame f{};
    for (const auto& [xy, c] : lit) Frame_Set_Pixel(f.data(), xy.first, xy.second, static_cast<unsigned char>(c));
    return f;
}

// Reads only columns below width and leaves out colour 0, so a missing key means a dark LED. LEDs
// beyond the chain are not reported; tests that care about them read the pixel directly.
Pixels Lit(const Effect_Frame& f, int width) {
    Pixels lit;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            if (const int c = Frame_Get_Pixel(f.data(), x, y)) lit[{x, y}] = c;
    return lit;
}

std::string Show(const Pixels& p) {
    std::string s;
    for (const auto& [xy, c] : p) s += "(" + std::to_string(xy.first) + "," + std::to_string(xy.second) + ")=" + std::to_string(c) + " ";
    return s.empty() ? "(nothing lit)" : s;
}

// One module: an L of colour 1 with a 2 beside it, a 3 on the diagonal and a 4 in the far corner.
const Pixels ONE = {{{0, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 2}, {{2, 2}, 3}, {{7, 7}, 4}};
// Three modules: a pair across the first boundary and one LED at the chain's right edge.
const Pixels THREE = {{{7, 3}, 1}, {{8, 3}, 2}, {{23, 0}, 5}};
// Eight modules: LEDs at both ends of the chain.
const Pixels EIGHT = {{{0, 4}, 6}, {{62, 4}, 7}, {{63, 4}, 6}};

// One row of the table: an effect applied to a picture, and one frame of its result. A count of 0
// marks the scrolls and wipes, whose length does not come from the count. The picture is held by
// pointer, so it must outlive the table, as the constants above do.
struct Case {
    const char* what;
    Effect_Kind kind;
    Effect_Direction direction;
    int count;
    const Pixels* picture;
    int width;
    // A horizontal scroll or wipe makes one frame per column of the chain and a vertical one makes
    // 8. Blink makes two per count, and cycle makes as many as the count.
    int frames; // how many the effect makes
    int k;      // the frame looked at, from 1
    Pixels expected;
};

// Scroll out left moves x to x - k, so frame 1 takes (1,1) to (0,1) and loses column 0. Scroll in
// left puts x at x + width - k: at k = 7 on 8 columns, (0,0) is at (1,0) and (7,7) is still
// outside. Wipe on left uncovers from the right edge, so frame 6 shows columns 2 to 7. Cycle
// raises a lit colour by k and wraps from 7 to 1, never to 0, so no LED goes dark and frame 7
// equals the picture.
const Case CASES[] = {
    {"scroll out left, frame 1", EFFECT_SCROLL_OUT, EFFECT_LEFT, 0, &ONE, 8, 8, 1, {{{0, 1}, 2}, {{1, 2}, 3}, {{6, 7}, 4}}},
    {"scroll out left, last frame", EFFECT_SCROLL_OUT, EFFECT_LEFT, 0, &ONE, 8, 8, 8, {}},
    {"scroll out right, frame 1", EFFECT_SCROLL_OUT, EFFECT_RIGHT, 0, &ONE, 8, 8, 1,
     {{{1, 0}, 1}, {{1, 1}, 1}, {{2, 1}, 2}, {{3, 2}, 3}}},
    {"scroll out up, frame 1", EFFECT_SCROLL_OUT, EFFECT_UP, 0, &ONE, 8, 8, 1, {{{0, 0}, 1}, {{1, 0}, 2}, {{2, 1}, 3}, {{7, 6}, 4}}},
    {"scroll out down, frame 2", EFFECT_SCROLL_OUT, EFFECT_DOWN, 0, &ONE, 8, 8, 2,
     {{{0, 2}, 1}, {{0, 3}, 1}, {{1, 3}, 2}, {{2, 4}, 3}}},
    {"scroll in left, frame 7", EFFECT_SCROLL_IN, EFFECT_LEFT, 0, &ONE, 8, 8, 7, {{{1, 0}, 1}, {{1, 1}, 1}, {{2, 1}, 2}, {{3, 2}, 3}}},
    {"scroll in left, frame 1", EFFECT_SCROLL_IN, EFFECT_LEFT, 0, &ONE, 8, 8, 1, {{{7, 0}, 1}, {{7, 1}, 1}}},
    {"scroll in left ends with the picture", EFFECT_SCROLL_IN, EFFECT_LEFT, 0, &ONE, 8, 8, 8, ONE},
    {"scroll in right, frame 1", EFFECT_SCROLL_IN, EFFECT_RIGHT, 0, &ONE, 8, 8, 1, {{{0, 7}, 4}}},
    {"scroll in up, frame 6", EFFECT_SCROLL_IN, EFFECT_UP, 0, &ONE, 8, 8, 6, {{{0, 2}, 1}, {{0, 3}, 1}, {{1, 3}, 2}, {{2, 4}, 3}}},
    {"scroll in down, frame 1", EFFECT_SCROLL_IN, EFFECT_DOWN, 0, &ONE, 8, 8, 1, {{{7, 0}, 4}}},
    {"wipe on left, frame 1", EFFECT_WIPE_ON, EFFECT_LEFT, 0, &ONE, 8, 8, 1, {{{7, 7}, 4}}},
    {"wipe on left, frame 6", EFFECT_WIPE_ON, EFFECT_LEFT, 0, &ONE, 8, 8, 6, {{{2, 2}, 3}, {{7, 7}, 4}}},
    {"wipe on right, frame 2", EFFECT_WIPE_ON, EFFECT_RIGHT, 0, &ONE, 8, 8, 2, {{{0, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 2}}},
    {"wipe on down, frame 2", EFFECT_WIPE_ON, EFFECT_DOWN, 0, &ONE, 8, 8, 2, {{{0, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 2}}},
    {"wipe on up, frame 1", EFFECT_WIPE_ON, EFFECT_UP, 0, &ONE, 8, 8, 1, {{{7, 7}, 4}}},
    {"wipe on ends with the picture", EFFECT_WIPE_ON, EFFECT_UP, 0, &ONE, 8, 8, 8, ONE},
    {"wipe off right, frame 1", EFFECT_WIPE_OFF, EFFECT_RIGHT, 0, &ONE, 8, 8, 1, {{{1, 1}, 2}, {{2, 2}, 3}, {{7, 7}, 4}}},
    {"wipe off up, frame 6", EFFECT_WIPE_OFF, EFFECT_UP, 0, &ONE, 8, 8, 6, {{{0, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 2}}},
    {"wipe off ends empty", EFFECT_WIPE_OFF, EFFECT_LEFT, 0, &ONE, 8, 8, 8, {}},
    {"blink, first of a pair", EFFECT_BLINK, EFFECT_LEFT, 2, &ONE, 8, 4, 3, ONE},
    {"blink, second of a pair", EFFECT_BLINK, EFFECT_LEFT, 2, &ONE, 8, 4, 4, {}},
    {"cycle, frame 1", EFFECT_CYCLE, EFFECT_LEFT, 3, &ONE, 8, 3, 1, {{{0, 0}, 2}, {{0, 1}, 2}, {{1, 1}, 3}, {{2, 2}, 4}, {{7, 7}, 5}}},
    {"cycle wraps 7 to 1", EFFECT_CYCLE, EFFECT_LEFT, 7, &EIGHT, 64, 7, 1, {{{0, 4}, 7}, {{62, 4}, 1}, {{63, 4}, 7}}},
    {"cycle, frame 7 is the picture", EFFECT_CYCLE, EFFECT_LEFT, 7, &ONE, 8, 7, 7, ONE},
    {"three modules: scroll out left by a module", EFFECT_SCROLL_OUT, EFFECT_LEFT, 0, &THREE, 24, 24, 8,
     {{{0, 3}, 2}, {{15, 0}, 5}}},
    {"three modules: scroll in right, frame 1", EFFECT_SCROLL_IN, EFFECT_RIGHT, 0, &THREE, 24, 24, 1, {{{0, 0}, 5}}},
    {"three modules: wipe on left, frame 9", EFFECT_WIPE_ON, EFFECT_LEFT, 0, &THREE, 24, 24, 9, {{{23, 0}, 5}}},
    {"three modules: wipe on left, frame 16", EFFECT_WIPE_ON, EFFECT_LEFT, 0, &THREE, 24, 24, 16, {{{8, 3}, 2}, {{23, 0}, 5}}},
    {"three modules: scroll up makes 8 frames", EFFECT_SCROLL_OUT, EFFECT_UP, 0, &THREE, 24, 8, 3, {{{7, 0}, 1}, {{8, 0}, 2}}},
    {"eight modules: scroll out right, frame 1", EFFECT_SCROLL_OUT, EFFECT_RIGHT, 0, &EIGHT, 64, 64, 1, {{{1, 4}, 6}, {{63, 4}, 7}}},
    {"eight modules: wipe off right, frame 63", EFFECT_WIPE_OFF, EFFECT_RIGHT, 0, &EIGHT, 64, 64, 63, {{{63, 4}, 6}}},
};

class EffectFrames : public ::testing::TestWithParam<Case> {};

TEST_P(EffectFrames, MatchTheFramesWorkedOutByHand) {
    const Case& c = GetParam();
    Effect_Request r;
    r.kind = c.kind;
    r.direction = c.direction;
    // Scrolls and wipes must ignore the count. The 8 put in for them would give the wrong length
    // on 24 or 64 columns if it were used.
    r.count = c.count > 0 ? c.count : 8;
    const Effect_Frame picture = Picture(*c.picture);
    EXPECT_EQ(Effect_Frame_Count(r, c.width), c.frames);
    const std::vector<Effect_Frame> frames = Effect_Frames(picture.data(), c.width, r);
    // Has to be fatal, because the next line indexes the vector with k - 1.
    ASSERT_EQ(static_cast<int>(frames.size()), c.frames);
    const Pixels got = Lit(frames[static_cast<std::size_t>(c.k - 1)], c.width);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << Show(got) << ", expected " << Show(c.expected);
}

// GoogleTest accepts only letters, digits and underscores in parameter names and wants them
// unique, so "wipe on left, frame 1" becomes wipeonleftframe1. Two descriptions must therefore
// differ in more than spaces and punctuation. The cast is there because isalnum is undefined for
// negative char values.
std::string Case_Name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

// The prefix makes this suite Table/EffectFrames. That keeps it apart from the plain TEST below,
// which uses the suite name EffectFrames with a different fixture class; GoogleTest does not allow
// the two to mix in one suite.
INSTANTIATE_TEST_SUITE_P(Table, EffectFrames, ::testing::ValuesIn(CASES), Case_Name);

TEST(EffectFrames, ModuleSlotsBeyondTheChainKeepTheirBitsButMoveWithVerticalScrolls) {
    // Two modules in use; module 2's slot holds a lit LED that no horizontal effect may touch.
    const Effect_Frame picture = Picture({{{3, 2}, 1}, {{20, 5}, 3}});
    // The chain is 16 columns wide and column 20 lies in module 2. Its LED has to stay lit in
    // every frame, even in the last frames of the wipe and the dissolve, which are dark within the
    // chain.
    for (Effect_Kind kind : {EFFECT_SCROLL_OUT, EFFECT_WIPE_OFF, EFFECT_BLINK, EFFECT_DISSOLVE_OUT}) {
        Effect_Request r;
        r.kind = kind;
        r.count = 2;
        for (const Effect_Frame& f : Effect_Frames(picture.data(), 16, r))
            EXPECT_EQ(Frame_Get_Pixel(f.data(), 20, 5), 3) << Effect_Kind_Name(kind);
    }
    Effect_Request up;
    up.kind = EFFECT_SCROLL_OUT;
    up.direction = EFFECT_UP;
    const std::vector<Effect_Frame> frames = Effect_Frames(picture.data(), 16, up);
    // A vertical scroll moves whole rows of the frame, so the LED beyond the chain goes from row 5
    // to row 4 along with the others.
    EXPECT_EQ(Frame_Get_Pixel(frames[0].data(), 20, 4), 3);
    EXPECT_EQ(Frame_Get_Pixel(frames[0].data(), 20, 5), 0);
}

TEST(EffectPicture, ASelectionKeepsOnlyWhatLiesInsideItAndTheSlotsBeyondTheChain) {
    const Effect_Frame frame = Picture({{{2, 2}, 1}, {{3, 5}, 2}, {{9, 2}, 4}, {{20, 1}, 6}});
    Effect_Request r;
    // Without fromRegion the picture is the frame itself, unaltered.
    EXPECT_EQ(Effect_Picture(frame.data(), 16, r), frame);
    r.fromRegion = true;
    r.region = Region{2, 2, 8, 2}; // columns 2..9, rows 2..3, across the module boundary
    const Effect_Frame picture = Effect_Picture(frame.data(), 16, r);
    // (3,5) lies within the columns but below row 3, so it goes. (9,2) is in the last selected
    // column and stays, which pins the right edge as 2 + 8 - 1.
    EXPECT_EQ(Lit(picture, 16), (Pixels{{{2, 2}, 1}, {{9, 2}, 4}}));
    EXPECT_EQ(Frame_Get_Pixel(picture.data(), 20, 1), 6); // module 2 is beyond the chain of two
}

TEST(Dissolve, TakesTheLitLedsInTheOrderOfTheSeededShuffle) {
    Pixels lit;
    // Positions repeat after 24 steps, so the 40 assignments leave 24 lit LEDs, and the last 16
    // replace earlier colours. This is why the total is taken from the map's size further down.
    for (int i = 0; i < 40; ++i) lit[{(i * 7) % 24, (i * 3) % 8}] = 1 + i % 7;
    const Effect_Frame picture = Picture(lit);
    // The order as the rule gives it: row-major, then Fisher-Yates from the last index down.
    std::vector<int> expected;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            if (lit.count({x, y})) expected.push_back(y * 24 + x);
    // The standard fixes the numbers mt19937 produces for a seed, but not those of its
    // distributions. Taking the remainder directly therefore gives the same order with any
    // library.
    std::mt19937 draw(1234);
    for (int i = static_cast<int>(expected.size()) - 1; i > 0; --i)
        std::swap(expected[i], expected[draw() % static_cast<unsigned>(i + 1)]);
    EXPECT_EQ(Dissolve_Order(picture.data(), 24, 1234), expected);

    Effect_Request r;
    r.kind = EFFECT_DISSOLVE_IN;
    r.count = 6;
    r.seed = 1234;
    const std::vector<Effect_Frame> in = Effect_Frames(picture.data(), 24, r);
    ASSERT_EQ(in.size(), 6u);
    const int total = static_cast<int>(lit.size());
    for (int k = 1; k <= 6; ++k) {
        const Pixels shown = Lit(in[static_cast<std::size_t>(k - 1)], 24);
        // Multiplying before dividing makes the last frame exactly the whole picture. With 24 LEDs
        // the frames show 4, 8, 12, 16, 20 and 24.
        const int want = k * total / 6;
        ASSERT_EQ(static_cast<int>(shown.size()), want) << "frame " << k;
        for (int i = 0; i < want; ++i) {
            // Undoes the index y * 24 + x. Looking up the first want entries proves that the LEDs
            // appear in shuffle order and not just in the right number.
            const std::pair<int, int> xy{expected[i] % 24, expected[i] / 24};
            EXPECT_EQ(shown.at(xy), lit.at(xy)) << "frame " << k << " LED " << i;
        }
    }
    EXPECT_EQ(Lit(in.back(), 24), lit);

    r.kind = EFFECT_DISSOLVE_OUT;
    const std::vector<Effect_Frame> out = Effect_Frames(picture.data(), 24, r);
    // Dissolving out takes LEDs away in the same order: 4 of 24 are gone in the first frame, and
    // the first LED of the order is among them.
    EXPECT_EQ(Lit(out[0], 24).size(), static_cast<std::size_t>(total - total / 6));
    EXPECT_TRUE(Lit(out.back(), 24).empty());
    EXPECT_EQ(Lit(out[0], 24).count({expected[0] % 24, expected[0] / 24}), 0u);

    // The same seed gives the same frames; another seed, another order.
    EXPECT_EQ(Effect_Frames(picture.data(), 24, r), out);
    r.seed = 99;
    EXPECT_NE(Effect_Frames(picture.data(), 24, r), out);
}

TEST(EffectNames, RoundTripAndRefuseOthers) {
    // Walks the kinds as integers, so the enum has to stay without gaps between its first and last
    // member.
    for (int k = EFFECT_SCROLL_OUT; k <= EFFECT_CYCLE; ++k)
        EXPECT_EQ(Effect_Kind_From_Name(Effect_Kind_Name(static_cast<Effect_Kind>(k))), k);
    EXPECT_EQ(Effect_Kind_From_Name("explode"), -1);
    EXPECT_EQ(Effect_Direction_From_Name("sideways"), -1);
    EXPECT_EQ(Effect_Direction_From_Name("down"), EFFECT_DOWN);
}

// The store side: a fresh store of type 0 with two modules in use, and the pop-ups recorded.
class EffectApply : public ::testing::Test {
  protected:
    // The globals outlive a test, so capacity, module count and the three arrays are set anew.
    // Frame 4 holds the picture, with its own transition and palette to tell copied values from
    // defaults; frame 5 is the marker that shows how far later frames were pushed.
    void SetUp() override {
        Popups().clear();
        iMaxFrames = FRAMES_TYPE_0;
        iModuleCount = 1;
        std::fill(std::begin(ucWorkspace), std::end(ucWorkspace), 0);
        std::fill(std::begin(ucTransition), std::end(ucTransition), 0);
        std::fill(std::begin(ucPalette), std::end(ucPalette), 0);
        iFrame = 4;
        Frame_Set_Pixel(ucWorkspace + 4 * FRAME_BYTES, 2, 3, 5);
        ucTransition[4] = 7;
        ucPalette[4] = 9;
        // A frame after it that the effect must push back, not overwrite.
        Frame_Set_Pixel(ucWorkspace + 5 * FRAME_BYTES, 1, 1, 1);
        ucTransition[5] = 11;
    }
};

TEST_F(EffectApply, InsertsAfterTheCurrentFrameWithTheHoldFadeAndPalette) {
    Effect_Request r;
    r.kind = EFFECT_SCROLL_OUT;
    r.hold = 5;
    r.fade = 2;
    const Effect_Result result = Effect_Apply(r);
    ASSERT_TRUE(result.applied);
    // Two modules are 16 columns, so the scroll makes 16 frames. They fill frames 5 to 20 and push
    // the old frame 5 to 21.
    EXPECT_EQ(result.frames, 16);
    EXPECT_EQ(iFrame, 4);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 4 * FRAME_BYTES, 2, 3), 5); // the picture stays as it is
    EXPECT_EQ(ucTransition[4], 7);
    // The LED at column 2 is at 1 in the first new frame, at 0 in the second and gone in the
    // third.
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 5 * FRAME_BYTES, 1, 3), 5);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 6 * FRAME_BYTES, 0, 3), 5);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 7 * FRAME_BYTES, 0, 3), 0);
    for (int f = 5; f <= 20; ++f) {
        // Hold and fade share the transition byte, with the fade shifted above the hold. Both come
        // from the request, not from the source frame's 7, while the palette below is copied from
        // that frame.
        EXPECT_EQ(ucTransition[f], 5 | (2 << FADE_SHIFT)) << f;
        EXPECT_EQ(ucPalette[f], 9) << f;
    }
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 21 * FRAME_BYTES, 1, 1), 1); // the old frame 5
    EXPECT_EQ(ucTransition[21], 11);
    EXPECT_TRUE(Popups().confirms.empty());

    // One undo step takes the whole effect back.
    Undo_Restore();
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 5 * FRAME_BYTES, 1, 1), 1);
    EXPECT_EQ(ucTransition[5], 11);
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 6 * FRAME_BYTES, 0, 3), 0);
}

TEST_F(EffectApply, AsksBeforeFramesWithPixelsArePushedOffTheEndAndKeepsThemOnNo) {
    // Blink with count 2 makes 4 frames, which would push out the last four. The third from the
    // end is one of them, so the question must come.
    Frame_Set_Pixel(ucWorkspace + (iMaxFrames - 3) * FRAME_BYTES, 0, 0, 2);
    Popups().confirmAnswers = {false};
    Effect_Request r;
    r.kind = EFFECT_BLINK;
    r.count = 2;
    const Effect_Result result = Effect_Apply(r);
    EXPECT_FALSE(result.applied);
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
    EXPECT_EQ(Popups().confirms[0].second, "Last frames are not empty!\n\nAre you sure?");
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 5 * FRAME_BYTES, 1, 1), 1); // nothing moved
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + (iMaxFrames - 3) * FRAME_BYTES, 0, 0), 2);

    // Nothing was changed by the refusal, so the same request can simply be repeated.
    Popups().confirmAnswers = {true};
    EXPECT_TRUE(Effect_Apply(r).applied);
    // The old frame 5 has moved on by the four inserted frames.
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 9 * FRAME_BYTES, 1, 1), 1);
}

TEST_F(EffectApply, StopsAtTheEndOfTheCapacity) {
    // Only two frames follow this one, so 2 of the scroll's 16 are inserted and reported, and the
    // effect still counts as applied.
    iFrame = iMaxFrames - 3;
    Frame_Set_Pixel(ucWorkspace + iFrame * FRAME_BYTES, 0, 0, 1);
    Effect_Request r;
    r.kind = EFFECT_SCROLL_OUT;
    const Effect_Result result = Effect_Apply(r);
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.frames, 2);
}

TEST_F(EffectApply, ReverseAndPingPongRunsOfFrames) {
    // Marks frames 10 to 13 by the column of their lit LED, with transitions from 20 and palettes
    // from 30, so a frame that parted from its own bytes is noticed.
    for (int f = 0; f < 4; ++f) {
        Frame_Set_Pixel(ucWorkspace + (10 + f) * FRAME_BYTES, f, 0, 1);
        ucTransition[10 + f] = static_cast<unsigned char>(20 + f);
        ucPalette[10 + f] = static_cast<unsigned char>(30 + f);
    }
    // Stands just behind the run, to show that reversing leaves it in place and ping-pong pushes
    // it back.
    Frame_Set_Pixel(ucWorkspace + 14 * FRAME_BYTES, 7, 7, 7);
    EXPECT_EQ(Frames_Reverse(10, 4), 4);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + (13 - f) * FRAME_BYTES, f, 0), 1) << f;
        EXPECT_EQ(ucTransition[13 - f], 20 + f);
        EXPECT_EQ(ucPalette[13 - f], 30 + f);
    }
    // Puts the frames back in rising order, which the ping-pong below starts from.
    Undo_Restore();
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 10 * FRAME_BYTES, 0, 0), 1);

    // The return value counts the frames added. The copy repeats the turning frame 12, so a run of
    // 3 becomes 6 frames.
    EXPECT_EQ(Frames_Ping_Pong(10, 3), 3);
    // 10 11 12, then 12 11 10, then what was at 13 and 14.
    const int order[] = {0, 1, 2, 2, 1, 0, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + (10 + i) * FRAME_BYTES, order[i], 0), 1) << "frame " << 10 + i;
        EXPECT_EQ(ucTransition[10 + i], 20 + order[i]) << "frame " << 10 + i;
    }
    // Frame 14 was pushed back by exactly the three added frames.
    EXPECT_EQ(Frame_Get_Pixel(ucWorkspace + 17 * FRAME_BYTES, 7, 7), 7);
}

} // namespace
