// The acknowledgement wait of both pacings against a scripted link: when it polls, how it reads,
// what it takes for "OK", and when it gives a page up.
#include "device/ack_wait.h"
#include "device/programming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A module's answer bytes arriving at given times on a clock of its own. A standard poll reads like
// the cable's timed read: once a byte waits, it takes what comes within 100 ms, up to 128 bytes,
// and only returns early when 128 have come. A fast poll takes what is waiting and returns.
struct Script_Link : Ack_Link {
    struct Arrival {
        std::int64_t atUs;
        std::string bytes;
    };
    std::vector<Arrival> arrivals;
    std::int64_t now = 0;
    std::vector<std::int64_t> polls;  // the time of every poll
    std::vector<unsigned> pauses;     // every pause asked for (a plain sleep)
    std::vector<unsigned> waits;      // every wait asked for (ends early when bytes arrive)
    int failAtPoll = -1;              // that poll reports a failed link
    std::string buffer;

    std::int64_t nowUs() override { return now; }
    void pauseUs(unsigned us) override {
        pauses.push_back(us);
        now += us;
    }
    void waitUs(unsigned us) override {
        waits.push_back(us);
        std::int64_t until = now + us;
        if (!arrivals.empty()) until = std::min(until, std::max(now, arrivals.front().atUs));
        now = until;
    }
    std::string takeDue(std::int64_t until, std::size_t most) {
        std::string got;
        while (!arrivals.empty() && arrivals.front().atUs <= until && got.size() < most) {
            std::string& b = arrivals.front().bytes;
            const std::size_t n = std::min(most - got.size(), b.size());
            got += b.substr(0, n);
            b.erase(0, n);
            if (b.empty()) arrivals.erase(arrivals.begin());
        }
        return got;
    }
    int poll(Pacing pacing, const unsigned char** bytes) override {
        polls.push_back(now);
        if (int(polls.size()) - 1 == failAtPoll) return -1;
        buffer = takeDue(now, 128);
        if (pacing == PACING_STANDARD && !buffer.empty() && buffer.size() < 128) {
            // The timed read waits out its timeout for the rest.
            now += 100000;
            buffer += takeDue(now, 128 - buffer.size());
        }
        *bytes = reinterpret_cast<const unsigned char*>(buffer.c_str());
        return int(buffer.size());
    }
};

