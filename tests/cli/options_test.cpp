// The command lines of the three programs, run as built: every form of an option, every kind of
// bad command line with its exit status, and --help and --version without a display.
#include "cli/cli_fixture.h"
#include "support/module_sim.h"

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace {

// The programs are started from the build directory as separate processes, and their exit status,
// standard output and standard error are compared with tables of command lines. Run_Program takes
// an environment, so the same call also serves the tests that remove the display variables. The
// simulator prints a terminal path and keeps running, so its options are judged by what it answers
// on that terminal. For the render command the picture itself is compared, which shows that an
// option's value arrived and not just that it was parsed.
QString Program_Path(const char* name) {
    return QString::fromStdString(BinDir()) + "/" + name;
}

// Runs a program to its end with the environment given (bounded, so a hang fails the test).
Cli_Run Run_Program(const char* name, const QStringList& args,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    Cli_Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(Program_Path(name), args);
    EXPECT_TRUE(process.waitForStarted(10000)) << name;
    // After a timeout the failure is recorded and the process is killed, then waited for, so that
    // no running child is left when the QProcess is destroyed. The function still returns what was
    // printed up to then.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << name << " did not finish: " << args.join(' ').toStdString();
        process.kill();
        process.waitForFinished(10000);
    }
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The first line the module simulator answers an identification with, on the terminal it prints.
std::string Sim_Identification(const QStringList& args) {
    Module_Sim sim;
    const QByteArray path = sim.Start(args).toLocal8Bit();
    // This text differs from the empty answer that the --silent case expects, so a simulator that
    // failed to start can't pass for a silent one.
    if (path.isEmpty()) return "(not started)";
    std::string answer;
    {
        // O_NOCTTY keeps the simulator's terminal from becoming the controlling terminal of the
        // test process.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0) {
            // Raw mode turns off echo, line buffering and newline translation on the terminal.
            // Without it the three request bytes and the answer could be altered or held back on
            // their way.
            termios tio{};
            ::tcgetattr(fd, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
            const unsigned char identify[] = {0xA7, 'I', 'D'};
            EXPECT_EQ(::write(fd, identify, sizeof identify), 3);
            // The deadline uses the steady clock, so a change of the system time can't shorten or
            // extend it. A simulator that says nothing costs the full five seconds and leaves the
            // answer empty.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
                // Waiting in steps of 100 ms lets the loop look at the deadline again, where a
                // plain read could block for good. An answer may come in several pieces, so they
                // are joined until a newline is seen.
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                char buf[64];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) answer.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
        }
    }
    sim.Kill();
    // The line is cut at the first carriage return or newline, so "QOBMOD\r\n" becomes "QOBMOD".
    // With neither present, find_first_of gives npos and substr returns the whole answer, empty or
    // not.
    return answer.substr(0, answer.find_first_of("\r\n"));
}

struct ProgramOptions : CliTest {
    // Two frames: frame 1 holds one lit pixel, frame 0 none.
    QString Two_Frames() {
        // The offset of one FRAME_BYTES selects frame 1. The pixel at column 2, row 3 is the one
        // whose place in the picture is checked later.
        Frame_Set_Pixel(ucWorkspace + FRAME_BYTES, 2, 3, 7);
        Save_Project(Path("two.qob"));
        return QPath("two.qob");
    }
};

// -f12, -f 12, --frame=12, --frame 12; -oX, -o X, --output=X, --output X: each reaches the command.
TEST_F(ProgramOptions, EveryFormOfAnOptionIsTakenByTheCli) {
    const QString file = Two_Frames();
    const QString frame0 = QPath("frame0.png");
    // Rendered without --frame, this picture of the unlit frame is what the others are compared
    // with. If --frame were ignored, the output would equal it.
    ASSERT_EQ(Run_Cli({"render", file, "-o", frame0}).code, 0);
    const QImage empty(frame0);
    ASSERT_FALSE(empty.isNull());

    const QString out = QPath("out.png");
    const struct {
        QStringList frame;
        QStringList output;
    } cases[] = {
        {{"-f1"}, {"-o" + out}},
        {{"-f", "1"}, {"-o", out}},
        {{"--frame=1"}, {"--output=" + out}},
        {{"--frame", "1"}, {"--output", out}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.frame + c.output).join(' ').toStdString());
        // The four cases write to the same name. Without the removal, a picture left by the
        // previous case would hide an output option that had no effect.
        QFile::remove(out);
        // Options before and after the file alike.
        const Cli_Run run = Run_Cli(QStringList{"render"} + c.frame + QStringList{file} + c.output);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull()) << "no picture at the -o name";
        EXPECT_NE(image, empty) << "frame 1 was not the frame drawn";
        // Each pixel of the frame is drawn as a 16 by 16 cell, and the added 8 aims at its middle:
        // column 2, row 3 is read at x = 40, y = 56. This ties the difference to the lit pixel and
        // not to some other part of the picture.
        EXPECT_NE(image.pixel(16 * 2 + 8, 16 * 3 + 8), empty.pixel(16 * 2 + 8, 16 * 3 + 8));
    }

    // Flags and a value that starts with a dash after "--".
    const Cli_Run text = Run_Cli({"text", "--scroll", "-o", QPath("t.qob"), "--", "-x-"});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QPath("t.qob")));
}

