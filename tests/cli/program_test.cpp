// qobrista-cli program against the module simulator on a pseudo-terminal, and without any cable.
#include "cli/program_fixture.h"

#include <QRegularExpression>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(CliProgram, ProgramsTheModuleUpToTheEndMarker) {
    // 25 stream bytes per frame on type 0: the marker's transition byte is byte 2525, in page 19.
    Make_File(Path("a.qob"), 100);
    Start_Sim({"--verbose"});
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // Standard error is a pipe here: one plain line per tenth of the 20 pages, then the summary.
    QByteArray lines;
    for (int tenth = 1; tenth <= 10; ++tenth) lines += QString("%1/20 pages (%2%)\n").arg(2 * tenth).arg(10 * tenth).toUtf8();
    EXPECT_TRUE(run.err.startsWith(lines)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains('\r')) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("module 1 programmed: 20 of 20 pages written, up to the end marker"))
        << run.err.toStdString();

    // The module saw one identification and pages 0..19, each accepted.
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(10000));
    const QString log = QString::fromUtf8(sim.readAllStandardError());
    EXPECT_EQ(log.count("identification"), 1) << log.toStdString();
    EXPECT_EQ(log.count(QRegularExpression("page \\d+ ok")), 20) << log.toStdString();
    EXPECT_TRUE(log.contains("page 19 ok")) << log.toStdString();
    EXPECT_FALSE(log.contains("rejected")) << log.toStdString();
}

TEST_F(CliProgram, ACutTransferFails) {
    Make_File(Path("a.qob"), -1); // 512 pages: long enough to pull the cable half-way
    Start_Sim({});
    QProcess cli;
    cli.setReadChannel(QProcess::StandardError);
    cli.start(Cli_Path(), {"program", QPath("a.qob"), "--module", "1", "--port", port});
    ASSERT_TRUE(cli.waitForStarted(10000));
    QByteArray err;
    while (!err.contains("52/512 pages (10%)")) {
        ASSERT_TRUE(cli.waitForReadyRead(20000)) << err.toStdString();
        err += cli.readAllStandardError();
    }
    sim.kill();
    ASSERT_TRUE(cli.waitForFinished(60000));
    err += cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    // The summary names what failed first: the write into the vanished terminal, or the page that
    // went unanswered when the write still got through.
    static const QRegularExpression summary(
        "qobrista-cli: program: module 1: ((Could not write to USB device: .+ \u2014 the transfer was cut off "
        "at page \\d+|"
        "Could not read from device: .+ \u2014 the transfer was cut off at page \\d+) \\(\\d+ of 512 pages written\\)|"
        "page \\d+ of 512 was not acknowledged \\(.+\\))\n$");
    EXPECT_TRUE(summary.match(QString::fromUtf8(err)).hasMatch()) << err.toStdString();
    EXPECT_FALSE(err.contains("programmed")) << err.toStdString();
}

TEST_F(CliProgram, AModuleOfTheOtherTypeFailsIdentification) {
    Set_Type(1);
    Make_File(Path("a.qob"), 10);
    Start_Sim({"--type", "0"});
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.endsWith(
        "qobrista-cli: program: module 1: The module answered as type 0 (QOBMOD), but type 1 is selected\n"))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("page ")) << run.err.toStdString();
}

TEST_F(CliProgram, ASilentModuleDidNotAnswer) {
    Make_File(Path("a.qob"), 10);
    Start_Sim({"--silent"});
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "qobrista-cli: program: module 1: The module did not answer\n");
}

TEST_F(CliProgram, WithoutACableNothingIsSent) {
    Make_File(Path("a.qob"), 10);
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "qobrista-cli: program: module 1: No cable found (no serial port whose description "
                       "contains TTL232R; name one "
                       "with --port PATH)\n");
}

// A user outside the port's group: one line, which names the open with the system's reason and
// the group to join, not the identification that could not follow.
TEST_F(CliProgram, APortTheUserMayNotOpenNamesTheReasonAndTheGroup) {
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    Make_File(Path("a.qob"), 10);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Path("a.qob").c_str(), 0644), 0);
    Start_Sim({});
    ASSERT_EQ(::chown(port.toLocal8Bit().constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(port.toLocal8Bit().constData(), 0660), 0);

    std::string error;
    const std::string programs = ProgramsForAnyUser({"qobrista-cli"}, &error); // the build may be out of its reach
    ASSERT_NE(programs, "") << error;
    QProcess cli;
    cli.start("runuser", {"-u", "nobody", "--", QString::fromStdString(programs + "/qobrista-cli"), "program",
                          QPath("a.qob"), "--module", "1", "--port", port});
    ASSERT_TRUE(cli.waitForStarted(10000));
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(err, "qobrista-cli: program: module 1: Could not open " + port +
                       ": Permission denied \u2014 add your user to the dialout group\n");
}

TEST_F(CliProgram, AModuleOutsideTheChainIsRefused) {
    Set_Modules(2);
    Make_File(Path("a.qob"), 10);
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "3", "--port", "/dev/null"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("not in this file's chain of 2")) << run.err.toStdString();
}

} // namespace
