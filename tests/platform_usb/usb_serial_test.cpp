// The serial back end against a module on a pseudo-terminal: listing, open and configuration,
// identification and page round trips, the timed read, reset, close and refused handles.
#include "pty_module.h"

#include "platform/os/os.h"
#include "platform/usb/usb.h"
#include "platform/usb/usb_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

// Exercises the serial back end through the FT_ calls while a PtyModule answers on the other end
// of a pseudo-terminal. A round trip runs from Usb_Add_Port through OpenConfigured, which fills h,
// to Send and then AwaitAnswer, which polls the queue before it reads. The list of added ports
// outlives a single test, so the fixture clears it before and after each one. Waits are bounded by
// a steady clock, so a silent module leads to a failed comparison and not to a hang.
std::int64_t MsSince(Steady::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count();
}

// Returns one entry per counted port, which may be more than there are buffers: entries without a
// buffer are empty strings. With List(1) and three ports the result is the first name and two
// empty ones.
std::vector<std::string> List(int buffers = 16) {
    std::vector<std::vector<char>> storage(std::size_t(buffers), std::vector<char>(FT_DESCRIPTION_SIZE, 0));
    std::vector<char*> names;
    for (auto& b : storage) names.push_back(b.data());
    // The null entry marks the end of the buffers; without it the listing would run past the
    // array.
    names.push_back(nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(FT_ListDevices(names.data(), &count, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION), FT_OK);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(i < buffers ? storage[std::size_t(i)].data() : "");
    return out;
}

// Byte i is seed + 3i cut to 8 bits, so seed 511 starts 255, 2, 5. Within a page no value repeats,
// which makes shifted or misplaced data show up.
std::vector<std::uint8_t> Data(int seed) {
    std::vector<std::uint8_t> d(128);
    for (int i = 0; i < 128; ++i) d[std::size_t(i)] = std::uint8_t(seed + i * 3);
    return d;
}

const std::vector<std::uint8_t> IDENTIFY = {0xA7, 'I', 'D'};

struct UsbSerial : ::testing::Test {
    FtHandle h = 0;

    void SetUp() override {
        // The back end is shared by the whole process, so the serial one is chosen explicitly.
        Usb_Set_Backend(nullptr);
        Usb_Clear_Ports();
    }
    void TearDown() override {
        if (h != 0) FT_Close(h);
        Usb_Clear_Ports();
    }
    // The editor's open sequence; every step must pass on a pseudo-terminal.
    void OpenConfigured(int index = 0) {
        ASSERT_EQ(FT_Open(index, &h), FT_OK);
        // Handles are positive, which leaves 0 free to mean that nothing is open.
        ASSERT_GT(h, 0);
        EXPECT_EQ(FT_ResetDevice(h), FT_OK);
        EXPECT_EQ(FT_SetBaudRate(h, 1000000), FT_OK);
        EXPECT_EQ(FT_SetDataCharacteristics(h, 8, 0, 0), FT_OK);
        EXPECT_EQ(FT_SetUSBParameters(h, 16, 0), FT_OK);
        EXPECT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
        EXPECT_EQ(FT_SetLatencyTimer(h, 16), FT_OK);
    }
    void Send(const std::vector<std::uint8_t>& bytes) {
        unsigned written = 0;
        ASSERT_EQ(FT_Write(h, bytes.data(), unsigned(bytes.size()), &written), FT_OK);
        EXPECT_EQ(written, bytes.size());
    }
    // Waits (boundedly) until something is waiting, then reads like the editor: up to 128 bytes.
    std::string AwaitAnswer() {
        const auto start = Steady::now();
        unsigned waiting = 0;
        // The queue is polled first so that a slow answer does not use up the read's own 100 ms.
        // After ten seconds the loop gives up, and the read then returns an empty string.
        while (waiting == 0 && MsSince(start) < 10000) {
            EXPECT_EQ(FT_GetQueueStatus(h, &waiting), FT_OK);
            if (waiting == 0) Sleep(5);
        }
        char buf[128];
        unsigned got = 0;
        // Asks for 128 bytes even if fewer are waiting, so the rest of an answer that is still
        // arriving is gathered until the timeout.
        EXPECT_EQ(FT_Read(h, buf, sizeof buf, &got), FT_OK);
        return std::string(buf, got);
    }
};

} // namespace

