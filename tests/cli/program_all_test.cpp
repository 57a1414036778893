// qobrista-cli program --all: every module of a chain, each on a simulator of its own (a port per
// module), or on one cable with the question before each module after the first; and the port
// counts it refuses.
#include "cli/program_fixture.h"

#include <poll.h>
#include <csignal>
#include <pty.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <memory>

namespace {

QByteArray Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A simulator of its own for each module, its memory written at its end.
struct Sim {
    QProcess process;
    QString port;
    std::string memory;
};

struct CliProgramAll : CliTest {
    std::array<Sim, 3> sims;

    void TearDown() override {
        for (Sim& s : sims)
            if (s.process.state() != QProcess::NotRunning) {
                s.process.kill();
                s.process.waitForFinished(10000);
            }
    }
    void Start(Sim& s, const std::string& memory) {
        s.memory = memory;
        s.process.start(QString::fromStdString(BinDir()) + "/qobrista-module-sim",
                        {"--memory-out", QString::fromStdString(memory)});
        ASSERT_TRUE(s.process.waitForStarted(10000));
        while (!s.process.canReadLine()) ASSERT_TRUE(s.process.waitForReadyRead(10000)) << "no path printed";
        s.port = QString::fromUtf8(s.process.readLine().trimmed());
    }
    // Ends a simulator (its standard input closes) and returns the memory it kept.
    QByteArray Memory(Sim& s) {
        s.process.closeWriteChannel();
        EXPECT_TRUE(s.process.waitForFinished(10000));
        return Read(s.memory);
    }
    // Three modules, each with pixels of its own, an end marker in frame 60.
    void Make_Chain() {
        Set_Modules(3);
        for (int f = 0; f < 60; ++f)
            for (int m = 0; m < 3; ++m)
                Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, 8 * m + (f + m) % 8, (f / 8 + m) % 8,
                                static_cast<unsigned char>(m + 1));
        ucTransition[60] = END_MARKER;
        Save_Project(Path("a.qob"));
    }
    QByteArray Image(int module) {
        const Cli_Run run = Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module", QString::number(module),
                                     "-o", QPath("m" + std::to_string(module) + ".bin")});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return Read(Path("m" + std::to_string(module) + ".bin"));
    }
    // What a module that was sent image holds: the image, then erased flash.
    static QByteArray Holding(const QByteArray& image) { return image + QByteArray(65536 - image.size(), '\xFF'); }
};

TEST_F(CliProgramAll, APortForEachModuleProgramsEveryModuleOnItsOwnWithoutAsking) {
    Make_Chain();
    for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(Start(sims[k], Path("sim" + std::to_string(k) + ".mem")));
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--all", "--fast", "--port", sims[0].port, "--port",
                                 sims[1].port, "--port", sims[2].port});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Connect the cable")) << "nothing is asked";
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(run.err.contains(QString("Module %1 of 3\n").arg(k).toUtf8())) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString("module %1: programmed (").arg(k).toUtf8())) << run.err.toStdString();
    }
    std::array<QByteArray, 3> images;
    for (int k = 0; k < 3; ++k) {
        images[k] = Image(k + 1);
        ASSERT_GT(images[k].size(), 0);
        EXPECT_TRUE(Memory(sims[k]) == Holding(images[k])) << "module " << k + 1;
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
}

TEST_F(CliProgramAll, OtherPortCountsAndOneCableWithoutATerminalAreRefused) {
    Make_Chain();
    for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(Start(sims[k], Path("sim" + std::to_string(k) + ".mem")));
    const std::vector<QStringList> refused = {
        {"--port", sims[0].port, "--port", sims[1].port},                    // two for three modules
        {"--port", sims[0].port, "--port", sims[1].port, "--port", sims[2].port, "--port", sims[0].port}, // four
        {"--port", sims[0].port},                                            // one cable, no terminal
        {},                                                                  // the cable search, no terminal
        {"--module", "1"},                                                   // one module and all
    };
    for (const QStringList& extra : refused) {
        const Cli_Run run = Run_Cli(QStringList{"program", QPath("a.qob"), "--all", "--fast"} + extra);
        EXPECT_EQ(run.code, 2) << extra.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("qobrista-cli: program: ")) << run.err.toStdString();
    }
    // Nothing was sent to any of them.
    for (Sim& s : sims) EXPECT_TRUE(Memory(s) == QByteArray(65536, '\xFF'));
}

