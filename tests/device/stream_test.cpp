// The module stream, the page packet and the acknowledgement test, on small arrays of their own.
#include "device/programming.h"
#include "document/store.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// These tests pull bytes out of the module stream and packets out of the page builder and compare
// them with array positions worked out by hand. Frames owns the pixel, transition and palette
// arrays and lends pointers to them through a Stream_Source, so it has to outlive that source. A
// Stream_Position carries all progress: Take and Build_Packet both move it on, and a reused
// position continues where the last call stopped. The settings and the log of their reads are
// static, thus shared between tests. The reply tests at the end stand apart and use only a byte
// buffer.
struct Frames {
    std::vector<unsigned char> ws = std::vector<unsigned char>(STORE_FRAMES * FRAME_BYTES);
    std::vector<unsigned char> tr = std::vector<unsigned char>(STORE_FRAMES);
    std::vector<unsigned char> pal = std::vector<unsigned char>(STORE_FRAMES);

    // Distinct bytes everywhere; no end marker unless asked for.
    void Fill() {
        unsigned seed = 7;
        auto next = [&seed] {
            // The seed is fixed, so each run compares the same bytes. The top byte is returned
            // because the low bits of such a generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<unsigned char>(seed >> 24);
        };
        for (auto& b : ws) b = next();
        for (auto& t : tr) {
            t = next();
            // Bit 1 lies inside the hold field, so 0x3F becomes 0x3D and 0xFF becomes 0xFD.
            // Without this a random transition could set the end flag in a test that planted no
            // marker.
            if ((t & HOLD_MASK) == END_MARKER) t ^= 2;
        }
        // Palette values stay within 0 to 63. The value 63 is allowed here, since only a
        // transition byte may end the stream.
        for (auto& p : pal) p = next() & 63;
    }
    // The expected pixel, straight from the workspace layout: a module owns three neighbouring
    // bytes in each row, one per plane. Frame 1, row 2, module 5, plane 1 is FRAME_BYTES + 2 *
    // ROW_BYTES + 16.
    unsigned char Pixel(int f, int r, int k, int p) const { return ws[f * FRAME_BYTES + r * ROW_BYTES + 3 * k + p]; }

    Stream_Source Source(int type, int k, int maxFrames = -1) const {
        Stream_Source s;
        s.workspace = ws.data();
        s.transition = tr.data();
        s.palette = pal.data();
        // Zero or a negative maxFrames selects the full capacity of the hardware type; a small
        // positive one brings the wrap within reach of a short test.
        s.maxFrames = maxFrames > 0 ? maxFrames : (type == 0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1);
        s.hardwareType = type;
        s.module = k;
        s.setting = &Setting;
        return s;
    }

    static inline std::array<unsigned char, 3> settings{0x11, 0x22, 0x33};
    // Grows over all tests, so a test that checks it must clear it first.
    static inline std::vector<int> settingReads;
    // Static because the source takes a plain function without an object. The index is not checked
    // and must be 0 to 2.
    static unsigned char Setting(int index) {
        settingReads.push_back(index);
        return settings[index];
    }
};

std::vector<unsigned char> Take(Stream_Position& pos, const Stream_Source& src, int n) {
    std::vector<unsigned char> out;
    for (int i = 0; i < n; ++i) out.push_back(Stream_Next_Byte(pos, src));
    return out;
}

TEST(DeviceStreamTest, StartsAtTheFirstSettingOfFrameZero) {
    const Stream_Position pos;
    EXPECT_EQ(pos.section, -3);
    EXPECT_EQ(pos.plane, 0);
    EXPECT_EQ(pos.row, 0);
    EXPECT_EQ(pos.frame, 0);
    EXPECT_FALSE(pos.end);
}

TEST(DeviceStreamTest, TypeOneOpensWithTheSettingsThenPlaneMajorPixelsTransitionAndPalette) {
    Frames fr;
    fr.Fill();
    // For module 7 the pixels sit at offsets 21 to 23 of a row.
    for (int k : {0, 5, 7}) {
        SCOPED_TRACE(k);
        Frames::settingReads.clear();
        Stream_Position pos;
        // 53 bytes: three settings, the whole of frame 0 (24 pixels, transition, palette) and the
        // pixels of frame 1. Stopping there shows the position between two sections.
        const auto bytes = Take(pos, fr.Source(1, k), 3 + 26 + 24);
        EXPECT_EQ(bytes[0], 0x11);
        EXPECT_EQ(bytes[1], 0x22);
        EXPECT_EQ(bytes[2], 0x33);
        EXPECT_EQ(Frames::settingReads, (std::vector<int>{0, 1, 2}));
        // Plane is the outer loop and row the inner one, so the eight rows of a plane are sent
        // together. Frame 1, plane 2, row 3 is byte 3 + 26 + 16 + 3 = 48.
        for (int f = 0; f < 2; ++f)
            for (int p = 0; p < 3; ++p)
                for (int r = 0; r < 8; ++r)
                    EXPECT_EQ(bytes[3 + 26 * f + 8 * p + r], fr.Pixel(f, r, k, p)) << "f " << f << " p " << p << " r " << r;
        EXPECT_EQ(bytes[3 + 24], fr.tr[0]);
        EXPECT_EQ(bytes[3 + 25], fr.pal[0]);
        EXPECT_EQ(pos.frame, 1); // frame 1's transition byte is next
        EXPECT_EQ(pos.section, 1);
    }
}

