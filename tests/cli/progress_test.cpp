// The transfer's progress on standard error: the bar's words and width, the plain lines of a pipe,
// and both as qobrista-cli program writes them, to a pipe, to a terminal and with -q.
#include "cli/program_fixture.h"
#include "cli/progress.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>

#include <string>
#include <vector>

namespace {

TEST(CliProgressBar, FillsTheWidthWithTheBarAndItsWords) {
    const std::string line = Progress_Bar(212, 512, 22000, 80);
    EXPECT_EQ(line.size(), 80u);
    // 80 - brackets - the words with their spaces (15 + 5 + 13 + 11) = a bar of 34, 14 of it done
    EXPECT_EQ(line, "[" + std::string(14, '#') + std::string(20, '.') + "]  212/512 pages  41%  9.6 pages/s  0:32 left");
    EXPECT_EQ(Progress_Bar(512, 512, 30000, 60),
              "[" + std::string(12, '#') + "]  512/512 pages  100%  17.1 pages/s  0:00 left");
    EXPECT_EQ(Progress_Bar(1000, 1024, 1000, 60).substr(0, 1), "[");
    EXPECT_NE(Progress_Bar(1000, 1024, 1000, 60).find("1000 pages/s"), std::string::npos);
}

TEST(CliProgressBar, ANarrowTerminalLosesTheLastWordsFirst) {
    EXPECT_EQ(Progress_Bar(0, 512, 0, 80), "[" + std::string(36, '.') + "]  0/512 pages  0%  0.0 pages/s  --:-- left");
    const std::string narrow = Progress_Bar(212, 512, 22000, 30);
    EXPECT_EQ(narrow, "[" + std::string(5, '#') + std::string(8, '.') + "]  212/512 pages");
    for (int width : {1, 8, 12, 20, 31, 44, 45, 60, 200}) {
        const std::string line = Progress_Bar(212, 512, 22000, width);
        EXPECT_LE(int(line.size()), width) << width;
        EXPECT_EQ(line[0], '[') << width;
    }
}

TEST(CliProgressLines, OneLinePerTenth) {
    EXPECT_EQ(Progress_Line(52, 512), "52/512 pages (10%)");
    EXPECT_EQ(Progress_Line(512, 512), "512/512 pages (100%)");
    const std::vector<std::pair<int, int>> tenths = {{0, 0}, {51, 0}, {52, 1}, {256, 5}, {511, 9}, {512, 10}};
    for (const auto& [done, t] : tenths) EXPECT_EQ(Progress_Tenths(done, 512), t) << done;
    EXPECT_EQ(Progress_Tenths(1, 1), 10);
    EXPECT_EQ(Progress_Tenths(1, 3), 3);
}

TEST(CliProgressLines, ImportCountsFrames) {
    EXPECT_EQ(Progress_Line(12, 120, "frames"), "12/120 frames (10%)");
    EXPECT_EQ(Progress_Bar(40, 120, 5000, 60, "frames"),
              "[" + std::string(4, '#') + std::string(9, '.') + "]  40/120 frames  33%  8.0 frames/s  0:10 left");
}

// On a cable the time left comes from the line, not from the rate so far.
TEST(CliProgressLines, TimeLeftFromTheWireWhereItIsKnown) {
    EXPECT_NE(Progress_Bar(100, 512, 1000, 80).find("0:05 left"), std::string::npos);
    EXPECT_NE(Progress_Bar(100, 512, 1000, 80, "pages", 976440).find("16:17 left"), std::string::npos);
    EXPECT_NE(Progress_Bar(0, 512, 0, 80, "pages", 1214).find("0:02 left"), std::string::npos);
    EXPECT_EQ(Transfer_Time_Line(2710, 1024, PACING_FAST, false, {1000000, 1}), "took 2.71 s (estimated 2.63 s)");
    EXPECT_EQ(Transfer_Time_Line(2710, 1024, PACING_FAST, false, {1000000, 16}), "took 2.71 s (estimated 17.99 s)");
    EXPECT_EQ(Transfer_Time_Line(310, 512, PACING_FAST, true, {1000000, 1}),
              "took 0.31 s here; a cable at 1000000 baud whose answers wait 1 ms each would take about 1.41 s");
}

using CliProgramProgress = CliProgram;

TEST_F(CliProgramProgress, ToAPipeOnePlainLinePerTenthAndNothingWithQuiet) {
    Make_File(Path("a.qob"), 100); // 20 pages
    Start_Sim({});
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port, "--fast"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QByteArray expected;
    for (int tenth = 1; tenth <= 10; ++tenth)
        expected += QString("%1/20 pages (%2%)\n").arg(2 * tenth).arg(10 * tenth).toUtf8();
    expected += "module 1 programmed: 20 of 20 pages written, up to the end marker, fast pacing\n";
    EXPECT_EQ(run.err.left(expected.size()), expected);
    // Then the time it took, and what a cable would take: a pseudo-terminal has no line rate.
    EXPECT_TRUE(QString::fromUtf8(run.err.mid(expected.size()))
                    .contains(QRegularExpression("^took \\d+\\.\\d\\d s here; a cable at 1000000 baud whose "
                                                 "answers wait 1 ms each would take about 0\\.25 s\n$")))
        << run.err.toStdString();

    const Cli_Run quiet =
        Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port, "--fast", "-q"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.out.isEmpty());
    // a failure still speaks
    const Cli_Run none = Run_Cli({"program", QPath("a.qob"), "--module", "1", "-q"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains("No cable found")) << none.err.toStdString();
}

TEST_F(CliProgramProgress, OnATerminalOneBarRedrawnInPlaceWithinItsWidth) {
    Make_File(Path("a.qob"), 100); // 20 pages of standard pacing: a redraw for each
    Start_Sim({});
    int master = -1;
    winsize size {};
    size.ws_col = 60;
    size.ws_row = 24;
    const std::string cli = Cli_Path().toStdString(), file = Path("a.qob"), path = port.toStdString();
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // standard error (and output) on the terminal
        ::execl(cli.c_str(), cli.c_str(), "program", file.c_str(), "--module", "1", "--port", path.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) break; // EIO once the program has ended
        out.append(chunk, std::size_t(n));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    // "\r" + bar + erase to the end of the line, again and again; the summary on a line of its own.
    const std::string summary =
        "module 1 programmed: 20 of 20 pages written, up to the end marker, standard pacing";
    const std::size_t end = out.find(summary);
    ASSERT_NE(end, std::string::npos) << out;
    const std::string bars = out.substr(0, end);
    int drawn = 0;
    std::size_t at = 0;
    std::string last;
    while ((at = bars.find('\r', at)) != std::string::npos && bars.compare(at, 2, "\r\n") != 0) {
        const std::size_t stop = bars.find("\x1b[K", at);
        ASSERT_NE(stop, std::string::npos) << bars;
        last = bars.substr(at + 1, stop - at - 1);
        EXPECT_LE(last.size(), 59u) << last; // the terminal's 60 columns less one
        EXPECT_EQ(last[0], '[') << last;
        ++drawn;
        at = stop;
    }
    EXPECT_GE(drawn, 10) << bars;
    const std::string bar = last.substr(1, last.find(']') - 1);
    EXPECT_EQ(bar, std::string(bar.size(), '#')) << last;
    EXPECT_NE(last.find("20/20 pages  100%"), std::string::npos) << last;
    // the line of the bar is ended before the summary (the terminal turns "\n" into "\r\n")
    EXPECT_EQ(bars.substr(bars.size() - 2), "\r\n");
    EXPECT_EQ(bars.find("pages ("), std::string::npos) << "no plain lines on a terminal";
}

} // namespace
