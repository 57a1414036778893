// The simulated module behind the driver calls: identification, page packet checks, the faults and
// the timed read on the virtual clock.
#include "platform/os/os.h"
#include "platform/usb/usb.h"
#include "platform/usb/usb_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The cast to unsigned char matters because std::tolower is undefined for a negative char other
// than EOF, which a byte above 0x7F would be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Fills one 128-byte page. The step of 7 is odd, so no value repeats within a page, and a shifted
// or reordered copy cannot compare equal. Pattern(1) begins 31, 38, 45.
std::vector<std::uint8_t> Pattern(int seed) {
    std::vector<std::uint8_t> data(128);
    for (int i = 0; i < 128; ++i) data[std::size_t(i)] = std::uint8_t(seed * 31 + i * 7);
    return data;
}

// The checksum computed here from its definition, not by the sim's packet builder.
std::vector<std::uint8_t> Packet(int page, const std::vector<std::uint8_t>& data) {
    // The page number goes high byte first: page 1023 becomes 0x03, 0xFF. With 128 data bytes the
    // packet is 135 long, the checksum at index 133 and the end byte at 134; the tests below index
    // into it by these positions.
    std::vector<std::uint8_t> p = {0xA7, 'W', 'R', std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)};
    p.insert(p.end(), data.begin(), data.end());
    // The sum starts at index 3, so it covers the page number and the data but not the three
    // header bytes.
    const unsigned sum = std::accumulate(p.begin() + 3, p.end(), 0u);
    // The subtraction may wrap below zero; being unsigned, it still leaves the right low byte.
    // Page 1023 with zero data sums to 0x102, and 0xAA - 0x102 gives 0xA8.
    p.push_back(std::uint8_t((0xAA - sum) & 0xFF));
    p.push_back('#');
    return p;
}

const std::vector<std::uint8_t> IDENTIFY = {0xA7, 'I', 'D'};

struct UsbSim : ::testing::Test {
    // The default backend of each test. Tests that need a fresh module per case register a local
    // one in its place and share only the handle h.
    SimModule sim;
    FtHandle h = 0;

    void SetUp() override {
        // The clock is switched before the backend is set, so the timing a test sees is virtual
        // from its first call.
        Use_Virtual_Clock(true);
        Usb_Set_Backend(&sim);
    }
    void TearDown() override {
        // The backend is cleared here because TearDown runs before the fixture's members are
        // destroyed, while sim still exists.
        Usb_Set_Backend(nullptr);
        Use_Virtual_Clock(false);
    }
    // The editor's open sequence.
    void Open(int type = 0) {
        // The type is set before the open, so the module has its page range before any packet
        // arrives: Open(1) lets a test write page 1023, which type 0 would refuse.
        sim.hardwareType = type;
        // A failing ASSERT in this helper returns from the helper only; the calling test carries
        // on with its next statement.
        ASSERT_EQ(FT_Open(0, &h), FT_OK);
        ASSERT_NE(h, 0);
        ASSERT_EQ(FT_ResetDevice(h), FT_OK);
        ASSERT_EQ(FT_SetBaudRate(h, 1000000), FT_OK);
        ASSERT_EQ(FT_SetDataCharacteristics(h, 8, 0, 0), FT_OK);
        ASSERT_EQ(FT_SetUSBParameters(h, 16, 0), FT_OK);
        ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
        ASSERT_EQ(FT_SetLatencyTimer(h, 16), FT_OK);
    }
    // Sends all the bytes as a single write, so a test decides by its calls to Send how a command
    // is cut up. A short write counts as a failure.
    void Send(const std::vector<std::uint8_t>& bytes) {
        unsigned written = 0;
        ASSERT_EQ(FT_Write(h, bytes.data(), unsigned(bytes.size()), &written), FT_OK);
        ASSERT_EQ(written, bytes.size());
    }
    // One read of up to 128 bytes, as the editor does it.
    std::string Read() {
        // A read that gets fewer than these 128 bytes uses up the whole read timeout, so on the
        // virtual clock a short Read() moves the time on by 100 ms after Open. Tests that measure
        // time depend on this.
        char buf[128];
        unsigned got = 0;
        // EXPECT rather than ASSERT, since a fatal gtest assertion can only stand in a function
        // that returns void.
        EXPECT_EQ(FT_Read(h, buf, sizeof buf, &got), FT_OK);
        return std::string(buf, got);
    }
    // Counts only the answer bytes that are already due; an answer still held back by a delay does
    // not show here.
    unsigned Waiting() {
        unsigned n = 0;
        EXPECT_EQ(FT_GetQueueStatus(h, &n), FT_OK);
        return n;
    }
};

} // namespace