TEST_F(ProgramOptions, TheModuleSimulatorTakesEveryForm) {
    // Without --type the simulator identifies itself as type 0 does. The two types answer with
    // different names, so the answer shows which value was taken from the command line.
    EXPECT_EQ(Sim_Identification({}), "QOBMOD");
    EXPECT_EQ(Sim_Identification({"--type", "1"}), "QOBRGB");
    EXPECT_EQ(Sim_Identification({"--type=1"}), "QOBRGB");
    EXPECT_EQ(Sim_Identification({"--type=0", "--verbose"}), "QOBMOD");
    EXPECT_EQ(Sim_Identification({"--silent"}), "");
}

TEST_F(ProgramOptions, BadCommandLinesOfEveryProgramExitTwoAndNameTheOption) {
    // Each entry gives a program, its arguments and a part of the message it must print. The
    // messages name the long form even if the short one was typed: -f1 followed by -f2 is reported
    // as --frame. A value missing at the end of the line is the exception, reported as typed. The
    // number cases hold texts that a lenient parser would take, such as "+1", " 1", "0x1" and
    // "1e0".
    const QString file = Two_Frames();
    const struct {
        const char* program;
        QStringList args;
        const char* problem;
    } cases[] = {
        // qobrista-cli
        // qobrista-cli says each in one line, "qobrista-cli: COMMAND: WHAT: REASON"
        {"qobrista-cli", {"--bogus", "info", file}, "qobrista-cli: --bogus: unknown option"},
        {"qobrista-cli", {"render", file, "-x", "-o", "x.png"}, "render: -x: unknown option"},
        {"qobrista-cli", {"render", file, "-o"}, "render: -o: missing value"},
        {"qobrista-cli", {"render", file, "--output"}, "render: --output: missing value"},
        {"qobrista-cli", {"render", file, "--frame="}, "render: --frame: needs a value"},
        {"qobrista-cli", {"render", file, "-o", ""}, "render: --output: needs a value"},
        {"qobrista-cli",
         {"render", file, "-f1", "-f2", "-o", "x.png"},
         "render: --frame: given more than once"},
        {"qobrista-cli",
         {"render", file, "-f1", "--frame=1", "-o", "x.png"},
         "--frame: given more than once"},
        {"qobrista-cli",
         {"render", file, "-o", "a.png", "--output", "b.png"},
         "--output: given more than once"},
        {"qobrista-cli",
         {"text", "Hi", "--scroll", "--scroll", "-o", "x.qob"},
         "--scroll: given more than once"},
        {"qobrista-cli", {"program", file, "--module", "1", "--module=1"}, "--module: given more than once"},
        {"qobrista-cli", {"render", file, "-f", "+1", "-o", "x.png"}, "--frame: must be a whole number"},
        {"qobrista-cli", {"render", file, "-f", " 1", "-o", "x.png"}, "--frame: must be a whole number"},
        {"qobrista-cli", {"render", file, "-f", "0x1", "-o", "x.png"}, "--frame: must be a whole number"},
        {"qobrista-cli", {"render", file, "-f", "1e0", "-o", "x.png"}, "--frame: must be a whole number"},
        {"qobrista-cli", {"render", file, "--level", "1 ", "-o", "x.png"}, "--level: must be a whole number"},
        {"qobrista-cli", {"text", "Hi", "--pen=+2", "-o", "x.qob"}, "--pen: must be a whole number"},
        {"qobrista-cli",
         {"export", file, "--format", "c", "--first", "0x0"},
         "--first: must be a whole number"},
        {"qobrista-cli",
         {"export", file, "--format", "c", "--count", "1e1"},
         "--count: must be a whole number"},
        {"qobrista-cli", {"convert", file, "--type", "-0", "-o", "x.qob"}, "--type: must be a whole number"},
        {"qobrista-cli", {"text", "Hi", "--scroll=yes", "-o", "x.qob"}, "text: --scroll: unexpected value"},
        {"qobrista-cli", {"info", file, "--help", "-h"}, "info: --help: given more than once"},
        // qobrista
        {"qobrista", {"--bogus"}, "unknown option '--bogus'"},
        {"qobrista", {"-x"}, "unknown option '-x'"},
        {"qobrista", {"--port"}, "missing value after '--port'"},
        {"qobrista", {"--port="}, "option '--port' needs a value"},
        {"qobrista", {"--version", "--version"}, "'--version' is given more than once"},
        // qobrista-module-sim
        {"qobrista-module-sim", {"--bogus"}, "unknown option '--bogus'"},
        {"qobrista-module-sim", {"--type"}, "missing value after '--type'"},
        {"qobrista-module-sim", {"--type", "2"}, "--type must be a whole number from 0 to 1"},
        {"qobrista-module-sim", {"--type", "+1"}, "--type must be a whole number"},
        {"qobrista-module-sim", {"--late", "0x10"}, "--late must be a whole number"},
        {"qobrista-module-sim", {"--late", "1e3"}, "--late must be a whole number"},
        {"qobrista-module-sim", {"--late= 5"}, "--late must be a whole number"},
        {"qobrista-module-sim", {"--type=1", "--type=1"}, "'--type' is given more than once"},
        {"qobrista-module-sim", {"--verbose", "--verbose"}, "'--verbose' is given more than once"},
        {"qobrista-module-sim", {"--silent", "--garbage"}, "exclude each other"},
        {"qobrista-module-sim", {"extra"}, "too many arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.join(' ').toStdString());
        const Cli_Run run = Run_Program(c.program, c.args);
        // Status 2 stands for a bad command line, unlike the 1 that the info command gives for a
        // file it can't use.
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // "program: problem" or "program command: problem"
        EXPECT_TRUE(run.err.startsWith(c.program)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.problem)) << run.err.toStdString();
    }
}

