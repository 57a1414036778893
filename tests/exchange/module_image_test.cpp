// The module image against what a simulated module holds after a real transfer of the same store,
// and against the stream written out independently, for both types, with and without end markers.
#include "device/device_fixture.h"
#include "exchange/module_image.h"

#include <ostream>

namespace {

using ModuleImageTest = DeviceTest;

// The whole stream of module k as a module of this type would hold it after every page went out,
// end markers or not: the settings, then frame after frame, round again from frame 0's pixels.
Bytes FullStream(int type, int k, std::array<std::uint8_t, 3> settings) {
    const int frames = type == 0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1;
    const std::size_t size = 512u * (type + 1) * 128;
    Bytes s;
    if (type == 1) s.assign(settings.begin(), settings.end());
    while (s.size() < size)
        for (int f = 0; f < frames && s.size() < size; ++f) {
            for (int p = 0; p < 3; ++p)
                for (int r = 0; r < 8; ++r) s.push_back(ucWorkspace[f * 192 + r * 24 + 3 * k + p]);
            s.push_back(ucTransition[f]);
            if (type == 1) s.push_back(ucPalette[f]);
        }
    s.resize(size);
    return s;
}

Bytes Of(const QByteArray& image) {
    return Bytes(image.begin(), image.end());
}

struct ImageCase {
    const char* name;
    int type;
    int module;
    int endFrame; // -1: no end marker
    std::size_t pages;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }
class ModuleImageCaseTest : public DeviceTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ModuleImageCaseTest, EqualsTheSimulatedModulesMemoryAfterATransfer) {
    const ImageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(c.type));
    FillStore(11 + c.type);
    SetSettings(0x5A, 1, 254);
    if (c.endFrame >= 0) ucTransition[c.endFrame] = 0x80 | END_MARKER;

    const QByteArray image = Module_Image(c.module, false);
    Program(c.module);
    ASSERT_EQ(sim.packets.size(), c.pages);
    ASSERT_EQ(static_cast<std::size_t>(image.size()), c.pages * 128);
    EXPECT_TRUE(Of(image) == Memory(image.size())) << "the image is what the module stored";
    // Pages after the end marker were never written: erased memory.
    for (std::size_t i = image.size(); i < sim.memory.size(); ++i)
        ASSERT_EQ(sim.memory[i], 0xFF) << "byte " << i;
    EXPECT_TRUE(Of(image) == ExpectedMemory(c.type, c.module, {0x5A, 1, 254}));
}

// Type 0: frame f's transition byte is stream byte 25 f + 24; type 1: 26 f + 27.
INSTANTIATE_TEST_SUITE_P(Streams, ModuleImageCaseTest,
                         ::testing::Values(ImageCase{"TypeZeroWhole", 0, 0, -1, 512},
                                           ImageCase{"TypeOneWhole", 1, 5, -1, 1024},
                                           ImageCase{"TypeZeroEndOnFrameZero", 0, 3, 0, 1},
                                           ImageCase{"TypeZeroEndOnFrameFive", 0, 7, 5, 2},
                                           ImageCase{"TypeOneEndOnFrame100", 1, 1, 100, 21},
                                           ImageCase{"TypeOneEndOnLastFrame", 1, 0, 5040, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleImageTest, FullRunsTheStreamOnPastTheEndMarker) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Use(type));
        FillStore(21 + type);
        SetSettings(9, 8, 7);
        ucTransition[40] = END_MARKER;
        const QByteArray full = Module_Image(2, true);
        ASSERT_EQ(full.size(), 65536 * (type + 1));
        EXPECT_TRUE(Of(full) == FullStream(type, 2, {9, 8, 7}));
        // The short image is the start of the full one.
        const QByteArray cut = Module_Image(2, false);
        EXPECT_LT(cut.size(), full.size());
        EXPECT_TRUE(full.startsWith(cut));
    }
}

TEST_F(ModuleImageTest, TheImageLeavesTheStoreAndTheCurrentFrameAlone) {
    FillStore(31);
    GoTo(17);
    const std::vector<unsigned char> before(ucWorkspace, ucWorkspace + sizeof ucWorkspace);
    Module_Image(0, true);
    EXPECT_EQ(iFrame, 17);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ucWorkspace));
}

} // namespace
