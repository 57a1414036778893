// Both pacings through a whole transfer against the simulated module on the virtual clock: the
// same pages arrive, what each costs in time, the retry question after the same limit, and the
// latency timer each asks the cable for.
#include "device/device_fixture.h"

#include <ostream>

namespace {

struct DevicePacingTest : DeviceTest {
    static std::string Log() {
        char text[4096] = {};
        GetCtrlVal(iPanelEdit, EDIT_LOG, text, sizeof text);
        return text;
    }
};

struct PacingCase {
    const char* name;
    int type;
    Pacing pacing;
    int lateMs;
    std::int64_t ms; // virtual time of the whole transfer
};
void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }
struct DevicePacingTimeTest : DevicePacingTest, ::testing::WithParamInterface<PacingCase> {};

// The identification costs its 100 ms wait and the read's 100 ms timeout under both pacings.
TEST_P(DevicePacingTimeTest, EveryPageArrivesAndCostsWhatThePacingSays) {
    const PacingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(c.type));
    FillStore(21);
    SetSettings(1, 2, 3);
    if (c.lateMs > 0) {
        sim.fault = SimModule::Fault::Late;
        sim.lateMs = c.lateMs;
    }
    Program_Run({.pacing = c.pacing});
    const std::size_t pages = 512u * (c.type + 1);
    ASSERT_EQ(sim.packets.size(), pages);
    EXPECT_TRUE(Memory(pages * 128) == ExpectedMemory(c.type, 0, {1, 2, 3}));
    EXPECT_EQ(Clock_Ms(), c.ms);
    EXPECT_TRUE(Popups().confirms.empty());
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_EQ(sim.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pacings, DevicePacingTimeTest,
    ::testing::Values(PacingCase{"StandardTypeZero", 0, PACING_STANDARD, 0, 200 + 512 * 105},
                      PacingCase{"StandardTypeOne", 1, PACING_STANDARD, 0, 200 + 1024 * 105},
                      // an answer waiting at once is taken by the poll right after the write
                      PacingCase{"FastTypeZero", 0, PACING_FAST, 0, 200},
                      PacingCase{"FastTypeOne", 1, PACING_FAST, 0, 200},
                      // a late answer is taken at the first poll after it came
                      PacingCase{"FastTypeOneLate5", 1, PACING_FAST, 5, 200 + 1024 * 5},
                      PacingCase{"StandardTypeZeroLate5", 0, PACING_STANDARD, 5, 200 + 512 * 105}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePacingTest, AnUnansweredPageIsAskedAboutAfterTheSameTimeUnderBothPacings) {
    for (Pacing pacing : {PACING_STANDARD, PACING_FAST}) {
        SCOPED_TRACE(Pacing_Name(pacing));
        sim = SimModule(0);
        tap.writes.clear();
        Popups().clear();
        Popups().confirmDefault = false;
        FillStore(22);
        ucTransition[0] = 63;
        sim.fault = SimModule::Fault::Silent;
        std::int64_t sentAt = -1;
        tap.onWrite = [this, &sentAt](const Bytes& w) {
            if (w.size() == PACKET_BYTES) sentAt = Clock_Us();
            // identified, then silent for the page
            if (w.size() == 3) sim.fault = SimModule::Fault::None;
            if (w.size() == PACKET_BYTES) sim.fault = SimModule::Fault::Silent;
            return FT_OK;
        };
        Program_Run({.pacing = pacing});
        ASSERT_EQ(Popups().confirms.size(), 1u);
        EXPECT_EQ(Popups().confirms[0], std::make_pair(std::string("Communication error!"), std::string("Retry?")));
        ASSERT_GE(sentAt, 0);
        // Standard: 20 polls of 5 ms find nothing waiting, so no read waits its timeout: 100 ms.
        // Fast: polls until the whole time standard pacing could take, 2.1 s.
        EXPECT_EQ(Clock_Us() - sentAt, pacing == PACING_FAST ? 2100000 : 100000);
        EXPECT_EQ(sim.closes, 1);
        EXPECT_FALSE(sim.isOpen);
    }
}

TEST_F(DevicePacingTest, AMissedPageIsSentAgainOnYesUnderFastPacing) {
    FillStore(23);
    ucTransition[39] = 63; // page 7 is the last
    bool armed = false;
    tap.onWrite = [this, &armed](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 3 && !armed) {
            armed = true;
            sim.silentPackets = 1;
        }
        return FT_OK;
    };
    Popups().confirmAnswers = {true};
    Program_Run({.pacing = PACING_FAST});
    EXPECT_EQ(Popups().confirms.size(), 1u);
    const auto packets = tap.Packets();
    ASSERT_EQ(packets.size(), 9u);
    EXPECT_EQ(packets[4], packets[3]);
    EXPECT_TRUE(Memory(8 * 128) == ExpectedMemory(0, 0, {}));
}

TEST_F(DevicePacingTest, EachPacingAsksForItsLatencyTimerAndTheRunReadsThePacingOnce) {
    FillStore(24);
    ucTransition[0] = 63;
    Program_Request request{.pacing = PACING_FAST};
    tap.onWrite = [&request](const Bytes&) {
        request.pacing = PACING_STANDARD; // changed while the run is under way: the run keeps fast
        return FT_OK;
    };
    Program_Run(request);
    EXPECT_EQ(sim.latency, 1);
    EXPECT_EQ(Clock_Ms(), 200);
    tap.onWrite = nullptr;
    Program(0);
    EXPECT_EQ(sim.latency, 16);
    EXPECT_EQ(Clock_Ms(), 200 + 200 + 105);
}

TEST_F(DevicePacingTest, ACableThatKeepsItsLatencyTimerIsNotedInTheLogUnderFastPacingOnly) {
    FillStore(25);
    ucTransition[0] = 63;
    sim.latencyLocked = true;
    std::vector<std::string> hooked;
    static std::vector<std::string>* sink = nullptr;
    sink = &hooked;
    pLinkNoteHook = [](const char* text) { sink->push_back(text); };

    Program(0); // standard: 16 ms is what it asks for
    const std::string before = Log();
    EXPECT_EQ(before.find("latency"), std::string::npos) << before;
    EXPECT_TRUE(hooked.empty());

    Program_Run({.pacing = PACING_FAST});
    pLinkNoteHook = nullptr;
    const std::string added = Log().substr(before.size());
    EXPECT_NE(added.find("latency timer could not be set to 1 ms"), std::string::npos) << added;
    EXPECT_NE(added.find("the simulated cable keeps its latency timer"), std::string::npos) << added;
    EXPECT_NE(added.find("stays at 16 ms"), std::string::npos) << added;
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_NE(added.find(hooked[0]), std::string::npos);
    // the transfer itself goes on
    EXPECT_EQ(sim.packets.size(), 2u);
    EXPECT_TRUE(Popups().messages.empty());
}

} // namespace