TEST(DeviceStreamTest, TypeZeroHasNoSettingsAndNoPalette) {
    Frames fr;
    fr.Fill();
    Frames::settingReads.clear();
    Stream_Position pos;
    // The position starts at section -3 here too, yet the first byte must already be a pixel.
    // Without a palette byte a frame takes 25 bytes.
    const auto bytes = Take(pos, fr.Source(0, 3), 25 * 3);
    EXPECT_TRUE(Frames::settingReads.empty());
    for (int f = 0; f < 3; ++f) {
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < 8; ++r) EXPECT_EQ(bytes[25 * f + 8 * p + r], fr.Pixel(f, r, 3, p));
        EXPECT_EQ(bytes[25 * f + 24], fr.tr[f]);
    }
}

TEST(DeviceStreamTest, AfterTheLastFrameComesFrameZeroPixelsNotTheSettings) {
    Frames fr;
    fr.Fill();
    const int n = 3;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Stream_Position pos;
        const int per = 25 + type;
        // Ends after the pixels of the second pass. For type 1 that is 3 + 78 + 24 = 105 bytes,
        // with the last frame at 55 and frame 0 again at 81; for type 0 it is 99, 50 and 75.
        const auto bytes = Take(pos, fr.Source(type, 2, n), 3 * type + per * n + 24);
        const int last = 3 * type + per * (n - 1);
        EXPECT_EQ(bytes[last + 24], fr.tr[n - 1]);
        if (type == 1) {
            EXPECT_EQ(bytes[last + 25], fr.pal[n - 1]); // of frame n-1, though frame is 0 again
        }
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < 8; ++r) EXPECT_EQ(bytes[last + per + 8 * p + r], fr.Pixel(0, r, 2, p));
        EXPECT_EQ(pos.frame, 0);
        EXPECT_EQ(pos.section, 1);
    }
}

struct EndCase {
    unsigned char transition;
    bool ends;
};
// The cast makes a failure show a number instead of a raw character.
void PrintTo(const EndCase& c, std::ostream* os) { *os << int(c.transition); }
class DeviceEndMarkerTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(DeviceEndMarkerTest, OnlyHoldFieldSixtyThreeSetsTheEndFlagWhenItsByteIsPut) {
    Frames fr;
    fr.Fill();
    // Planted after Fill, which removes end markers, so this is the one transition that can set
    // the flag.
    fr.tr[1] = GetParam().transition;
    Stream_Position pos;
    const auto src = fr.Source(1, 0);
    Take(pos, src, 3 + 26 + 24); // up to frame 1's transition byte
    EXPECT_FALSE(pos.end);
    EXPECT_EQ(Stream_Next_Byte(pos, src), GetParam().transition);
    EXPECT_EQ(pos.end, GetParam().ends);
    // Runs on through several more frames: the stream keeps giving bytes after the marker, and in
    // the other cases no later byte sets the flag.
    Take(pos, src, 200);
    EXPECT_EQ(pos.end, GetParam().ends); // nothing clears it
}

// The first three share the low six bits 111111 and differ only above them. The others each lack
// at least one of those six, such as 0xC0, which has just the upper two.
INSTANTIATE_TEST_SUITE_P(Transitions, DeviceEndMarkerTest,
                         ::testing::Values(EndCase{0x3F, true}, EndCase{0xFF, true}, EndCase{0x7F, true},
                                           EndCase{0x3E, false}, EndCase{0xC0, false}, EndCase{0x1F, false},
                                           EndCase{0xBE, false}),
                         [](const auto& info) { return "Byte" + std::to_string(info.param.transition); });

// The hardware type may change while pages go out: a frame beyond the new capacity wraps
// instead of running past the arrays.
TEST(DeviceStreamTest, AFrameBeyondAShrunkCapacityWrapsToZero) {
    Frames fr;
    fr.Fill();
    Stream_Position pos;
    pos.section = 1;
    pos.frame = 4000;
    const auto src = fr.Source(0, 0);
    // The byte still comes from frame 4000, which the arrays hold; the capacity counts when the
    // position moves on, giving 0 instead of 4001.
    EXPECT_EQ(Stream_Next_Byte(pos, src), fr.tr[4000]);
    EXPECT_EQ(pos.frame, 0);
    EXPECT_EQ(pos.section, 0);
}

struct PageCase {
    int page;
    unsigned char high, low;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.page; }
class DevicePacketPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(DevicePacketPageTest, CarriesThePageNumberHighByteFirst) {
    Frames fr;
    Stream_Position pos;
    unsigned char packet[PACKET_BYTES + 1];
    // A guard byte just behind the packet, to reveal a write that runs over.
    packet[PACKET_BYTES] = 0x5A;
    Build_Packet(packet, GetParam().page, pos, fr.Source(0, 0));
    EXPECT_EQ(packet[0], 0xA7);
    EXPECT_EQ(packet[1], 'W');
    EXPECT_EQ(packet[2], 'R');
    EXPECT_EQ(packet[3], GetParam().high);
    EXPECT_EQ(packet[4], GetParam().low);
    EXPECT_EQ(packet[134], '#');
    EXPECT_EQ(packet[PACKET_BYTES], 0x5A); // nothing past the packet
}

// 255 and 256 lie on either side of the carry into the high byte; 1023 is 3 * 256 + 255.
INSTANTIATE_TEST_SUITE_P(Pages, DevicePacketPageTest,
                         ::testing::Values(PageCase{0, 0x00, 0x00}, PageCase{1, 0x00, 0x01}, PageCase{255, 0x00, 0xFF},
                                           PageCase{256, 0x01, 0x00}, PageCase{511, 0x01, 0xFF},
                                           PageCase{1023, 0x03, 0xFF}),
                         [](const auto& info) { return "Page" + std::to_string(info.param.page); });

TEST(DevicePacketTest, ChecksumOfAllZeroDataIsAaMinusThePageNumber) {
    Frames fr; // all zero
    unsigned char packet[PACKET_BYTES];
    Stream_Position pos;
    // Type 0 matters here: type 1 would put the settings 0x11, 0x22 and 0x33 into the data.
    Build_Packet(packet, 0, pos, fr.Source(0, 0));
    EXPECT_EQ(packet[133], 0xAA);
    // Each packet moves the position on, so it is reset to build every page from the same start.
    pos = Stream_Position{};
    Build_Packet(packet, 1, pos, fr.Source(0, 0));
    EXPECT_EQ(packet[133], 0xA9);
    pos = Stream_Position{};
    // Both page bytes count: 0xAA - 0x03 - 0x02 = 0xA5.
    Build_Packet(packet, 0x0302, pos, fr.Source(0, 0));
    EXPECT_EQ(packet[133], 0xA5);
}

TEST(DevicePacketTest, BytesThreeToTheChecksumAddUpToAaAndTheDataContinueTheStream) {
    Frames fr;
    fr.Fill();
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const auto src = fr.Source(type, 6);
        // Two positions walk the same source, one by packets and one by single bytes, and must
        // agree after every page.
        Stream_Position packetPos, bytePos;
        for (int page = 0; page < 40; ++page) {
            unsigned char packet[PACKET_BYTES];
            // The page number skips ahead in sevens while the data run on without a gap: it labels
            // the packet and does not choose the data.
            Build_Packet(packet, page * 7, packetPos, src);
            // The end pointer is exclusive, so the sum covers the page number, the data and the
            // checksum at 133, but not the closing '#'.
            const int sum = std::accumulate(packet + 3, packet + 134, 0);
            EXPECT_EQ(sum % 256, 0xAA) << "page " << page;
            const auto expected = Take(bytePos, src, PAGE_DATA_BYTES);
            EXPECT_EQ(0, std::memcmp(packet + 5, expected.data(), PAGE_DATA_BYTES)) << "page " << page;
            EXPECT_EQ(packetPos, bytePos);
        }
    }
}

struct ReplyCase {
    const char* name;
    std::vector<unsigned char> bytes; // as received; a zero byte follows
    // How many bytes count as received, which may be fewer than the buffer holds.
    int received;
    bool ack;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
class DeviceReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DeviceReplyTest, FindsOkInAnyCaseAmongWhatWasReceived) {
    std::vector<unsigned char> buffer = GetParam().bytes;
    buffer.push_back(0);
    EXPECT_EQ(Reply_Acknowledges(buffer.data(), GetParam().received), GetParam().ack);
}

// Copies without the closing zero, and strlen would stop at an inner one, so the case with a zero
// in the middle lists its bytes directly.
std::vector<unsigned char> B(const char* s) { return std::vector<unsigned char>(s, s + std::strlen(s)); }

// The received count has to match the text, as with the 8 bytes of "Surrounded". In the last case
// the count covers the OK, but the zero before it ends the search.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceReplyTest,
    ::testing::Values(ReplyCase{"Upper", B("OK"), 2, true}, ReplyCase{"Lower", B("ok"), 2, true},
                      ReplyCase{"Mixed", B("oK"), 2, true}, ReplyCase{"Surrounded", B("\r\n>ok#\r\n"), 8, true},
                      ReplyCase{"Split", B("O K"), 3, false}, ReplyCase{"Other", B("ERR"), 3, false},
                      // an empty poll leaves the old buffer, which may hold anything
                      ReplyCase{"NothingReceived", B("OK"), 0, false},
                      ReplyCase{"AfterAZeroByte", {'x', 0, 'O', 'K'}, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
