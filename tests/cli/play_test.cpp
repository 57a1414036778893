// qobrista-cli play on a pseudo-terminal: the first frame's colours in its escape sequences, the
// terminal given back on Ctrl+C, and a refusal where the terminal has no 24-bit colour.
#include "cli/cli_fixture.h"
#include "exchange/gif_picture.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace {

struct CliPlay : CliTest {
    pid_t child = -1;
    int master = -1;
    std::string out;

    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }
    // qobrista-cli play with args on a terminal of its own, COLORTERM as given (null: unset).
    void Start(const std::vector<std::string>& args, const char* colorterm) {
        const std::string cli = Cli_Path().toStdString();
        winsize size {};
        size.ws_col = 80;
        size.ws_row = 24;
        child = ::forkpty(&master, nullptr, nullptr, &size);
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (colorterm) ::setenv("COLORTERM", colorterm, 1);
            else ::unsetenv("COLORTERM");
            std::vector<char*> argv {const_cast<char*>(cli.c_str()), const_cast<char*>("play")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(cli.c_str(), argv.data());
            ::_exit(127);
        }
    }
    // Reads what the program writes until done says enough or ms pass; false at the deadline.
    template <class Done>
    bool Read_Until(Done done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            const int left = ms - int(clock.elapsed());
            if (left <= 0) return false;
            pollfd fd {master, POLLIN, 0};
            if (::poll(&fd, 1, left) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0) return done(); // the program has ended
            out.append(chunk, std::size_t(n));
        }
        return true;
    }
    // The exit status, waited for up to ms; -1 at the deadline.
    int Wait(int ms) {
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        while (clock.elapsed() < ms) {
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            char chunk[4096];
            pollfd fd {master, POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0) {
                const ssize_t n = ::read(master, chunk, sizeof chunk);
                if (n > 0) out.append(chunk, std::size_t(n));
            }
        }
        return -1;
    }
};

// The colours "ESC[38;2;R;G;Bm" (foreground) and "ESC[48;2;R;G;Bm" (background) in the order given.
std::vector<unsigned> Colours(const std::string& text, const char* which) {
    std::vector<unsigned> colours;
    const QRegularExpression code(QString("\\x1b\\[%1;2;(\\d+);(\\d+);(\\d+)m").arg(which));
    auto it = code.globalMatch(QString::fromStdString(text));
    while (it.hasNext()) {
        const auto m = it.next();
        colours.push_back((m.captured(1).toUInt() << 16) | (m.captured(2).toUInt() << 8) | m.captured(3).toUInt());
    }
    return colours;
}

TEST_F(CliPlay, DrawsTheFirstFramesColoursAndGivesTheTerminalBackOnCtrlC) {
    // Frame 0: the top row in pen colour 1, the second row in colour 2, the rest dark; held long.
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    for (int x = 0; x < 8; ++x) {
        Frame_Set_Pixel(ucWorkspace, x, 0, 1);
        Frame_Set_Pixel(ucWorkspace, x, 1, 2);
    }
    ucTransition[0] = 40;
    ucPalette[0] = 3;
    Frame_Set_Pixel(ucWorkspace + FRAME_BYTES, 0, 0, 4);
    ucTransition[2] = END_MARKER;
    // Playback reaches frame 0 through the end marker, and that redraw takes the palette of the
    // end-marker frame, as the preview's does.
    ucPalette[2] = 3;
    Save_Project(Path("a.qob"));
    // The colours the editor shows: palette 3 at full brightness.
    QImage expected;
    Gif_Look look;
    look.scale = 1;
    Gif_Draw_Picture(look, ucWorkspace, *Gif_Sheet(3), 0, expected);
    const unsigned one = expected.pixel(0, 0) & 0xFFFFFF, two = expected.pixel(0, 1) & 0xFFFFFF,
                   dark = expected.pixel(0, 7) & 0xFFFFFF;
    ASSERT_NE(one, two);

    Start({Path("a.qob"), "--module", "1"}, "truecolor");
    termios before {};
    // The first frame's four rows of cells, then its caption line.
    ASSERT_TRUE(Read_Until([&] { return out.find("frame 0 of 2") != std::string::npos; }, 15000)) << out;
    ASSERT_EQ(::tcgetattr(master, &before), 0);
    EXPECT_EQ(before.c_lflag & ECHO, 0u) << "typed keys are not echoed while it plays";
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden";
    const std::string first = out.substr(out.find("\x1b[H"));
    // Row 0 over row 1 in the first text row, rows 2..7 dark below.
    const std::vector<unsigned> fg = Colours(first, "38"), bg = Colours(first, "48");
    ASSERT_GE(fg.size(), 2u) << first;
    ASSERT_GE(bg.size(), 2u) << first;
    EXPECT_EQ(fg[0], one);
    EXPECT_EQ(bg[0], two);
    EXPECT_EQ(fg[1], dark);
    EXPECT_EQ(bg[1], dark);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n') >= 4, true);

    ASSERT_EQ(::kill(child, SIGINT), 0);
    EXPECT_EQ(Wait(10000), 130) << out;
    // The colours reset and the cursor shown again, last; the terminal's modes as they were.
    const std::size_t restored = out.rfind("\x1b[0m\x1b[?25h");
    ASSERT_NE(restored, std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[38;2", restored), std::string::npos);
    termios after {};
    ASSERT_EQ(::tcgetattr(master, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
}

TEST_F(CliPlay, WithoutTwentyFourBitColourItSaysSoAndEnds) {
    Frame_Set_Pixel(ucWorkspace, 0, 0, 1);
    Save_Project(Path("a.qob"));
    for (const char* colorterm : {static_cast<const char*>(nullptr), "", "256color", "yes"}) {
        out.clear();
        Start({Path("a.qob")}, colorterm);
        EXPECT_EQ(Wait(15000), 1) << (colorterm ? colorterm : "(unset)");
        EXPECT_NE(out.find("qobrista-cli: play: the terminal: has no 24-bit colour (COLORTERM is neither truecolor "
                           "nor 24bit)"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("\x1b["), std::string::npos) << "nothing drawn";
        ::close(master);
        master = -1;
    }
    // 24bit is as good as truecolor.
    out.clear();
    Start({Path("a.qob"), "--scale", "2"}, "24bit");
    ASSERT_TRUE(Read_Until([&] { return out.find("frame 0 of 1") != std::string::npos; }, 15000)) << out;
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    EXPECT_EQ(Wait(10000), 128 + SIGTERM);
}

} // namespace
