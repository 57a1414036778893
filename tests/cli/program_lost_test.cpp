// qobrista-cli program and a port that is not there or goes away: it ends at once with what
// happened, whatever --retries says; only a module that missed an answer is asked again.
#include "cli/program_fixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

TEST_F(CliProgram, APortThatIsNotThereIsAnErrorAtOnce) {
    Make_File(Path("a.qob"), 10);
    for (const QString& port : {QString("/nonexistent"), QPath("no-such-tty")}) {
        QElapsedTimer timer;
        timer.start();
        const Cli_Run run =
            Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port, "--retries", "5"});
        // Far from the 4 s of a failed identification; no cable search behind it.
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "qobrista-cli: program: no such port: " + port.toUtf8() + "\n");
    }
}

TEST_F(CliProgram, ASimulatorKilledMidTransferEndsItAtOnceWhateverTheRetries) {
    Make_File(Path("a.qob"), -1); // the whole module: 512 pages
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "standard");
        sim.setReadChannel(QProcess::StandardOutput);
        Start_Sim({"--verbose"});
        sim.setReadChannel(QProcess::StandardError);
        QProcess cli;
        QStringList args = {"program", QPath("a.qob"), "--module",  "1",
                            "--port",  port,           "--retries", "1000000"};
        if (fast) args << "--fast";
        cli.start(Cli_Path(), args);
        ASSERT_TRUE(cli.waitForStarted(10000));
        QByteArray log;
        while (!log.contains("page 5 ok\n")) {
            ASSERT_TRUE(sim.waitForReadyRead(20000)) << log.toStdString() << cli.readAllStandardError().toStdString();
            log += sim.readAllStandardError();
        }
        sim.kill();
        ASSERT_TRUE(sim.waitForFinished(10000));
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_LT(timer.elapsed(), 10000);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
        EXPECT_FALSE(err.contains("Retry?")) << err.toStdString();
        EXPECT_FALSE(err.contains("Resource temporarily unavailable")) << err.toStdString();
        EXPECT_FALSE(err.contains("Inappropriate ioctl")) << err.toStdString();
        const QRegularExpression last(
            "\\nqobrista-cli: program: module 1: Could not (write to USB device|read from device): the port " +
            QRegularExpression::escape(port) +
            " went away \\(cable unplugged\\?\\) \u2014 the transfer was cut off at page (\\d+) "
            "\\(\\d+ of 512 pages written\\)\\n$");
        const QRegularExpressionMatch m = last.match("\n" + err);
        EXPECT_TRUE(m.hasMatch()) << err.toStdString();
        EXPECT_GE(m.captured(2).toInt(), 5); // page 5 was answered, maybe not yet heard
        // One failure line: no pop-up's line before it.
        EXPECT_EQ(err.count("qobrista-cli: "), 1) << err.toStdString();
    }
}

} // namespace
