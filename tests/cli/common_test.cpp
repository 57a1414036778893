// The conventions every sub-command shares: --help, usage errors with status 2, and silence on
// success.
#include "cli/cli_fixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Starts the built tool once per table row and compares its exit status, standard output and
// standard error with literal text. Three outcomes are told apart: status 0 with nothing on
// standard error, status 2 for a command line that is refused, and status 1 for a command that
// could not do its work. The projects come from the test process's own store through Save_Project,
// so they are on disk before the loop that names them runs. Changing the wording of a message in
// the tool means changing its row here too.
struct CliCommon : CliTest {};

TEST_F(CliCommon, HelpOfTheToolAndOfEachCommandGoesToStandardOutput) {
    // The expected text is only the beginning of the output, so the option list after it can
    // change without touching the table. The convert row uses -h where the others use --help,
    // which covers the short spelling.
    const struct {
        QStringList args;
        const char* expected;
    } cases[] = {
        {{"--help"}, "usage: qobrista-cli COMMAND"},
        {{"info", "--help"}, "usage: qobrista-cli info FILE"},
        {{"render", "--help"}, "usage: qobrista-cli render FILE"},
        {{"convert", "-h"}, "usage: qobrista-cli convert FILE"},
        {{"text", "--help"}, "usage: qobrista-cli text TEXT"},
        {{"program", "--help"}, "usage: qobrista-cli program FILE"},
        {{"export", "--help"}, "usage: qobrista-cli export FILE"},
        {{"import", "--help"}, "usage: qobrista-cli import PICTURE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Cli_Run run = Run_Cli(c.args);
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.out.startsWith(c.expected)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST_F(CliCommon, BadCommandLinesAreOneLineOnStandardErrorWithStatusTwo) {
    // The project is a sound one, so a row that names it can be refused only for its arguments.
    // The import row even passes it where a picture belongs and still expects the complaint about
    // --gain with status 2, which means that options are judged before the input is looked at.
    Save_Project(Path("a.qob"));
    const QString file = QPath("a.qob");
    // The whole of standard error: "qobrista-cli: COMMAND: WHAT: REASON".
    const struct {
        QStringList args;
        // Held without the final newline, which the comparison adds. A short option is reported by
        // its long name: -f x is answered with --frame and a doubled -q with --quiet.
        const char* line;
    } cases[] = {
        {{"frobnicate"},
         "qobrista-cli: frobnicate: unknown command (the commands are info, render, convert, text, "
         "program, export, import, ports, effect, transform, play; qobrista-cli --help tells more)"},
        {{"info"},
         "qobrista-cli: info: arguments: missing argument (usage: qobrista-cli info FILE|- [-o OUT|-])"},
        {{"info", file, file},
         "qobrista-cli: info: arguments: too many arguments (usage: qobrista-cli info FILE|- [-o OUT|-])"},
        {{"render", file, "--bogus", "-o", "x.png"}, "qobrista-cli: render: --bogus: unknown option"},
        {{"render", file, "-o"}, "qobrista-cli: render: -o: missing value"},
        {{"render", file, "-f", "x", "-o", "x.png"},
         "qobrista-cli: render: --frame: must be a whole number from 0 to 5040, not 'x'"},
        {{"render", file, "--level", "4", "-o", "x.png"},
         "qobrista-cli: render: --level: must be a whole number from 0 to 3, not '4'"},
        {{"convert", file, "--type", "2", "-o", "x.qob"},
         "qobrista-cli: convert: --type: must be a whole number from 0 to 1, not '2'"},
        {{"text", "Hi", "--pen", "0", "-o", "x.qob"},
         "qobrista-cli: text: --pen: must be a whole number from 1 to 7, not '0'"},
        {{"text", "Hi", "--modules", "9", "-o", "x.qob"},
         "qobrista-cli: text: --modules: must be a whole number from 1 to 8, not '9'"},
        {{"text", "Hi", "--scroll=yes", "-o", "x.qob"}, "qobrista-cli: text: --scroll: unexpected value"},
        {{"text", "Hi", "-q", "-q", "-o", "x.qob"}, "qobrista-cli: text: --quiet: given more than once"},
        {{"program", file},
         "qobrista-cli: program: --module: is needed: the module to program, 1 to 8 as on the Program "
         "buttons"},
        {{"program", file, "--module", "0"},
         "qobrista-cli: program: --module: modules are counted from 1, as on the Program buttons"},
        {{"program", file, "--module", "9"},
         "qobrista-cli: program: --module: must be a whole number from 1 to 8, not '9'"},
        {{"export", file, "--format", "bin", "--module", "0"},
         "qobrista-cli: export: --module: modules are counted from 1, as on the Program buttons"},
        {{"export", file, "--format", "bmp"},
         "qobrista-cli: export: --format: must be gif, c or bin, not 'bmp'"},
        {{"export", file, "--format", "c", "--count", "0"},
         "qobrista-cli: export: --count: must be a whole number from 1 to 5041, not '0'"},
        {{"import", file, "--gain", "0", "-o", "x.qob"},
         "qobrista-cli: import: --gain: must be a number above 0 and up to 255, not '0'"},
        {{"ports", "extra"},
         "qobrista-cli: ports: arguments: too many arguments (usage: qobrista-cli ports [--port PATH]... [-o "
         "OUT|-])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Cli_Run run = Run_Cli(c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Equality with the row plus one newline also proves that nothing else, such as a usage
        // text, follows the line.
        EXPECT_EQ(run.err.toStdString(), std::string(c.line) + "\n");
    }
    // No arguments at all is the exception to the one-line form, since the usage text runs over
    // several lines. It therefore stands outside the table, but still counts as a usage error with
    // status 2.
    const Cli_Run bare = Run_Cli({});
    EXPECT_EQ(bare.code, 2);
    EXPECT_TRUE(bare.err.startsWith("usage:")) << "the tool alone shows its usage";
}

// Every command's failure, whatever failed, is one line of the same form, naming the command, what
// failed and why; the system's reason where a system call failed.
TEST_F(CliCommon, EveryCommandFailsInOneVoice) {
    // Two modules make the "chain of 2" that the program row below runs into when it asks for
    // module 3. That number is within the option's own range of 1 to 8, so the refusal needs the
    // file and has status 1 instead of 2.
    Set_Modules(2);
    Frame_Set_Pixel(ucWorkspace, 0, 0, 1);
    ucTransition[1] = END_MARKER;
    Save_Project(Path("a.qob"));
    QFile text(QPath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an animation\n");
    text.close();
    // A two-module file of type 0 cut short: its length tells how much is missing.
    QFile whole(QPath("a.qob"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(QPath("x.qob"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // 70,000 bytes reach well past the header but fall short of the 128,440 that two modules of
    // type 0 need. The file is thus recognised as a project and fails on its length, not on its
    // header.
    cut.write(whole.read(70000));
    cut.close();
    const QString missing = QPath("missing.qob");
    // The lines are std::string here because they hold paths from this test's own temporary
    // folder. The tool must repeat each path exactly as it was given.
    const struct {
        QStringList args;
        std::string line;
    } cases[] = {
        {{"info", QPath("x.qob")},
         "qobrista-cli: info: " + Path("x.qob") +
             ": ERROR READING FILE!: Wrong file len! (expected 128,440 bytes, found 70,000)"},
        {{"info", QString::fromStdString(dir)},
         "qobrista-cli: info: " + dir + ": cannot read the file: Is a directory"},
        {{"render", missing, "-o", QPath("r.png")},
         "qobrista-cli: render: " + Path("missing.qob") +
             ": cannot read the file: No such file or directory"},
        {{"convert", QPath("notes.txt"), "-o", QPath("c.qob")},
         "qobrista-cli: convert: " + Path("notes.txt") +
             ": not a QOBrista project (no QOBrista10/QOBrista20 header)"},
        {{"text", "Hi", "-o", QPath("no/such/folder/t.qob")},
         "qobrista-cli: text: " + Path("no/such/folder/t.qob") +
             ": ERROR WRITING FILE!: Can't write file!: No such file or directory"},
        {{"program", QPath("a.qob"), "--module", "3"},
         "qobrista-cli: program: " + Path("a.qob") + ": module 3 is not in this file's chain of 2"},
        {{"export", QPath("a.qob"), "--format", "gif", "-o", QPath("no/g.gif")},
         "qobrista-cli: export: " + Path("no/g.gif") + ": cannot write the file: No such file or directory"},
        {{"import", QPath("notes.txt"), "-o", QPath("i.qob")},
         "qobrista-cli: import: " + Path("notes.txt") + ": not a picture (PNG or GIF)"},
        {{"ports", "-o", QPath("no/ports.txt")},
         "qobrista-cli: ports: " + Path("no/ports.txt") +
             ": cannot write the file: No such file or directory"},
        {{"effect", QPath("notes.txt"), "--kind", "blink", "-o", QPath("e.qob")},
         "qobrista-cli: effect: " + Path("notes.txt") +
             ": not a QOBrista project (no QOBrista10/QOBrista20 header)"},
    };
    // The first field is a command in lower case, then come what failed and why. No field can hold
    // a newline, but the last two may hold colons, so "ERROR READING FILE!: Wrong file len!" still
    // fits as one reason.
    const QRegularExpression voice(R"(^qobrista-cli: [a-z]+: [^\n]+: [^\n]+\n$)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Cli_Run run = Run_Cli(c.args);
        // Status 1 separates a failure of the work from status 2 for a bad command line.
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err.toStdString(), c.line + "\n");
        EXPECT_TRUE(voice.match(QString::fromUtf8(run.err)).hasMatch()) << run.err.toStdString();
    }
}

// The commands form a chain: the project that text prints is stored and then read by info, render
// and convert. Each of them leaves out -o or names a file with it, so both destinations are
// covered.
TEST_F(CliCommon, EveryCommandWritesToDashOOrElseStandardOutput) {
    const Cli_Run text = Run_Cli({"text", "Hi"});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.startsWith("QOBrista10")) << "a project on standard output";
    QFile file(QPath("t.dat")); // any name: the content tells what it is
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.out);
    file.close();
    const Cli_Run info = Run_Cli({"info", QPath("t.dat"), "-o", QPath("info.txt")});
    ASSERT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.isEmpty());
    QFile written(QPath("info.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The QOBrista10 header seen above is what info reports as version 1 with hardware type 0.
    // "Hi" without --modules gives a chain of one.
    EXPECT_TRUE(written.readAll().startsWith("version: 1 (hardware type 0)\nmodules: 1\n"));
    const Cli_Run render = Run_Cli({"render", QPath("t.dat")});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    // The escape ends after 89 because P is no hexadecimal digit, so the text is the four bytes
    // that open a PNG file.
    EXPECT_TRUE(render.out.startsWith("\x89PNG"));
    const Cli_Run convert = Run_Cli({"convert", QPath("t.dat")});
    ASSERT_EQ(convert.code, 0) << convert.err.toStdString();
    EXPECT_TRUE(convert.out.startsWith("QOBrista20"));
    // /dev/null exists on the platform but has no module behind it. The listing must still
    // succeed, and with -o and -q together the result goes to the file while standard output stays
    // empty.
    const Cli_Run ports = Run_Cli({"ports", "--port", "/dev/null", "-o", QPath("ports.txt"), "-q"});
    ASSERT_EQ(ports.code, 0) << ports.err.toStdString();
    EXPECT_TRUE(ports.out.isEmpty());
    EXPECT_TRUE(QFileInfo(QPath("ports.txt")).size() > 0);
}

TEST_F(CliCommon, SuccessfulCommandsSayNothing) {
    const QString qob = QPath("t.qob");
    // The order matters: the first command writes t.qob and the three after it read that file. If
    // text fails, the later rows fail with it.
    for (const QStringList& args :
         {QStringList{"text", "Hi", "-o", qob}, QStringList{"convert", qob, "-o", QPath("u.qob")},
          QStringList{"render", qob, "-o", QPath("t.png")},
          QStringList{"export", qob, "--format", "gif", "-o", QPath("t.gif")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Cli_Run run = Run_Cli(args);
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

} // namespace
