// What an animation fills of a module: the frames up to the first end marker and the pages a
// transfer sends, checked against the pages a real transfer does send.
#include "device/device_fixture.h"

#include <ostream>

namespace {

struct UseCase {
    const char* name;
    int type;
    int endFrame; // -1: none
    int frames;
    int pages;
};
void PrintTo(const UseCase& c, std::ostream* os) { *os << c.name; }
struct DeviceMemoryUseTest : DeviceTest, ::testing::WithParamInterface<UseCase> {};

TEST_P(DeviceMemoryUseTest, CountsTheFramesAndThePagesATransferSends) {
    const UseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(c.type));
    FillStore(41);
    if (c.endFrame >= 0) ucTransition[c.endFrame] = 0x80 | 63; // the fade bits do not matter
    const Memory_Use use = Memory_Use_Of(ucTransition, iMaxFrames, iHardwareTyp);
    EXPECT_EQ(use.endMarker, c.endFrame);
    EXPECT_EQ(use.frames, c.frames);
    EXPECT_EQ(use.pages, c.pages);
    EXPECT_EQ(use.modulePages, 512 * (c.type + 1));
    // what programming really sends
    Program_Run({.pacing = PACING_FAST});
    EXPECT_EQ(int(sim.packets.size()), c.pages);
}

// Frame f's transition byte is stream byte 25 f + 24 on type 0 and 26 f + 27 on type 1.
INSTANTIATE_TEST_SUITE_P(
    Animations, DeviceMemoryUseTest,
    ::testing::Values(UseCase{"TypeZeroFrameZero", 0, 0, 1, 1}, UseCase{"TypeZeroFrame100", 0, 100, 101, 20},
                      UseCase{"TypeZeroMiddle", 0, 1310, 1311, 257},
                      UseCase{"TypeZeroLastFrame", 0, 2620, 2621, 512},
                      UseCase{"TypeZeroNone", 0, -1, 2621, 512}, UseCase{"TypeOneFrameZero", 1, 0, 1, 1},
                      UseCase{"TypeOneFrame100", 1, 100, 101, 21}, UseCase{"TypeOneMiddle", 1, 2520, 2521, 513},
                      UseCase{"TypeOneLastFrame", 1, 5040, 5041, 1024},
                      UseCase{"TypeOneNone", 1, -1, 5041, 1024}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, TheFirstEndMarkerCountsAndFramesBeyondTheCapacityDoNot) {
    FillStore(42);
    ucTransition[700] = 63;
    ucTransition[300] = 63;
    EXPECT_EQ(Memory_Use_Of(ucTransition, iMaxFrames, 0).endMarker, 300);
    // type 0 reaches frames up to 2620 only; a marker kept from type 1 beyond them is not one
    FillStore(43);
    ucTransition[4000] = 63;
    const Memory_Use use = Memory_Use_Of(ucTransition, 2621, 0);
    EXPECT_EQ(use.endMarker, -1);
    EXPECT_EQ(use.pages, 512);
}

// The search passes over whole blocks of frames: a marker at either edge of a block, or in the
// frames after the last whole block, is found as a frame-by-frame search finds it.
TEST(MemoryUseEndMarker, FoundAtEveryBlockEdge) {
    static unsigned char transition[FRAMES_TYPE_1];
    for (int maxFrames : {FRAMES_TYPE_0, FRAMES_TYPE_1, 40, 31})
        for (int at : {0, 1, 30, 31, 32, 33, 63, 64, 2591, 2592, 2593, 2620, 5039, 5040}) {
            for (int f = 0; f < FRAMES_TYPE_1; ++f) transition[f] = static_cast<unsigned char>((f * 37) % 62);
            transition[at] = 0x40 | END_MARKER;
            if (at + 1 < FRAMES_TYPE_1) transition[at + 1] = END_MARKER; // only the first counts
            const Memory_Use use = Memory_Use_Of(transition, maxFrames, 0);
            EXPECT_EQ(use.endMarker, at < maxFrames ? at : -1) << "marker at " << at << " of " << maxFrames;
            EXPECT_EQ(use.frames, at < maxFrames ? at + 1 : maxFrames);
        }
}

// The estimate: standard pacing 105 ms a page; fast pacing from the wire, the identification's
// 100 ms wait and 100 ms read and its 3 bytes, then per page 137 bytes of 10 bits at the baud rate
// plus the latency timer.
TEST(TransferEstimate, FromTheWireForATableOfPageCounts) {
    struct Case {
        int pages;
        Pacing pacing;
        Wire_Line line;
        std::int64_t us;
    };
    const Case cases[] = {
        {0, PACING_FAST, {}, 0},
        {1, PACING_STANDARD, {}, 105000},
        {512, PACING_STANDARD, {}, 512LL * 105000},
        {1024, PACING_STANDARD, {1000000, 16}, 1024LL * 105000},
        {1, PACING_FAST, {}, 200000 + 30 + 1370 + 1000},
        {58, PACING_FAST, {}, 200000 + 30 + 58LL * 2370},
        {512, PACING_FAST, {}, 200000 + 30 + 512LL * 2370},
        {1024, PACING_FAST, {}, 200000 + 30 + 1024LL * 2370},
        {1024, PACING_FAST, {1000000, 16}, 200000 + 30 + 1024LL * 17370},
        {512, PACING_FAST, {1000000, 0}, 200000 + 30 + 512LL * 1370},
        {512, PACING_FAST, {115200, 1}, 200000 + 260 + 512LL * (11892 + 1000)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Transfer_Estimate_Us(c.pages, c.pacing, c.line), c.us)
            << c.pages << " pages, " << Pacing_Name(c.pacing) << ", " << c.line.baud << " baud, "
            << c.line.latencyMs << " ms";
        EXPECT_EQ(Transfer_Estimate_Ms(c.pages, c.pacing, c.line), (c.us + 500) / 1000);
    }
    // A full type 1 module takes about 2.6 s on a cable, well over the wire's 1.4 s for the packets.
    EXPECT_EQ(Transfer_Estimate_Ms(1024, PACING_FAST), 2627);
    EXPECT_GT(Transfer_Estimate_Ms(1024, PACING_FAST), 1024 * 135 * 10 / 1000);
}

} // namespace
