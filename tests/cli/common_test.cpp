// The conventions every sub-command shares: --help, usage errors with status 2, and silence on
// success.
#include "cli/cli_fixture.h"

namespace {

struct CliCommon : CliTest {};

TEST_F(CliCommon, HelpOfTheToolAndOfEachCommandGoesToStandardOutput) {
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

TEST_F(CliCommon, BadCommandLinesPrintUsageOnStandardErrorWithStatusTwo) {
    Save_Project(Path("a.qob"));
    const QString file = QPath("a.qob");
    const struct {
        QStringList args;
        const char* problem;
    } cases[] = {
        {{}, "usage:"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"info"}, "missing argument"},
        {{"info", file, file}, "too many arguments"},
        {{"render", file, "--bogus", "-o", "x.png"}, "unknown option '--bogus'"},
        {{"render", file, "-o"}, "missing value after '-o'"},
        {{"render", file, "-f", "x", "-o", "x.png"}, "--frame must be a whole number"},
        {{"render", file, "--level", "4", "-o", "x.png"}, "--level must be a whole number from 0 to 3"},
        {{"render", file}, "-o OUT.png is needed"},
        {{"convert", file, "--type", "2", "-o", "x.qob"}, "--type must be"},
        {{"text", "Hi", "--pen", "0", "-o", "x.qob"}, "--pen must be a whole number from 1 to 7"},
        {{"text", "Hi", "--modules", "9", "-o", "x.qob"}, "--modules must be"},
        {{"text", "Hi", "--scroll=yes", "-o", "x.qob"}, "unexpected value after '--scroll'"},
        {{"program", file}, "--module M is needed"},
        {{"program", file, "--module", "8"}, "--module must be"},
        {{"export", file, "--format", "bmp"}, "--format must be gif, c or bin"},
        {{"export", file, "--format", "c", "--count", "0"}, "--count must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Cli_Run run = Run_Cli(c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.problem)) << run.err.toStdString();
    }
}

TEST_F(CliCommon, SuccessfulCommandsSayNothing) {
    const QString qob = QPath("t.qob");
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
