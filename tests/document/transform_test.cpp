// Transforms and the region clipboard against grids worked out by hand: an asymmetric glyph on
// chains of 1, 3 and 8 modules, regions that cross module boundaries and regions at the chain's
// edge, and the inactive module slots that a whole-chain transform must leave alone.
#include "document/shift.h"
#include "document/store.h"
#include "document/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using Picture = std::vector<std::string>; // 8 rows of width digits, '0'..'7'

// Has both set and clear bits, so wiping a slot to zeros or filling it with ones shows up.
constexpr unsigned char INACTIVE = 0xA5; // what the slots beyond the chain hold

// Builds a frame whose chain is as wide as the first row of the picture. All eight rows need that
// same length, a multiple of 8 up to 64.
std::array<unsigned char, FRAME_BYTES> Frame_Of(const Picture& rows) {
    std::array<unsigned char, FRAME_BYTES> f{};
    // The fill has to come before the pixels, which then overwrite all three planes of every
    // active column. Only the slots beyond the chain keep the marker.
    f.fill(INACTIVE);
    const int width = static_cast<int>(rows[0].size());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            Frame_Set_Pixel(f.data(), x, y, static_cast<unsigned char>(rows[y][x] - '0'));
    return f;
}

// The inverse of Frame_Of for the active columns. It sees nothing beyond width, which is why the
// tests pair it with Inactive_Kept.
Picture Picture_Of(const unsigned char* f, int width) {
    Picture rows(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            rows[y] += static_cast<char>('0' + Frame_Get_Pixel(f, x, y));
    return rows;
}

// The slots of modules at and beyond width / 8, which only the vertical shifts may touch.
::testing::AssertionResult Inactive_Kept(const unsigned char* f, int width) {
    // One byte holds eight columns of one plane, so comparing a byte per module, row and plane
    // covers each slot completely. Width 24 checks modules 3 to 7; at width 64 there is nothing to
    // check and the result is success.
    for (int y = 0; y < 8; ++y)
        for (int m = width / 8; m < 8; ++m)
            for (int p = 0; p < 3; ++p)
                if (f[Pixel_Offset(8 * m, y, p)] != INACTIVE)
                    return ::testing::AssertionFailure() << "slot of module " << m << " row " << y << " changed";
    return ::testing::AssertionSuccess();
}

Transform Kind(Transform_Kind k) { return Transform{.kind = k}; }
Transform Each(Transform_Kind k) { return Transform{.kind = k, .eachModule = true}; }
// The colours are not limited to 0..7 here, so that the refusal test can pass an 8 through.
Transform Replace(int a, int b) {
    return Transform{.kind = TRANSFORM_REPLACE, .from = static_cast<unsigned char>(a), .to = static_cast<unsigned char>(b)};
}
Transform Shift(Direction d, int n) { return Transform{.kind = TRANSFORM_SHIFT, .direction = d, .steps = n}; }

// Arms of different colours and a lone 7 in the opposite corner leave no symmetry, so each flip
// and rotation yields a different grid.
const Picture ONE = {"12300000", "40000000", "50000000", "00000000",
                     "00000000", "00000000", "00000000", "00000007"};
// The glyph occupies columns 6 to 9 and so straddles the boundary between columns 7 and 8, where
// modules 0 and 1 meet. The 7 in the last column shows whether a region transform reaches outside
// its region.
const Picture THREE = {"000000123400000000000000", "000000500000000000000000", "000000600000000000000000",
                       "000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
                       "000000000000000000000000", "000000000000000000000007"};
const std::string Z64(64, '0');
// The shape fills the corner region of columns 60 to 63 and rows 4 to 7. The 5 at the far end must
// survive every region transform.
const Picture EIGHT = {"5" + Z64.substr(1), Z64, Z64, Z64,
                       Z64.substr(0, 60) + "1200", Z64.substr(0, 60) + "3000", Z64,
                       Z64.substr(0, 60) + "0004"};

// Without a region the transform applies to the whole chain. The name becomes part of the test
// name, so it must be unique and consist of letters, digits and underscores.
struct Case {
    const char* name;
    Picture before;
    std::optional<Region> region;
    Transform transform;
    Picture after;
};

// Clockwise, a square of side n moves (x, y) to (n - 1 - y, x): in ONE the 4 at (0, 1) goes to (6,
// 0). Rotating each module uses coordinates within the module, so in THREE the 3 at column 8, row
// 0 goes to column 15, row 0. Invert maps colour c to 7 - c. In a region shift, whatever leaves
// the region is lost and empty cells follow: 1234 shifted right by 2 becomes 0012. A shift of 5 in
// a region 4 high therefore empties it.
const Case CASES[] = {
    // One module, the whole chain.
    {"one_flip_h", ONE, std::nullopt, Kind(TRANSFORM_FLIP_H),
     {"00000321", "00000004", "00000005", "00000000", "00000000", "00000000", "00000000", "70000000"}},
    {"one_flip_v", ONE, std::nullopt, Kind(TRANSFORM_FLIP_V),
     {"00000007", "00000000", "00000000", "00000000", "00000000", "50000000", "40000000", "12300000"}},
    {"one_rotate_180", ONE, std::nullopt, Kind(TRANSFORM_ROTATE_180),
     {"70000000", "00000000", "00000000", "00000000", "00000000", "00000005", "00000004", "00000321"}},
    {"one_rotate_cw", ONE, std::nullopt, Kind(TRANSFORM_ROTATE_CW),
     {"00000541", "00000002", "00000003", "00000000", "00000000", "00000000", "00000000", "70000000"}},
    {"one_rotate_ccw", ONE, std::nullopt, Kind(TRANSFORM_ROTATE_CCW),
     {"00000007", "00000000", "00000000", "00000000", "00000000", "30000000", "20000000", "14500000"}},
    {"one_rotate_cw_each", ONE, std::nullopt, Each(TRANSFORM_ROTATE_CW),
     {"00000541", "00000002", "00000003", "00000000", "00000000", "00000000", "00000000", "70000000"}},
    {"one_invert", ONE, std::nullopt, Kind(TRANSFORM_INVERT),
     {"65477777", "37777777", "27777777", "77777777", "77777777", "77777777", "77777777", "77777770"}},
    {"one_replace", ONE, std::nullopt, Replace(1, 6),
     {"62300000", "40000000", "50000000", "00000000", "00000000", "00000000", "00000000", "00000007"}},
    {"one_shift_left_2", ONE, std::nullopt, Shift(DIR_LEFT, 2),
     {"30000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000700"}},
    {"one_shift_down_1", ONE, std::nullopt, Shift(DIR_DOWN, 1),
     {"00000000", "12300000", "40000000", "50000000", "00000000", "00000000", "00000000", "00000000"}},
    // Three modules: the whole chain, and regions across the boundary of modules 0 and 1.
    {"three_flip_h", THREE, std::nullopt, Kind(TRANSFORM_FLIP_H),
     {"000000000000004321000000", "000000000000000005000000", "000000000000000006000000",
      "000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
      "000000000000000000000000", "700000000000000000000000"}},
    {"three_region_flip_h", THREE, Region{6, 0, 4, 3}, Kind(TRANSFORM_FLIP_H),
     {"000000432100000000000000", "000000000500000000000000", "000000000600000000000000", THREE[3], THREE[4],
      THREE[5], THREE[6], THREE[7]}},
    {"three_region_rotate_cw", THREE, Region{6, 0, 3, 3}, Kind(TRANSFORM_ROTATE_CW),
     {"000000651400000000000000", "000000002000000000000000", "000000003000000000000000", THREE[3], THREE[4],
      THREE[5], THREE[6], THREE[7]}},
    {"three_rotate_each_cw", THREE, std::nullopt, Each(TRANSFORM_ROTATE_CW),
     {"000000000000000300000000", "000000000000000400000000", "000000000000000000000000",
      "000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
      "000006510000000000000000", "000000020000000070000000"}},
    {"three_region_invert", THREE, Region{6, 0, 4, 3}, Kind(TRANSFORM_INVERT),
     {"000000654300000000000000", "000000277700000000000000", "000000177700000000000000", THREE[3], THREE[4],
      THREE[5], THREE[6], THREE[7]}},
    {"three_region_shift_right_2", THREE, Region{6, 0, 4, 3}, Shift(DIR_RIGHT, 2),
     {"000000001200000000000000", "000000005000000000000000", "000000006000000000000000", THREE[3], THREE[4],
      THREE[5], THREE[6], THREE[7]}},
    {"three_shift_left_1", THREE, std::nullopt, Shift(DIR_LEFT, 1),
     {"000001234000000000000000", "000005000000000000000000", "000006000000000000000000",
      "000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
      "000000000000000000000000", "000000000000000000000070"}},
    {"three_region_replace", THREE, Region{7, 0, 17, 8}, Replace(0, 1),
     {"000000123411111111111111", "000000511111111111111111", "000000611111111111111111",
      "000000011111111111111111", "000000011111111111111111", "000000011111111111111111",
      "000000011111111111111111", "000000011111111111111117"}},
    // Eight modules: a region at the chain's right and bottom edge.
    {"eight_edge_rotate_ccw", EIGHT, Region{60, 4, 4, 4}, Kind(TRANSFORM_ROTATE_CCW),
     {EIGHT[0], Z64, Z64, Z64, Z64.substr(0, 60) + "0004", Z64, Z64.substr(0, 60) + "2000",
      Z64.substr(0, 60) + "1300"}},
    {"eight_edge_flip_v", EIGHT, Region{60, 4, 4, 4}, Kind(TRANSFORM_FLIP_V),
     {EIGHT[0], Z64, Z64, Z64, Z64.substr(0, 60) + "0004", Z64, Z64.substr(0, 60) + "3000",
      Z64.substr(0, 60) + "1200"}},
    {"eight_edge_shift_up_5", EIGHT, Region{60, 4, 4, 4}, Shift(DIR_UP, 5), {EIGHT[0], Z64, Z64, Z64, Z64, Z64, Z64, Z64}},
    {"eight_flip_h", EIGHT, std::nullopt, Kind(TRANSFORM_FLIP_H),
     {Z64.substr(1) + "5", Z64, Z64, Z64, "0021" + Z64.substr(4), "0003" + Z64.substr(4), Z64,
      "4000" + Z64.substr(4)}},
};

class Transforms : public ::testing::TestWithParam<Case> {};

TEST_P(Transforms, MatchTheHandWorkedGrid) {
    const Case& c = GetParam();
    const int width = static_cast<int>(c.before[0].size());
    auto frame = Frame_Of(c.before);
    // A null region stands for the whole chain. The pointer refers into the test parameter, which
    // outlives the calls below.
    const Region* region = c.region ? &*c.region : nullptr;
    // An empty string means the transform is accepted. The assertion stops here otherwise, so
    // Transform_Frame only runs on arguments that passed the check.
    ASSERT_EQ(Transform_Refusal(c.transform, region, width), "");
    Transform_Frame(frame.data(), width, region, c.transform);
    EXPECT_EQ(Picture_Of(frame.data(), width), c.after);
    // Only the vertical shifts of the whole chain move whole rows, the slots beyond it included.
    const bool wholeRows = !region && c.transform.kind == TRANSFORM_SHIFT &&
                           (c.transform.direction == DIR_UP || c.transform.direction == DIR_DOWN);
    // A whole-chain shift down by 1 brings an empty row 0 into the inactive slots as well, so the
    // marker cannot be expected to survive there.
    if (!wholeRows) {
        EXPECT_TRUE(Inactive_Kept(frame.data(), width));
    }
}

// One test per table entry, named after it, so a failure points directly to its grid.
INSTANTIATE_TEST_SUITE_P(Grids, Transforms, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Transform, ShiftWithoutRegionIsTheFrameShiftRepeated) {
    // Vertical shifts move the inactive slots too, horizontal ones leave them.
    for (Direction d : {DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT}) {
        // Nine steps are more than the 8 rows, so vertical shifts must end with an empty frame,
        // while horizontal ones carry columns past a complete module.
        for (int steps : {1, 3, 9}) {
            // The loop below mixes the byte index into the marker. With the same 0xA5 in each
            // inactive slot, moving one row onto another would go unnoticed; now those bytes all
            // differ.
            auto mine = Frame_Of(THREE);
            for (int i = 0; i < FRAME_BYTES; ++i)
                mine[i] = static_cast<unsigned char>(mine[i] ^ (i * 37));
            // Copied after the mixing, so that both frames start out identical.
            auto theirs = mine;
            Transform_Frame(mine.data(), 24, nullptr, Shift(d, steps));
            // Frame_Shift takes the module count less one: 2 here matches the 24 columns given to
            // Transform_Frame.
            for (int i = 0; i < steps; ++i)
                Frame_Shift(theirs.data(), 2, d);
            // Compares all the bytes of the frame, not just the active columns, so the inactive
            // slots must agree too.
            EXPECT_EQ(mine, theirs) << "direction " << d << " steps " << steps;
        }
    }
}

TEST(Transform, RangeOfFramesOnlyThose) {
    static unsigned char frames[8 * FRAME_BYTES];
    for (int f = 0; f < 8; ++f) {
        const auto one = Frame_Of(ONE);
        std::copy(one.begin(), one.end(), frames + f * FRAME_BYTES);
    }
    // Both ends of the range are included: frames 3, 4 and 5 are flipped. Frames 2 and 6, right
    // beside it, would show a range that is off by one.
    Transform_Frames(frames, 3, 5, 8, nullptr, Kind(TRANSFORM_FLIP_V));
    for (int f = 0; f < 8; ++f) {
        const Picture got = Picture_Of(frames + f * FRAME_BYTES, 8);
        // After the vertical flip the top row holds the old bottom row with its 7.
        if (f >= 3 && f <= 5)
            EXPECT_EQ(got[0], "00000007") << f;
        else
            EXPECT_EQ(got, ONE) << f;
    }
}

TEST(Transform, Refusals) {
    // Regions are x, y, width, height and must fit the chain exactly. At width 16, {9, 7, 7, 1}
    // ends at column 9 + 7 = 16 and is accepted, while {10, 0, 7, 8} would end at 17. {0, 5, 4, 4}
    // would need 9 rows. Colours above 7 and negative step counts are refused as well.
    struct Row {
        Transform t;
        std::optional<Region> region;
        int width;
        bool refused;
    } rows[] = {
        {Kind(TRANSFORM_ROTATE_CW), Region{0, 0, 3, 2}, 16, true},  // not square
        {Kind(TRANSFORM_ROTATE_CCW), Region{8, 0, 8, 8}, 16, false},
        {Kind(TRANSFORM_ROTATE_CW), std::nullopt, 16, true},        // the chain of two is 16 x 8
        {Kind(TRANSFORM_ROTATE_CW), std::nullopt, 8, false},
        {Each(TRANSFORM_ROTATE_CW), std::nullopt, 64, false},
        {Each(TRANSFORM_ROTATE_CW), Region{0, 0, 8, 8}, 64, true},  // each module takes no region
        {Kind(TRANSFORM_ROTATE_180), Region{1, 1, 5, 2}, 16, false},
        {Kind(TRANSFORM_FLIP_H), Region{10, 0, 7, 8}, 16, true},    // one column past the chain
        {Kind(TRANSFORM_FLIP_H), Region{0, 5, 4, 4}, 16, true},     // one row below
        {Kind(TRANSFORM_FLIP_H), Region{-1, 0, 4, 4}, 16, true},
        {Kind(TRANSFORM_FLIP_H), Region{0, 0, 0, 4}, 16, true},     // empty
        {Kind(TRANSFORM_FLIP_H), Region{9, 7, 7, 1}, 16, false},
        {Replace(3, 8), std::nullopt, 16, true},
        {Shift(DIR_UP, -1), std::nullopt, 16, true},
    };
    for (const Row& r : rows) {
        const std::string why = Transform_Refusal(r.t, r.region ? &*r.region : nullptr, r.width);
        // Only whether a reason is given counts; its wording appears just in the failure message.
        EXPECT_EQ(!why.empty(), r.refused) << "kind " << r.t.kind << " width " << r.width << ": " << why;
    }
}

TEST(RegionClip, MoveAcrossModulesLosesWhatLeavesTheChain) {
    auto frame = Frame_Of(THREE);
    // 16 and 1 are distances, not a target position: the 1 goes from column 6 to 22 and the 2 to
    // 23, while the 3 and 4 would land on 24 and 25 and are lost. The 6 in row 2 lies below the
    // region and stays.
    Region_Move(frame.data(), 24, Region{6, 0, 4, 2}, 16, 1, false);
    EXPECT_EQ(Picture_Of(frame.data(), 24),
              (Picture{"000000000000000000000000", "000000000000000000000012", "000000600000000000000050",
                       THREE[3], THREE[4], THREE[5], THREE[6], THREE[7]}));
    EXPECT_TRUE(Inactive_Kept(frame.data(), 24));
}

TEST(RegionClip, MoveWithMixOrsIntoWhatLiesUnder) {
    Picture p(8, std::string(16, '0'));
    p[0] = "1100000022200000";
    auto frame = Frame_Of(p);
    Region_Move(frame.data(), 16, Region{0, 0, 3, 1}, 8, 0, true);
    // 1 | 2 = 3, 1 | 2, 0 | 2: the LEDs the region leaves are off, the third target keeps its 2.
    EXPECT_EQ(Picture_Of(frame.data(), 16)[0], "0000000033200000");
    // Rebuilt because the first move changed the frame.
    frame = Frame_Of(p);
    Region_Move(frame.data(), 16, Region{0, 0, 3, 1}, 8, 0, false);
    // Without mixing, the region's unlit third cell is written too and turns the 2 in column 10
    // off.
    EXPECT_EQ(Picture_Of(frame.data(), 16)[0], "0000000011000000");
}

TEST(RegionClip, CopyThenPasteIntoAnotherFrameAndPartlyOutside) {
    const auto source = Frame_Of(THREE);
    const Region_Clip clip = Region_Copy(source.data(), Region{6, 0, 4, 3});
    EXPECT_EQ(clip.w, 4);
    EXPECT_EQ(clip.h, 3);
    // A target filled with 7 makes unlit cells of the clip visible when they overwrite it.
    auto target = Frame_Of(Picture(8, std::string(24, '7')));
    // Unlike the distances of Region_Move, -2 and 6 are the position of the clip's top left
    // corner. Its first two columns fall off the left edge, so row 6 begins with 34. Row 7 gets
    // the two unlit cells of 5000, and the clip's third row would be row 8 and is dropped.
    Region_Paste(target.data(), 24, clip, -2, 6, false);
    const Picture got = Picture_Of(target.data(), 24);
    EXPECT_EQ(got[5], std::string(24, '7'));
    EXPECT_EQ(got[6], "34" + std::string(22, '7'));
    EXPECT_EQ(got[7], "00" + std::string(22, '7'));
    EXPECT_TRUE(Inactive_Kept(target.data(), 24));
}

} // namespace