// qobrista-cli run on a pseudo-terminal of its own, as a user runs it: what it writes is read as it
// comes, and keys are typed into it.
class Terminal_Run {
  public:
    explicit Terminal_Run(const std::vector<std::string>& args) {
        clock_.start();
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        child_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Terminal_Run() {
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    bool started() const { return child_ > 0; }
    const std::string& out() const { return out_; }
    // Reads until text has come (or the deadline); false at the deadline.
    bool until(const std::string& text) {
        while (out_.find(text) == std::string::npos) {
            if (clock_.elapsed() > 30000) return false;
            pollfd fd {master_, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) return out_.find(text) != std::string::npos;
            out_.append(chunk, std::size_t(n));
        }
        return true;
    }
    bool type(const std::string& keys) { return ::write(master_, keys.data(), keys.size()) == ssize_t(keys.size()); }
    // The exit status, once it has ended (within 10 s); -1 if it did not.
    int status() {
        int status = 0;
        for (int i = 0; i < 200 && !ended_; ++i) {
            ended_ = ::waitpid(child_, &status, WNOHANG) == child_;
            if (!ended_) ::usleep(50000);
        }
        return ended_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The terminal's line settings as the program left them.
    termios settings() const {
        termios t {};
        ::tcgetattr(master_, &t);
        return t;
    }

  private:
    int master_ = -1;
    pid_t child_ = -1;
    bool ended_ = false;
    std::string out_;
    QElapsedTimer clock_;
};

// One cable moved from module to module, on a terminal: Enter goes on, q ends the run there.
TEST_F(CliProgramAll, OnOneCableTheTerminalIsAskedAndStoppingLeavesTheOthersUntouched) {
    Make_Chain();
    ASSERT_NO_FATAL_FAILURE(Start(sims[0], Path("sim.mem")));
    Terminal_Run run({Cli_Path().toStdString(), "program", Path("a.qob"), "--all", "--fast", "--port",
                      sims[0].port.toStdString()});
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(run.until("Connect the cable to module 2, then press Enter")) << run.out();
    EXPECT_NE(run.out().find("module 1 programmed"), std::string::npos);
    ASSERT_TRUE(run.type("q\n"));
    EXPECT_TRUE(run.until("module 3: skipped (the run was stopped)")) << run.out();
    EXPECT_EQ(run.status(), 1) << "not every module was programmed\n" << run.out();
    EXPECT_NE(run.out().find("module 1: programmed ("), std::string::npos) << run.out();
    EXPECT_NE(run.out().find("module 2: skipped (the run was stopped)"), std::string::npos) << run.out();
    // The module on the cable holds module 1's image: nothing of module 2 or 3 was sent.
    EXPECT_TRUE(Memory(sims[0]) == Holding(Image(1)));
}

// The answer is a key press: s alone skips the module, with no Enter after it, and the terminal
// gets its line editing and echo back once the question is answered.
TEST_F(CliProgramAll, ASkipIsOneKeyAndTheTerminalIsPutBack) {
    Make_Chain();
    ASSERT_NO_FATAL_FAILURE(Start(sims[0], Path("sim.mem")));
    Terminal_Run run({Cli_Path().toStdString(), "program", Path("a.qob"), "--all", "--fast", "--port",
                      sims[0].port.toStdString()});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.until("then press Enter (s skips it, q stops; module 2 of 3)")) << run.out();
    ASSERT_TRUE(run.type("s"));
    ASSERT_TRUE(run.until("then press Enter (s skips it, q stops; module 3 of 3)")) << run.out();
    // The question is printed just before the terminal is switched: give it a moment (5 s at most).
    termios asking = run.settings();
    for (int i = 0; i < 100 && (asking.c_lflag & (ICANON | ECHO)) != 0; ++i) {
        ::usleep(50000);
        asking = run.settings();
    }
    EXPECT_EQ(asking.c_lflag & (ICANON | ECHO), 0u) << "each key counts as it is pressed, unechoed";
    ASSERT_TRUE(run.type("\r"));
    EXPECT_TRUE(run.until("module 3: programmed (")) << run.out();
    EXPECT_EQ(run.status(), 1) << "module 2 was skipped\n" << run.out();
    EXPECT_NE(run.out().find("module 2: skipped"), std::string::npos) << run.out();
    const termios after = run.settings();
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO)) << "the terminal is put back";
    // The cable's module holds the last one programmed on it: module 3.
    EXPECT_TRUE(Memory(sims[0]) == Holding(Image(3)));
}

} // namespace
