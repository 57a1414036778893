// A port that is lost under a transfer (unplugged, never there, failing with an I/O error) against
// a module that only missed an answer: the command line's rule ends the transfer at once, the
// editor keeps its questions; and every count of one transfer is out of the pages it sends.
#include "device/device_fixture.h"

#include <cerrno>
#include <ostream>

namespace {

using LostPortTest = DeviceTest;

struct LostCase {
    const char* name;
    const char* call; // the driver call that fails from page 3 on
    int code;         // its error number
    bool endsAtOnce;  // under the command line's rule
    const char* line; // the panel's line under that rule
};
void PrintTo(const LostCase& c, std::ostream* os) {
    *os << c.name;
}
struct LostPortCases : LostPortTest, ::testing::WithParamInterface<LostCase> {};

TEST_P(LostPortCases, ALostPortEndsTheTransferAtOnceAndAMissedAnswerIsAsked) {
    const LostCase& c = GetParam();
    FillStore(31);
    ucTransition[39] = END_MARKER; // pages 0 to 7
    sim.failText = c.code == EIO || c.code == EBADF ? "the port failed: Input/output error"
                                                    : "the port went away (cable unplugged?)";
    sim.failErrno = c.code;
    tap.onWrite = [this, &c](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 3) sim.failCall = c.call; // from page 3 on
        return FT_OK;
    };
    for (bool commandLine : {true, false}) {
        SCOPED_TRACE(commandLine ? "command line" : "editor");
        sim = SimModule(0);
        sim.failText = c.code == EIO || c.code == EBADF ? "the port failed: Input/output error"
                                                        : "the port went away (cable unplugged?)";
        sim.failErrno = c.code;
        Popups().clear();
        Popups().confirmAnswers = {true, true, true, false};
        const std::int64_t start = Clock_Ms();
        Program_Run({.lostPortEnds = commandLine});
        if (commandLine && c.endsAtOnce) {
            EXPECT_TRUE(Popups().confirms.empty()) << "a lost port is no page to send again";
            EXPECT_TRUE(Popups().messages.empty()) << Popups().messages[0].second;
            EXPECT_EQ(FailureLine(), c.line);
            EXPECT_LT(Clock_Ms() - start, 3000) << "no pause after a lost port";
            EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
            EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED) << "the cable failed";
        } else {
            // The editor asks, as it always has; so is a missed answer from a module still there.
            EXPECT_EQ(Popups().confirms.size(), 4u);
            EXPECT_EQ(FailureLine().rfind("page 4 of 8 was not acknowledged (", 0), 0u) << FailureLine();
            EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
        }
        EXPECT_EQ(Transfer_Page_Count().written, 3);
        EXPECT_FALSE(sim.isOpen);
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, LostPortCases,
                         ::testing::Values(LostCase{"WriteGoneAway", "write", ENXIO, true,
                                                    "Could not write to USB device: the port went away "
                                                    "(cable unplugged?) \u2014 the transfer was cut off "
                                                    "at page 3 (3 of 8 pages written)"},
                                           LostCase{"WriteNoDevice", "write", ENODEV, true,
                                                    "Could not write to USB device: the port went away "
                                                    "(cable unplugged?) \u2014 the transfer was cut off "
                                                    "at page 3 (3 of 8 pages written)"},
                                           LostCase{"WriteIoError", "write", EIO, true,
                                                    "Could not write to USB device: the port failed: "
                                                    "Input/output error \u2014 the transfer was cut off "
                                                    "at page 3 (3 of 8 pages written)"},
                                           LostCase{"QueueGoneAway", "queue", ENOENT, true,
                                                    "Could not read from device: the port went away (cable "
                                                    "unplugged?) \u2014 the transfer was cut off at "
                                                    "page 3 (3 of 8 pages written)"},
                                           LostCase{"ReadBadDescriptor", "read", EBADF, true,
                                                    "Could not read from device: the port failed: "
                                                    "Input/output error \u2014 the transfer was cut off at "
                                                    "page 3 (3 of 8 pages written)"},
                                           // A write that failed for another reason (a timeout) leaves the
                                           // module to answer or not.
                                           LostCase{"WriteTimedOut", "write", ETIMEDOUT, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LostPortTest, APortThatCannotBeOpenedEndsAtOnceWithoutTheIdentification) {
    FillStore(32);
    sim.failCall = "open";
    sim.failErrno = ENOENT;
    sim.failText = "No such file or directory";
    const std::int64_t start = Clock_Ms();
    Program_Run({.lostPortEnds = true});
    EXPECT_LT(Clock_Ms() - start, 1000) << "no identification and no 4 s pause";
    EXPECT_TRUE(tap.writes.empty()) << "nothing is written to a port that is not open";
    EXPECT_EQ(FailureLine().rfind("Could not open", 0), 0u) << FailureLine();
    EXPECT_TRUE(Popups().messages.empty()) << "the transfer's last line is the one message";
}

// One count for one transfer: the hook, a failure, a cancel and the count itself agree.
TEST_F(LostPortTest, EveryCountOfATransferIsOutOfThePagesItSends) {
    FillStore(33);
    ucTransition[99] = END_MARKER; // stream byte 2499: pages 0 to 19
    static std::vector<std::pair<int, int>> hooked;
    hooked.clear();
    Program_Run({.onPage = [](Page_Count count) { hooked.emplace_back(count.written, count.total); }});
    ASSERT_EQ(hooked.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(hooked[std::size_t(i)], std::make_pair(i + 1, 20));
    EXPECT_EQ(Transfer_Page_Count().written, 20);
    EXPECT_EQ(Transfer_Page_Count().total, 20);
    EXPECT_EQ(Pages_Written_Text(Transfer_Page_Count()), "20 of 20 pages written");

    // The same animation cut off at page 5 counts the same way.
    sim = SimModule(0);
    tap.onWrite = [this](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 5) sim.silentPackets = 1;
        return FT_OK;
    };
    Popups().confirmAnswers = {false};
    Program(0);
    EXPECT_EQ(FailureLine(), "page 6 of 20 was not acknowledged (the module did not answer)");
}

} // namespace