// The editor may name several ports: --port is the one option that may come more than once.
TEST_F(ProgramOptions, OnlyPortMayBeRepeated) {
    for (const char* program : {"qobrista", "qobrista-cli"}) {
        SCOPED_TRACE(program);
        // qobrista-cli takes --port as an option of its program command, so that command and a
        // file name go first. The editor takes the option directly.
        const QStringList before = std::string(program) == "qobrista" ? QStringList{}
                                                                       : QStringList{"program", "a.qob"};
        // Neither a.qob nor the two ports are created here. --help makes the run end with status 0
        // once the repeated option has been accepted, without a transfer.
        const Cli_Run run = Run_Program(program, before + QStringList{"--port", "/a", "--port=/b", "--help"});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("usage: " + QByteArray(program)));
    }
}

// No display, no platform named: the help and the version still come, before any window could.
TEST_F(ProgramOptions, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(name);
    // The expected version is read from the build script, so the test follows a new version number
    // without being edited.
    QFile cmake(QString::fromStdString(SourcePath("CMakeLists.txt")));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    const auto project =
        QRegularExpression(R"(project\(QOBrista\s+VERSION\s+([0-9.]+))").match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(project.hasMatch());
    const QString version = project.captured(1);

    const struct {
        const char* program;
        QStringList before;
    } cases[] = {{"qobrista", {}},
                 {"qobrista-cli", {}},
                 {"qobrista-cli", {"info"}},
                 {"qobrista-cli", {"export"}},
                 {"qobrista-module-sim", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.before.join(' ').toStdString());
        const Cli_Run v = Run_Program(c.program, c.before + QStringList{"--version"}, env);
        EXPECT_EQ(v.code, 0) << v.err.toStdString();
        EXPECT_TRUE(v.err.isEmpty()) << v.err.toStdString();
        // The name and the version are escaped because a dot would otherwise match any character.
        // The commit part may be absent; if present it has 7 to 40 lower-case hex digits, as in "
        // (commit 0a1b2c3)". The anchors allow nothing else on the line.
        const QRegularExpression line("^" + QRegularExpression::escape(c.program) + " " +
                                      QRegularExpression::escape(version) + R"(( \(commit [0-9a-f]{7,40}\))?\n$)");
        EXPECT_TRUE(line.match(QString::fromUtf8(v.out)).hasMatch()) << v.out.toStdString();

        // With a command in front, the usage line still has to begin with the program's name, so
        // one check fits the five cases.
        const Cli_Run h = Run_Program(c.program, c.before + QStringList{"--help"}, env);
        EXPECT_EQ(h.code, 0) << h.err.toStdString();
        EXPECT_TRUE(h.err.isEmpty()) << h.err.toStdString();
        EXPECT_TRUE(h.out.startsWith("usage: " + QByteArray(c.program))) << h.out.toStdString();
        EXPECT_TRUE(h.out.contains("--version")) << h.out.toStdString();
    }
}

// No display and no platform named: the editor says so and ends as a start-up whose run-time cannot
// be initialised does (-1), instead of Qt's abort; with a file to open, and after a Qt option, too.
// qobrista-cli needs no display at all.
TEST_F(ProgramOptions, WithoutADisplayTheEditorSaysSoAndEnds) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    for (const QStringList& args : {QStringList{}, QStringList{QPath("a.qob")}, QStringList{"--", "-style", "fusion"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Cli_Run run = Run_Program("qobrista", args, env);
        // A process status keeps the low eight bits on POSIX systems, so the editor's -1 is seen
        // here as 255.
        EXPECT_EQ(run.code, 255);
        // The whole error stream is compared, so an additional message from Qt would fail the test
        // too.
        EXPECT_EQ(run.err.toStdString(), "qobrista: cannot open a display (set DISPLAY, or use qobrista-cli without one)\n");
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // The same environment is used again, so this shows that creating and saving a project from
    // the command line works where the editor could not start.
    const Cli_Run cli = Run_Program("qobrista-cli", {"text", "HI", "-o", QPath("hi.qob")}, env);
    EXPECT_EQ(cli.code, 0) << cli.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QPath("hi.qob")));
}

} // namespace
