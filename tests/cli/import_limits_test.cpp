// qobrista-cli import against inputs made to exhaust it: endless and huge streams, sparse files,
// GIFs of many or huge frames, a tight ulimit -v, and Ctrl+C in the middle of a long import.
#include "cli/cli_fixture.h"
#include "exchange/gif_maker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

struct CliImportLimits : CliTest {
    void Write(const std::string& name, const QByteArray& bytes) {
        QFile file(QPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Runs qobrista-cli through bash with a command before it (a ulimit, a pipe); bounded in time.
    Cli_Run Run_Shell(const QString& script, int timeoutMs = 60000) {
        Cli_Run run;
        QProcess process;
        process.start("bash", {"-c", script, "bash", Cli_Path()});
        EXPECT_TRUE(process.waitForStarted(10000));
        if (!process.waitForFinished(timeoutMs)) {
            ADD_FAILURE() << "did not finish within " << timeoutMs << " ms: " << script.toStdString();
            process.kill();
            process.waitForFinished(10000);
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << script.toStdString();
        run.code = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
    bool Written(const std::string& name) const { return QFileInfo::exists(QPath(name)); }
};

// Every refusal comes at once, with the figures, and leaves no file behind.
TEST_F(CliImportLimits, EndlessAndHugeInputsAreRefusedBeforeTheyAreRead) {
    // A sparse file of 900 MB that starts like a PNG.
    {
        QFile sparse(QPath("huge.png"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        sparse.write("\x89PNG\r\n\x1a\n", 8);
        ASSERT_TRUE(sparse.resize(900LL << 20));
    }
    struct Case {
        const char* name;
        QString script;
        QString message;
    };
    const QString out = QPath("out.qob");
    const Case cases[] = {
        {"DevZeroByName", "exec \"$1\" import /dev/zero -o " + out, "import: /dev/zero: not a picture"},
        {"DevZeroPiped", "exec \"$1\" import - -o " + out + " </dev/zero",
         "import: standard input: not a picture"},
        {"SparseFile", "exec \"$1\" import " + QPath("huge.png") + " -o " + out,
         "import: " + QPath("huge.png") +
             ": the file is 943718400 bytes, more than the 256 MB an import reads"},
        {"EndlessPngPipe",
         "{ printf '\\211PNG\\r\\n\\032\\n'; exec cat /dev/zero; } | \"$1\" import - -o " + out,
         "import: standard input: more than the 256 MB an import reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const Cli_Run run = Run_Shell(c.script);
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message.toUtf8())) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("bad_alloc")) << run.err.toStdString();
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_FALSE(Written("out.qob"));
    }
}

TEST_F(CliImportLimits, AGifIsRefusedFromAScanOfItsBlocksWithTheFigures) {
    // 600 frames of 4096 x 4096: ten billion pixels, refused before the first is decoded.
    Write("huge.gif", Make_Repeated_Gif(4096, 4096, 600));
    QElapsedTimer timer;
    timer.start();
    const Cli_Run huge = Run_Cli({"import", QPath("huge.gif"), "-o", QPath("out.qob")});
    EXPECT_LT(timer.elapsed(), 10000) << "the frames were decoded";
    EXPECT_EQ(huge.code, 1);
    EXPECT_TRUE(
        huge.err.contains("the GIF's 600 frames (4096 x 4096 pixels a screen) decode to 10066329600 pixels, "
                          "more than the 2147483648 (2^31) an import decodes"))
        << huge.err.toStdString();
    EXPECT_FALSE(huge.err.contains("/600 frames"))
        << "no progress for a refused import: " << huge.err.toStdString();

    // One frame more than type 0 holds; type 1 takes them all.
    Write("many.gif", Make_Repeated_Gif(8, 8, 2622));
    const Cli_Run many = Run_Cli({"import", QPath("many.gif"), "-o", QPath("out.qob")});
    EXPECT_EQ(many.code, 1);
    EXPECT_TRUE(many.err.contains("import: " + QPath("many.gif").toUtf8() +
                                  ": the GIF has 2622 frames, more frames than the 2621 the animation holds"))
        << many.err.toStdString();
    EXPECT_FALSE(Written("out.qob"));
    const Cli_Run typeOne = Run_Cli({"import", QPath("many.gif"), "--type", "1", "-o", QPath("out.qob")});
    EXPECT_EQ(typeOne.code, 0) << typeOne.err.toStdString();

    // A frame larger than 4096 on a side, behind a screen that is not.
    Gif_Test_Frame wide;
    wide.width = 5000;
    wide.height = 8;
    wide.indexes.assign(5000 * 8, 0);
    Write("wide.gif", Make_Gif(8, 8, {{0, 0, 0}, {255, 0, 0}}, {wide}));
    const Cli_Run w = Run_Cli({"import", QPath("wide.gif"), "-o", QPath("w.qob")});
    EXPECT_EQ(w.code, 1);
    EXPECT_TRUE(w.err.contains("a GIF frame is 5000 x 8 pixels, outside 1..4096 on a side"))
        << w.err.toStdString();
}

// Under a limit on the address space the import either fits or says it does not: never an abort,
// a crash or a wait for a thread that cannot start.
TEST_F(CliImportLimits, UnderAMemoryLimitItEndsWithAMessageOrWorks) {
    // What matters is the size of a frame, not how many: a few keep the test short on a busy machine.
    Write("big.gif", Make_Repeated_Gif(4096, 4096, 3));
    for (int limitKb : {100000, 160000, 180000, 400000, 600000}) {
        SCOPED_TRACE(limitKb);
        QFile::remove(QPath("out.qob"));
        const Cli_Run run = Run_Shell(QString("ulimit -v %1; exec \"$1\" import %2 -q -o %3")
                                          .arg(limitKb)
                                          .arg(QPath("big.gif"), QPath("out.qob")),
                                      120000);
        // bash reports a signal as 128 + its number
        ASSERT_TRUE(run.code == 0 || run.code == 1) << run.code << ": " << run.err.toStdString();
        if (run.code == 1) {
            EXPECT_TRUE(QRegularExpression("^qobrista-cli: import: not enough memory for [^\\n]+\\n$")
                            .match(QString::fromUtf8(run.err))
                            .hasMatch())
                << run.err.toStdString();
            EXPECT_FALSE(Written("out.qob"));
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_TRUE(Written("out.qob"));
        }
        if (limitKb == 100000) {
            EXPECT_EQ(run.code, 1);
        }
        if (limitKb >= 400000) {
            EXPECT_EQ(run.code, 0) << "an import of frames of 4096 x 4096 fits in 400 MB";
        }
    }
}

// A long import shows how far it is, and Ctrl+C stops it with status 130 and nothing written.
TEST_F(CliImportLimits, ALongImportShowsProgressAndCtrlCStopsIt) {
    Write("long.gif", Make_Repeated_Gif(4096, 4096, 40)); // some 5 s of decoding
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        QProcess cli;
        cli.setReadChannel(QProcess::StandardError);
        QStringList args = {"import", QPath("long.gif"), "-o", QPath("out.qob")};
        if (quiet) args << "-q";
        cli.start(Cli_Path(), args);
        ASSERT_TRUE(cli.waitForStarted(10000));
        QByteArray err;
        QElapsedTimer timer;
        timer.start();
        if (!quiet) {
            // Lines into a pipe, one per tenth of the frames, once the import has run for a second.
            while (!err.contains("/40 frames (")) {
                ASSERT_TRUE(cli.waitForReadyRead(60000)) << err.toStdString();
                err += cli.readAllStandardError();
            }
            EXPECT_GE(timer.elapsed(), 900);
        } else {
            QThread::msleep(1500);
        }
        ASSERT_EQ(::kill(pid_t(cli.processId()), SIGINT), 0);
        ASSERT_TRUE(cli.waitForFinished(20000));
        err += cli.readAllStandardError();
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 130) << err.toStdString();
        EXPECT_TRUE(
            QRegularExpression("qobrista-cli: import: [^\\n]*long.gif: cancelled after \\d+ of 40 frames; "
                               "nothing was written\\n$")
                .match(QString::fromUtf8(err))
                .hasMatch())
            << err.toStdString();
        EXPECT_EQ(err.contains("frames ("), !quiet) << err.toStdString();
        EXPECT_FALSE(Written("out.qob"));
    }
}

} // namespace