TEST_F(UsbSerial, ExplicitPortsAreListedFirstInOrder) {
    // The machine's own ports are taken as a baseline, because the test cannot know which ones
    // exist where it runs.
    const std::vector<std::string> system = List();
    // Neither path needs to exist: listing shows what was added without opening it.
    Usb_Add_Port("/dev/pts/qobrista-none-1", "TTL232R (first)");
    Usb_Add_Port("/dev/pts/qobrista-none-2", "Second port");
    std::vector<std::string> expected = {"TTL232R (first)", "Second port"};
    expected.insert(expected.end(), system.begin(), system.end());
    EXPECT_EQ(List(), expected);

    // One buffer named: only it is written, the count still covers every port.
    const std::vector<std::string> one = List(1);
    // Only the size and the first name are compared, as List gives empty strings for the ports
    // without a buffer.
    ASSERT_EQ(one.size(), expected.size());
    EXPECT_EQ(one[0], "TTL232R (first)");

    Usb_Clear_Ports();
    EXPECT_EQ(List(), system);
}

TEST_F(UsbSerial, ProgramsAModuleOnAPseudoTerminal) {
    PtyModule module(0);
    ASSERT_TRUE(module.ok());
    Usb_Add_Port(module.path(), "TTL232R (sim)");
    OpenConfigured(0);

    Send(IDENTIFY);
    // The clock starts after the send, so the time measured covers both the wait for the first
    // bytes and the read.
    const auto start = Steady::now();
    const std::string id = AwaitAnswer();
    EXPECT_EQ(id, SimModule::IdentificationText(0));
    // Fewer than 128 bytes came: the read ran to its 100 ms timeout (a little slack for rounding).
    EXPECT_GE(MsSince(start), 90);
    EXPECT_EQ(module.identifications(), 1);

    // The first and last pages of a type 0 memory, which holds 512 pages of 128 bytes.
    for (int page : {0, 511}) {
        SCOPED_TRACE(page);
        Send(SimModule::MakePacket(page, Data(page)));
        EXPECT_EQ(AwaitAnswer(), "OK");
    }
    const auto packets = module.packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_TRUE(packets[1].valid);
    EXPECT_EQ(packets[1].page, 511);
    const auto memory = module.memory();
    ASSERT_EQ(memory.size(), 512u * 128);
    // Page 511 begins at 511 * 128 = 65408 and ends with the memory at 65536, so comparing up to
    // the end covers exactly one page.
    EXPECT_TRUE(std::equal(memory.begin() + 511 * 128, memory.end(), Data(511).begin()));

    // A bad packet gets no answer: the read comes back empty after its timeout.
    auto bad = SimModule::MakePacket(3, Data(3));
    // Flipping all eight bits is certain to change the byte, whatever value it had.
    bad[133] ^= 0xFF;
    Send(bad);
    char buf[128];
    // Starts at 99 so that the 0 expected below must have been written by the read.
    unsigned got = 99;
    EXPECT_EQ(FT_Read(h, buf, sizeof buf, &got), FT_OK);
    EXPECT_EQ(got, 0u);

    ASSERT_EQ(FT_Close(h), FT_OK);
    // The old number is kept for the refusals below, while h goes back to 0 so that TearDown does
    // not close it again.
    const FtHandle closed = h;
    h = 0;
    unsigned n = 0;
    const struct {
        const char* name;
        std::function<FtStatus()> call;
    } calls[] = {
        {"reset", [&] { return FT_ResetDevice(closed); }},
        {"baud", [&] { return FT_SetBaudRate(closed, 1000000); }},
        {"data", [&] { return FT_SetDataCharacteristics(closed, 8, 0, 0); }},
        {"usb", [&] { return FT_SetUSBParameters(closed, 16, 0); }},
        {"timeouts", [&] { return FT_SetTimeouts(closed, 100, 100); }},
        {"latency", [&] { return FT_SetLatencyTimer(closed, 16); }},
        {"queue", [&] { return FT_GetQueueStatus(closed, &n); }},
        {"read", [&] { return FT_Read(closed, buf, 128, &n); }},
        {"write", [&] { return FT_Write(closed, IDENTIFY.data(), 3, &n); }},
        {"close", [&] { return FT_Close(closed); }},
        {"handle 0", [&] { return FT_Write(0, IDENTIFY.data(), 3, &n); }},
        {"never opened", [&] { return FT_GetQueueStatus(closed + 1000, &n); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        // A closed handle, handle 0 and a number never handed out are all refused alike, each
        // before its other arguments matter.
        EXPECT_EQ(c.call(), FT_INVALID_HANDLE);
    }
    EXPECT_EQ(module.identifications(), 1); // the refused write sent nothing

    // The port can be opened again after the close.
    OpenConfigured(0);
    Send(IDENTIFY);
    EXPECT_EQ(AwaitAnswer(), SimModule::IdentificationText(0));
}

TEST_F(UsbSerial, ReadGathersPiecesUntilTheAskedCountHasCome) {
    PtyModule module(1);
    ASSERT_TRUE(module.ok());
    // Set before the request is sent, because the serving thread reads the delay once at the start
    // of each answer.
    module.pieceDelayMs = 20;
    Usb_Add_Port(module.path(), "TTL232R (sim)");
    OpenConfigured(0);
    const unsigned timeoutMs = 60000; // bounds the test; the read must not need it
    ASSERT_EQ(FT_SetTimeouts(h, timeoutMs, 100), FT_OK);

    Send(IDENTIFY);
    const std::string text = SimModule::IdentificationText(1);
    char buf[64];
    unsigned got = 0;
    const auto start = Steady::now();
    // Asks for exactly the length of the text, so the read can end with the last byte. As the
    // bytes come 20 ms apart, a read that returned after the first piece would give a shorter
    // string.
    ASSERT_EQ(FT_Read(h, buf, unsigned(text.size()), &got), FT_OK);
    EXPECT_EQ(std::string(buf, got), text);
    // Finishing below the 60 s timeout shows that the count, and not the clock, ended the read.
    EXPECT_LT(MsSince(start), std::int64_t(timeoutMs));
}

TEST_F(UsbSerial, ResetDiscardsWhatHasComeIn) {
    PtyModule module(0);
    ASSERT_TRUE(module.ok());
    Usb_Add_Port(module.path(), "TTL232R (sim)");
    OpenConfigured(0);
    Send(IDENTIFY);
    const auto start = Steady::now();
    unsigned waiting = 0;
    // Waits for the whole identification, because bytes still on their way would arrive after the
    // reset and spoil the checks below.
    while (waiting < SimModule::IdentificationText(0).size() && MsSince(start) < 10000) {
        ASSERT_EQ(FT_GetQueueStatus(h, &waiting), FT_OK);
        Sleep(5);
    }
    ASSERT_GT(waiting, 0u);
    ASSERT_EQ(FT_ResetDevice(h), FT_OK);
    ASSERT_EQ(FT_GetQueueStatus(h, &waiting), FT_OK);
    EXPECT_EQ(waiting, 0u);
    Send(SimModule::MakePacket(1, Data(1)));
    // An answer of exactly "OK" shows that nothing of the discarded identification is left in
    // front of it.
    EXPECT_EQ(AwaitAnswer(), "OK");
}

TEST_F(UsbSerial, RefusesMissingDevicesAndBadSettings) {
    PtyModule module(0);
    ASSERT_TRUE(module.ok());
    Usb_Add_Port("/dev/pts/qobrista-none", "TTL232R (missing)");
    Usb_Add_Port(module.path(), "TTL232R (sim)");
    const int count = int(List().size());
    // Valid indexes run from 0 to count - 1, so count itself is the first one past the end.
    EXPECT_EQ(FT_Open(count, &h), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(FT_Open(-1, &h), FT_DEVICE_NOT_FOUND);
    // This port is in the list but its path does not exist, hence a different status from an
    // unknown index. The handle must stay 0.
    EXPECT_EQ(FT_Open(0, &h), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(h, 0);

    OpenConfigured(1);
    FtHandle second = 0;
    EXPECT_EQ(FT_Open(1, &second), FT_DEVICE_NOT_OPENED); // the port is taken
    const struct {
        unsigned char bits, stops, parity;
    } bad[] = {{9, 0, 0}, {4, 0, 0}, {8, 3, 0}, {8, 0, 5}};
    for (const auto& b : bad) EXPECT_EQ(FT_SetDataCharacteristics(h, b.bits, b.stops, b.parity), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_SetBaudRate(h, 0), FT_INVALID_PARAMETER);
    // The port still works after the refusals.
    Send(IDENTIFY);
    EXPECT_EQ(AwaitAnswer(), SimModule::IdentificationText(0));
}