TEST_F(UsbSim, IdentifiesItsHardwareType) {
    const struct {
        int type;
        const char* own;
        const char* other;
    } cases[] = {{0, "QOBMOD", "QOBRGB"}, {1, "QOBRGB", "QOBMOD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SimModule module(c.type);
        // Takes the place of the fixture's sim, so the counters and memory to check are those of
        // module.
        Usb_Set_Backend(&module);
        ASSERT_EQ(FT_Open(0, &h), FT_OK);
        // The read timeout is the only part of the open sequence that this case needs; baud rate
        // and framing are left unset.
        ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
        Send(IDENTIFY);
        const std::string answer = Read();
        EXPECT_NE(answer.find(c.own), std::string::npos) << answer;
        EXPECT_EQ(answer.find(c.other), std::string::npos) << answer;
        EXPECT_EQ(module.identifications, 1);
        // Type 0 has 512 pages, 65536 bytes, and type 1 has 1024 pages, 131072 bytes. The packet
        // tests take their last valid page, 511 or 1023, from these sizes.
        EXPECT_EQ(module.memory.size(), std::size_t(c.type == 1 ? 1024 : 512) * 128);
        EXPECT_EQ(FT_Close(h), FT_OK);
    }
}

TEST_F(UsbSim, OpenSequenceIsRecorded) {
    // Each value checked below is an argument that Open() passes, so a change to that sequence has
    // to be made here as well.
    Open();
    EXPECT_TRUE(sim.isOpen);
    EXPECT_EQ(sim.opens, 1);
    EXPECT_EQ(sim.baud, 1000000u);
    EXPECT_EQ(sim.wordLength, 8);
    EXPECT_EQ(sim.stopBits, 0);
    EXPECT_EQ(sim.parity, 0);
    EXPECT_EQ(sim.inTransfer, 16u);
    EXPECT_EQ(sim.outTransfer, 0u);
    EXPECT_EQ(sim.readTimeoutMs, 100u);
    EXPECT_EQ(sim.writeTimeoutMs, 100u);
    EXPECT_EQ(sim.latency, 16);
    EXPECT_EQ(FT_Close(h), FT_OK);
    EXPECT_FALSE(sim.isOpen);
    EXPECT_EQ(sim.closes, 1);
}

TEST_F(UsbSim, HandlesAndIndexesAreChecked) {
    // Two devices are listed and only index 1 is the module. This separates an index outside the
    // list, which is not found, from a listed device that cannot be opened.
    sim.descriptions = {"Other device", "TTL232R-3V3"};
    sim.moduleIndex = 1;
    unsigned n = 0;
    char buf[4];
    // Nothing open yet: every call that takes a handle refuses, handle 0 above all.
    EXPECT_EQ(FT_ResetDevice(0), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_Write(0, buf, 1, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_Read(0, buf, 1, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_Close(0), FT_INVALID_HANDLE);

    EXPECT_EQ(FT_Open(2, &h), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(FT_Open(-1, &h), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(FT_Open(0, &h), FT_DEVICE_NOT_OPENED); // not the module
    ASSERT_EQ(FT_Open(1, &h), FT_OK);
    FtHandle second = 0;
    EXPECT_EQ(FT_Open(1, &second), FT_DEVICE_NOT_OPENED); // already open
    // One past the live handle: a call must match the exact handle, not merely find that some
    // device is open.
    EXPECT_EQ(FT_GetQueueStatus(h + 1, &n), FT_INVALID_HANDLE);
    ASSERT_EQ(FT_Close(h), FT_OK);

    // A handle from before the close stays dead, even once the module is open again.
    const FtHandle stale = h;
    EXPECT_EQ(FT_SetBaudRate(stale, 1000000), FT_INVALID_HANDLE);
    ASSERT_EQ(FT_Open(1, &h), FT_OK);
    // A new open must not hand out the old number again, or the stale handle would come back to
    // life.
    EXPECT_NE(h, stale);
    EXPECT_EQ(FT_GetQueueStatus(stale, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_GetQueueStatus(h, &n), FT_OK);
}

TEST_F(UsbSim, GoodPacketIsStoredAndAcknowledged) {
    Open(1);
    // Page 256 is 0x0100, so a module that swapped the two page bytes would store it at page 1.
    // Page 1023 is the last one of type 1.
    const struct {
        int page;
        int seed;
    } pages[] = {{0, 1}, {256, 2}, {1023, 3}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        Send(Packet(p.page, Pattern(p.seed)));
        EXPECT_EQ(Read(), "OK");
        // Page p begins at byte p * 128, so page 1023 fills bytes 130944 to 131071, the very end
        // of the memory.
        const auto at = sim.memory.begin() + p.page * 128;
        EXPECT_TRUE(std::equal(at, at + 128, Pattern(p.seed).begin()));
    }
    // Stops the test before packets[1] is indexed if a packet went unrecorded.
    ASSERT_EQ(sim.packets.size(), 3u);
    EXPECT_TRUE(sim.packets[1].valid);
    EXPECT_EQ(sim.packets[1].page, 256);
    EXPECT_EQ(sim.packets[1].data, Pattern(2));
    // Pages never written keep the erased value.
    EXPECT_EQ(sim.memory[128], 0xFF);
}

TEST_F(UsbSim, PacketBuilderMatchesTheChecksumRule) {
    const std::vector<std::uint8_t> zeros(128, 0);
    // With zero data only the page number enters the sum, so page 0 gives 0xAA itself and page 1
    // gives 0xA9.
    EXPECT_EQ(SimModule::MakePacket(0, zeros)[133], 0xAA);
    EXPECT_EQ(SimModule::MakePacket(1, zeros)[133], 0xA9);
    const auto p = SimModule::MakePacket(1023, Pattern(9));
    // Compares the sim's builder with the independent one above, byte for byte, for a page whose
    // two number bytes are both in use.
    EXPECT_EQ(p, Packet(1023, Pattern(9)));
    EXPECT_EQ(p[3], 0x03);
    EXPECT_EQ(p[4], 0xFF);
}

TEST_F(UsbSim, BadPacketsAreRecordedButNeitherStoredNorAnswered) {
    // Each case breaks one thing in an otherwise good packet. Pages 512 and 1024 are the first
    // ones past their type's range and carry a correct checksum, so only the range check can
    // reject them.
    const struct {
        const char* name;
        int type;
        std::function<std::vector<std::uint8_t>()> make;
    } cases[] = {
        {"wrong checksum", 0, [] { auto p = Packet(5, Pattern(1)); p[133] ^= 0x01; return p; }},
        {"data changed", 0, [] { auto p = Packet(5, Pattern(1)); p[70] += 1; return p; }},
        {"wrong end byte", 0, [] { auto p = Packet(5, Pattern(1)); p[134] = '$'; return p; }},
        {"wrong header", 0, [] { auto p = Packet(5, Pattern(1)); p[1] = 'X'; return p; }},
        {"page past type 0", 0, [] { return Packet(512, Pattern(1)); }},
        {"page past type 1", 1, [] { return Packet(1024, Pattern(1)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimModule module(c.type);
        Usb_Set_Backend(&module);
        ASSERT_EQ(FT_Open(0, &h), FT_OK);
        ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
        // A copy of the whole memory, so that a bad packet stored at some other page than its own
        // would show too.
        const std::vector<std::uint8_t> before = module.memory;
        Send(c.make());
        EXPECT_EQ(Read(), "");
        // The packet with the wrong header is recorded as well, as one invalid entry and not as a
        // run of noise.
        ASSERT_EQ(module.packets.size(), 1u);
        EXPECT_FALSE(module.packets[0].valid);
        EXPECT_EQ(module.memory, before);
        // The module is still in step: the next good packet is taken.
        Send(Packet(6, Pattern(2)));
        EXPECT_EQ(Read(), "OK");
        ASSERT_EQ(module.packets.size(), 2u);
        EXPECT_TRUE(module.packets[1].valid);
        EXPECT_EQ(FT_Close(h), FT_OK);
    }
}

TEST_F(UsbSim, CommandsAreFramedAcrossAndWithinWrites) {
    Open();
    // Noise before the start byte, a packet in two writes, then an identification and a packet in one.
    const auto first = Packet(7, Pattern(4));
    // None of these bytes is 0xA7, so none of them can begin a command.
    std::vector<std::uint8_t> noise = {0x00, 'x', 0x55};
    Send(noise);
    Send(std::vector<std::uint8_t>(first.begin(), first.begin() + 60));
    // 60 of 135 bytes have arrived: the packet is neither recorded nor answered until its end byte
    // is in.
    EXPECT_TRUE(sim.packets.empty());
    EXPECT_EQ(Waiting(), 0u);
    Send(std::vector<std::uint8_t>(first.begin() + 60, first.end()));
    EXPECT_EQ(Read(), "OK");

    std::vector<std::uint8_t> both = IDENTIFY;
    const auto second = Packet(8, Pattern(5));
    both.insert(both.end(), second.begin(), second.end());
    Send(both);
    // Both answers wait in the order of their commands, and one read collects them back to back.
    EXPECT_EQ(Read(), SimModule::IdentificationText(0) + "OK");
    ASSERT_EQ(sim.packets.size(), 2u);
    EXPECT_TRUE(sim.packets[0].valid && sim.packets[1].valid);
    EXPECT_EQ(sim.identifications, 1);
}

TEST_F(UsbSim, RespondKeepsAnUnfinishedCommandForLater) {
    // Respond keeps no state of its own here: the caller owns the input, the memory, the packet
    // list and the counter, and passes them in again for the second call. The memory starts empty
    // and is sized by Respond to the 1024 pages of type 1.
    std::vector<std::uint8_t> memory, input = IDENTIFY;
    std::vector<SimModule::Packet> packets;
    int identifications = 0;
    const auto packet = Packet(2, Pattern(6));
    input.insert(input.end(), packet.begin(), packet.begin() + 100);

    auto answer = SimModule::Respond(input, 1, memory, packets, identifications, "OK");
    EXPECT_EQ(std::string(answer.begin(), answer.end()), SimModule::IdentificationText(1));
    // The three bytes of the identification are consumed, while the 100 bytes of the cut packet
    // stay at the front, ready for the rest to be appended.
    EXPECT_EQ(input, std::vector<std::uint8_t>(packet.begin(), packet.begin() + 100));
    EXPECT_TRUE(packets.empty());

    input.insert(input.end(), packet.begin() + 100, packet.end());
    // The lower-case text shows that the acknowledgement is the one handed in with this call.
    answer = SimModule::Respond(input, 1, memory, packets, identifications, "ok");
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "ok");
    EXPECT_TRUE(input.empty());
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(packets[0].valid);
    ASSERT_EQ(memory.size(), 1024u * 128);
    // Page 2 covers bytes 256 to 383.
    EXPECT_TRUE(std::equal(memory.begin() + 256, memory.begin() + 384, Pattern(6).begin()));
}

TEST_F(UsbSim, LateAnswerArrivesAfterItsDelay) {
    sim.fault = SimModule::Fault::Late;
    sim.lateMs = 50;
    Open();
    Send(Packet(1, Pattern(1)));
    EXPECT_EQ(Waiting(), 0u);
    // Checks both sides of the limit: at 49 ms nothing is there, at 50 ms the two bytes of "OK"
    // are.
    Sleep(49);
    EXPECT_EQ(Waiting(), 0u);
    Sleep(1);
    EXPECT_EQ(Waiting(), 2u);
    EXPECT_EQ(Read(), "OK");

    // The editor's acknowledgement polling (20 polls of 5 ms) gives up on a module 150 ms late.
    sim.lateMs = 150;
    Send(Packet(2, Pattern(2)));
    bool acknowledged = false;
    // The polls cover 20 * 5 = 100 ms, which ends before the answer is due at 150 ms.
    for (int poll = 0; poll < 20 && !acknowledged; ++poll) {
        Sleep(5);
        if (Waiting() > 0) acknowledged = Lower(Read()).find("ok") != std::string::npos;
    }
    EXPECT_FALSE(acknowledged);
    // Only the answer is late; both packets were taken and recorded when they were written.
    EXPECT_EQ(sim.packets.size(), 2u);
}

TEST_F(UsbSim, ReadCollectsALateAnswerWithinItsTimeout) {
    sim.fault = SimModule::Fault::Late;
    sim.lateMs = 40;
    Open();
    Send(IDENTIFY);
    const std::int64_t start = Clock_Ms();
    // Nothing is due yet; the read waits for the answer and then for the rest of its timeout.
    EXPECT_EQ(Read(), SimModule::IdentificationText(0));
    // The answer came after 40 ms, but it is shorter than the 128 bytes asked for, so the read
    // lasts its full 100 ms.
    EXPECT_EQ(Clock_Ms() - start, 100);

    sim.lateMs = 300;
    Send(IDENTIFY);
    // The three reads cover 0 to 100, 100 to 200 and 200 to 300 ms after the write. The answer
    // falls due at the very end of the third, so a read must still take what arrives at its
    // deadline.
    EXPECT_EQ(Read(), "");
    EXPECT_EQ(Read(), "");
    EXPECT_EQ(Read(), SimModule::IdentificationText(0)); // due 300 ms after the write, in the third read
}

TEST_F(UsbSim, SilentAndGarbageModulesGiveNoUsableAnswer) {
    const struct {
        SimModule::Fault fault;
        bool answers;
    } cases[] = {{SimModule::Fault::Silent, false}, {SimModule::Fault::Garbage, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        SimModule module(0);
        module.fault = c.fault;
        Usb_Set_Backend(&module);
        ASSERT_EQ(FT_Open(0, &h), FT_OK);
        ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
        Send(IDENTIFY);
        const std::string id = Read();
        Send(Packet(3, Pattern(3)));
        const std::string ack = Read();
        // Silent leaves both reads empty, while Garbage returns bytes that must not pass for an
        // identification or an acknowledgement.
        EXPECT_EQ(!id.empty(), c.answers);
        EXPECT_EQ(!ack.empty(), c.answers);
        // The search ignores case, so a garbled answer cannot slip through merely by differing in
        // case.
        EXPECT_EQ(Lower(id).find("qobmod"), std::string::npos) << id;
        EXPECT_EQ(Lower(ack).find("ok"), std::string::npos) << ack;
        // The packet still reached the module's memory.
        EXPECT_EQ(module.identifications, 1);
        ASSERT_EQ(module.packets.size(), 1u);
        EXPECT_TRUE(std::equal(module.memory.begin() + 384, module.memory.begin() + 512, Pattern(3).begin()));
        EXPECT_EQ(FT_Close(h), FT_OK);
    }
}

TEST_F(UsbSim, SilentPacketsSkipTheNextGoodPacketsOnly) {
    // Counts down with each good packet that goes unanswered: 2, 1, 0. The third good packet is
    // then acknowledged.
    sim.silentPackets = 2;
    Open();
    Send(Packet(600, Pattern(1))); // bad (page): does not use up a silent packet
    EXPECT_EQ(Read(), "");
    Send(Packet(1, Pattern(1)));
    EXPECT_EQ(Read(), "");
    Send(IDENTIFY); // identifications are still answered
    EXPECT_EQ(Read(), SimModule::IdentificationText(0));
    Send(Packet(1, Pattern(1)));
    EXPECT_EQ(Read(), "");
    Send(Packet(1, Pattern(1)));
    EXPECT_EQ(Read(), "OK");
    EXPECT_EQ(sim.silentPackets, 0);
    // The bad packet, the two silent ones and the acknowledged one are all recorded; the
    // identification is not a packet.
    EXPECT_EQ(sim.packets.size(), 4u);
}

TEST_F(UsbSim, OkTextIsWhatAGoodPacketGets) {
    sim.okText = "ok\r\n";
    Open();
    Send(Packet(4, Pattern(4)));
    EXPECT_EQ(Read(), "ok\r\n");
}

TEST_F(UsbSim, FailCallFailsOnlyThatCall) {
    char buf[128] = {};
    unsigned n = 0;
    std::int32_t count = 0;
    // The list call takes an array of string buffers ended by a null pointer; here there is room
    // for one description.
    char* list[] = {buf, nullptr};
    const struct {
        const char* name;
        // The calls capture by reference because the table is built before Open() sets h; a copy
        // would keep the handle at 0.
        std::function<FtStatus()> call;
    } cases[] = {
        {"list", [&] { return FT_ListDevices(list, &count, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION); }},
        {"reset", [&] { return FT_ResetDevice(h); }},
        {"baud", [&] { return FT_SetBaudRate(h, 1000000); }},
        {"data", [&] { return FT_SetDataCharacteristics(h, 8, 0, 0); }},
        {"usb", [&] { return FT_SetUSBParameters(h, 16, 0); }},
        {"timeouts", [&] { return FT_SetTimeouts(h, 100, 100); }},
        {"latency", [&] { return FT_SetLatencyTimer(h, 16); }},
        {"queue", [&] { return FT_GetQueueStatus(h, &n); }},
        {"read", [&] { return FT_Read(h, buf, 128, &n); }},
        {"write", [&] { return FT_Write(h, IDENTIFY.data(), 3, &n); }},
        {"close", [&] { return FT_Close(h); }},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.failCall = c.name;
        EXPECT_EQ(c.call(), FT_IO_ERROR);
        for (const auto& other : cases) {
            // Close is left out of the calls that must succeed, since it would end the handle that
            // the remaining cases use. Its own case comes last and fails, so the device stays open
            // throughout.
            if (&other == &c || std::string(other.name) == "close") continue;
            EXPECT_EQ(other.call(), FT_OK) << other.name;
        }
    }
    EXPECT_TRUE(sim.isOpen); // the failed close left it open
    sim.failCall = "write";
    // The loop above has already sent identifications through its write calls, so the count is
    // compared with its present value and not with zero.
    const int identifications = sim.identifications;
    EXPECT_EQ(FT_Write(h, IDENTIFY.data(), 3, &n), FT_IO_ERROR);
    EXPECT_EQ(sim.identifications, identifications); // a failed write sends nothing

    // Open is tested apart from the table because it needs a closed device: opening one that is
    // already open is refused for another reason.
    sim.failCall = "open";
    ASSERT_EQ(FT_Close(h), FT_OK);
    EXPECT_EQ(FT_Open(0, &h), FT_IO_ERROR);
    EXPECT_FALSE(sim.isOpen);
    sim.failCall.clear();
    EXPECT_EQ(FT_Open(0, &h), FT_OK);
}

TEST_F(UsbSim, ResetDropsAnswersAndHalfCommands) {
    Open();
    Send(IDENTIFY);
    EXPECT_GT(Waiting(), 0u);
    // No byte of Pattern(9) is 0xA7: that would take i = 240, past the end of the page. So the
    // tail sent after the reset cannot start a command by chance, which another seed might allow.
    const auto packet = Packet(9, Pattern(9));
    Send(std::vector<std::uint8_t>(packet.begin(), packet.begin() + 50));
    ASSERT_EQ(FT_ResetDevice(h), FT_OK);
    EXPECT_EQ(Waiting(), 0u);
    // The rest of the cut packet is noise now, not the end of a packet.
    Send(std::vector<std::uint8_t>(packet.begin() + 50, packet.end()));
    Send(IDENTIFY);
    EXPECT_EQ(Read(), SimModule::IdentificationText(0));
    // The cut packet leaves no record at all, not even an invalid one.
    EXPECT_TRUE(sim.packets.empty());
}

TEST_F(UsbSim, TimedReadRunsOnTheVirtualClock) {
    // The first read takes 128 of the 130 bytes and leaves two for the second.
    sim.okText = std::string(130, 'K'); // an answer longer than one read
    Open();
    Send(Packet(0, Pattern(0)));
    const std::int64_t start = Clock_Ms();
    EXPECT_EQ(Read(), std::string(128, 'K')); // all asked bytes there: at once
    EXPECT_EQ(Clock_Ms(), start);
    EXPECT_EQ(Waiting(), 2u);
    EXPECT_EQ(Read(), "KK"); // fewer than asked: the whole read timeout
    EXPECT_EQ(Clock_Ms(), start + 100);

    ASSERT_EQ(FT_SetTimeouts(h, 250, 100), FT_OK);
    EXPECT_EQ(Read(), "");
    // The short read took 100 ms and the empty one the new timeout of 250 ms. The change applies
    // to the next read without reopening the device.
    EXPECT_EQ(Clock_Ms(), start + 350);
}

// A plain TEST, because the UsbSim fixture would switch the virtual clock on.
TEST(UsbSimRealClock, AnswersWithoutWaitingForTheTimeout) {
    // Meant for the virtual clock, the sim still works on the real one without sleeping the
    // read timeout away: the read timeout here would hang the test for an hour.
    Use_Virtual_Clock(false);
    SimModule sim;
    Usb_Set_Backend(&sim);
    FtHandle h = 0;
    ASSERT_EQ(FT_Open(0, &h), FT_OK);
    ASSERT_EQ(FT_SetTimeouts(h, 3600 * 1000, 100), FT_OK);
    unsigned n = 0;
    ASSERT_EQ(FT_Write(h, IDENTIFY.data(), 3, &n), FT_OK);
    char buf[128];
    // The answer is shorter than the 128 bytes asked for, the case in which the virtual clock
    // would run through the whole timeout.
    ASSERT_EQ(FT_Read(h, buf, 128, &n), FT_OK);
    EXPECT_EQ(std::string(buf, n), SimModule::IdentificationText(0));
    Usb_Set_Backend(nullptr);
}