struct WaitCase {
    const char* name;
    Pacing pacing;
    std::vector<Script_Link::Arrival> arrivals;
    bool acknowledged;
    std::int64_t endsAtLeastUs; // the wait's end, on the link's clock
    std::int64_t endsAtMostUs;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class AckWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(AckWaitTest, EndsWhenTheAnswerIsSeenOrTheLimitIsReached) {
    const WaitCase& c = GetParam();
    Script_Link link;
    link.arrivals = c.arrivals;
    EXPECT_EQ(Wait_For_Ack(c.pacing, link), c.acknowledged);
    EXPECT_GE(link.now, c.endsAtLeastUs);
    EXPECT_LE(link.now, c.endsAtMostUs);
}

constexpr std::int64_t MS = 1000;

INSTANTIATE_TEST_SUITE_P(
    Cases, AckWaitTest,
    ::testing::Values(
        // Standard: the answer is read at the first poll after it came, and that read waits out
        // its 100 ms timeout.
        WaitCase{"StandardAnswerAtOnce", PACING_STANDARD, {{0, "OK"}}, true, 105 * MS, 105 * MS},
        WaitCase{"StandardAnswerAt12ms", PACING_STANDARD, {{12 * MS, "OK"}}, true, 115 * MS, 115 * MS},
        WaitCase{"StandardSilent", PACING_STANDARD, {}, false, 100 * MS, 100 * MS},
        // Every read of garbage costs its timeout: 20 of them is the 2.1 s the fast limit copies.
        WaitCase{"StandardGarbage",
                 PACING_STANDARD,
                 [] {
                     std::vector<Script_Link::Arrival> a;
                     for (int i = 0; i < 440; ++i) a.push_back({i * 5 * MS, "xyz?"});
                     return a;
                 }(),
                 false, 2100 * MS, 2100 * MS},
        // Split over two reads, each poll's own bytes hold no "OK".
        WaitCase{"StandardSplitAnswerIsNotOne", PACING_STANDARD, {{0, "O"}, {200 * MS, "K"}}, false, 0, 2100 * MS},
        // Fast: seen at the first poll after it came.
        WaitCase{"FastAnswerAtOnce", PACING_FAST, {{0, "OK"}}, true, 0, 0},
        // a poll follows the bytes' arrival
        WaitCase{"FastAnswerAt5ms", PACING_FAST, {{5 * MS + 123, "ok"}}, true, 5 * MS + 123, 5 * MS + 123},
        WaitCase{"FastSplitAnswer", PACING_FAST, {{1 * MS, "\r\nO"}, {3 * MS, "k\r\n"}}, true, 3 * MS, 3 * MS},
        WaitCase{"FastAnswerJustInTime", PACING_FAST, {{2100 * MS, "OK"}}, true, 2100 * MS, 2100 * MS},
        WaitCase{"FastAnswerTooLate", PACING_FAST, {{2100 * MS + 1, "OK"}}, false, 2100 * MS, 2100 * MS},
        WaitCase{"FastSilent", PACING_FAST, {}, false, 2100 * MS, 2100 * MS},
        WaitCase{"FastGarbage", PACING_FAST, {{1 * MS, "xyz?"}, {9 * MS, "KO"}}, false, 2100 * MS, 2100 * MS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AckWaitFast, PollsRightAfterTheWriteThenAtLeastEveryMillisecondUpToTheLimit) {
    Script_Link link;
    EXPECT_FALSE(Wait_For_Ack(PACING_FAST, link));
    EXPECT_TRUE(link.pauses.empty()); // never a sleep that bytes could not cut short
    for (unsigned w : link.waits) EXPECT_LE(w, 1000u);
    ASSERT_FALSE(link.polls.empty());
    EXPECT_EQ(link.polls.front(), 0);
    for (std::size_t i = 1; i < link.polls.size(); ++i) {
        EXPECT_GT(link.polls[i], link.polls[i - 1]);
        EXPECT_LE(link.polls[i] - link.polls[i - 1], 1000) << "poll " << i;
    }
    EXPECT_EQ(link.polls.back(), ACK_LIMIT_US); // the last poll is at the limit, none after it
    EXPECT_EQ(link.now, ACK_LIMIT_US);
}

TEST(AckWaitFast, BytesThatAreNotTheAnswerAreReadAndTheWaitGoesOn) {
    Script_Link link;
    link.arrivals = {{100, "x"}, {1700, "O"}, {1750, "z"}, {2000 * MS, "ok"}};
    EXPECT_TRUE(Wait_For_Ack(PACING_FAST, link));
    EXPECT_EQ(link.now, 2000 * MS);
    // a poll at the start, at each arrival, and at every full gap in between
    EXPECT_EQ(link.polls[0], 0);
    EXPECT_EQ(link.polls[1], 100);
    EXPECT_EQ(link.polls[2], 600);
    EXPECT_EQ(link.polls[3], 1100);
    EXPECT_EQ(link.polls[4], 1600);
    EXPECT_EQ(link.polls[5], 1700);
    EXPECT_EQ(link.polls[6], 1750);
}

TEST(AckWaitFast, AFailedLinkEndsTheWaitAtOnce) {
    Script_Link link;
    link.failAtPoll = 3;
    link.arrivals = {{10 * MS, "OK"}};
    EXPECT_FALSE(Wait_For_Ack(PACING_FAST, link));
    EXPECT_EQ(link.polls.size(), 4u);
}

TEST(AckWaitStandard, PollsTwentyTimesEachAfterFiveMilliseconds) {
    Script_Link link;
    EXPECT_FALSE(Wait_For_Ack(PACING_STANDARD, link));
    EXPECT_EQ(link.polls.size(), 20u);
    EXPECT_EQ(link.pauses, std::vector<unsigned>(20, 5000));
    // a failed poll finds nothing, but the standard wait goes on as the protocol has it
    Script_Link failing;
    failing.failAtPoll = 0;
    failing.arrivals = {{7 * MS, "OK"}};
    EXPECT_TRUE(Wait_For_Ack(PACING_STANDARD, failing));
    EXPECT_EQ(failing.polls.size(), 2u);
}

TEST(AckScan, FindsOkAcrossPollsInAnyCase) {
    struct Case {
        std::vector<std::string> polls;
        bool found;
    };
    const Case cases[] = {{{"OK"}, true},       {{"ok"}, true},        {{"oK"}, true},       {{"xOKy"}, true},
                          {{"O", "K"}, true},   {{"o", "", "k"}, true}, {{"KO"}, false},     {{"O", "xK"}, false},
                          {{"0K"}, false},      {{""}, false},         {{std::string("O\0K", 3)}, false}};
    for (const Case& c : cases) {
        unsigned char last = 0;
        bool found = false;
        for (const std::string& p : c.polls)
            found = Ack_Scan(reinterpret_cast<const unsigned char*>(p.data()), int(p.size()), last) || found;
        std::string all;
        for (const std::string& p : c.polls) all += "[" + p + "]";
        EXPECT_EQ(found, c.found) << all;
    }
}

} // namespace
