// Ctrl+C during qobrista-cli program: the transfer stops after the page being sent, the port is
// closed, the last line says how far it came, and the module simulator holds exactly those pages.
#include "cli/program_fixture.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CliCancel : CliProgram {
    // Runs program against the simulator (started with --verbose and --memory-out) and sends it
    // SIGINT once the simulator has acknowledged page `after`; the finished process.
    void Interrupt_After(QProcess& cli, const QStringList& extra, int after) {
        QStringList args = {"program", QPath("a.qob"), "--module", "1", "--port", port};
        args += extra;
        cli.start(Cli_Path(), args);
        ASSERT_TRUE(cli.waitForStarted(10000));
        const QByteArray wanted = "page " + QByteArray::number(after) + " ok\n";
        QByteArray log;
        while (!log.contains(wanted)) {
            ASSERT_TRUE(sim.waitForReadyRead(20000)) << log.toStdString();
            log += sim.readAllStandardError();
        }
        ASSERT_EQ(::kill(pid_t(cli.processId()), SIGINT), 0);
        ASSERT_TRUE(cli.waitForFinished(20000));
    }
};

TEST_F(CliCancel, CtrlCStopsAfterThePageClosesThePortAndSaysHowFarItCame) {
    Make_File(Path("a.qob"), -1); // all 512 pages: 54 s of standard pacing, cut short
    Start_Sim({"--verbose", "--memory-out", QPath("memory.bin")});
    sim.setReadChannel(QProcess::StandardError);
    QProcess cli;
    ASSERT_NO_FATAL_FAILURE(Interrupt_After(cli, {}, 3));

    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << "the program ended on its own, not by the signal";
    EXPECT_EQ(cli.exitCode(), 130);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpressionMatch m =
        QRegularExpression("^qobrista-cli: program: module 1: Cancelled after page (\\d+) of 512$")
            .match(lines.back());
    ASSERT_TRUE(m.hasMatch()) << err.toStdString();
    const int done = m.captured(1).toInt();
    EXPECT_GE(done, 4);
    EXPECT_LT(done, 512);
    EXPECT_FALSE(err.contains("programmed")) << err.toStdString();

    // the simulator holds exactly the pages reported (ending it writes its memory)
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(20000));
    const QString log = QString::fromUtf8(sim.readAllStandardError());
    EXPECT_FALSE(log.contains("page " + QString::number(done) + " ok")) << "a page after the reported ones was sent";
    const QByteArray held = Read(QPath("memory.bin"));
    ASSERT_EQ(held.size(), 65536);
    const Cli_Run image =
        Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module", "1", "-o", QPath("image.bin")});
    ASSERT_EQ(image.code, 0) << image.err.toStdString();
    const QByteArray whole = Read(QPath("image.bin"));
    ASSERT_EQ(whole.size(), 65536);
    EXPECT_EQ(held.left(done * 128), whole.left(done * 128));
    EXPECT_EQ(held.mid(done * 128), QByteArray(65536 - done * 128, '\xFF'));
}

TEST_F(CliCancel, QuietStillSaysItWasCancelledAndTheNextRunGoesThrough) {
    Make_File(Path("a.qob"), -1);
    Start_Sim({"--verbose"});
    sim.setReadChannel(QProcess::StandardError);
    QProcess cli;
    ASSERT_NO_FATAL_FAILURE(Interrupt_After(cli, {"-q"}, 1));
    EXPECT_EQ(cli.exitCode(), 130);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(QRegularExpression("^qobrista-cli: program: module 1: Cancelled after page \\d+ of 512\\n$")
                    .match(err)
                    .hasMatch())
        << err.toStdString();

    // the port was given back: another run opens it and programs the whole module
    const Cli_Run again =
        Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port, "--fast", "-q"});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

} // namespace
