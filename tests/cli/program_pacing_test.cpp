// qobrista-cli program with either pacing against the module simulator on a pseudo-terminal: whole
// modules, retries of a missed page, and every fault of the module, each ending with a clear
// message, within the protocol's own time limits, and without touching the project file.
#include "app/settings.h"
#include "cli/program_fixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ostream>

namespace {

QStringList With_Pacing(QStringList args, bool fast) {
    if (fast) args << "--fast";
    return args;
}

struct WholeCase {
    const char* name;
    int type;
    bool fast;
};
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }
struct CliProgramWhole : CliProgram, ::testing::WithParamInterface<WholeCase> {};

TEST_P(CliProgramWhole, EveryPageOfAWholeModuleIsAcknowledgedOnce) {
    const WholeCase& c = GetParam();
    Set_Type(c.type);
    Make_File(Path("a.qob"), -1);
    Start_Sim({"--verbose", "--type", QString::number(c.type)});
    const Cli_Run run =
        Run_Cli(With_Pacing({"program", QPath("a.qob"), "--module", "1", "--port", port}, c.fast));
    const int pages = 512 * (c.type + 1);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString("module 1 programmed: %1 of %1 pages written, %2 pacing\n")
                                     .arg(pages)
                                     .arg(c.fast ? "fast" : "standard")
                                     .toUtf8()))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString("\n%1/%1 pages (100%)\n").arg(pages).toUtf8())) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("latency")) << "a pseudo-terminal has no latency timer";
    const QString log = Sim_Log();
    EXPECT_EQ(log.count("identification"), 1);
    EXPECT_EQ(log.count(QRegularExpression("page \\d+ ok")), pages);
    for (int p : {0, 1, pages / 2, pages - 1}) EXPECT_EQ(log.count(QString("page %1 ok\n").arg(p)), 1) << p;
    EXPECT_FALSE(log.contains("rejected"));
}

// Standard pacing of a whole type 1 module takes close to two minutes: type 0 stands for it.
INSTANTIATE_TEST_SUITE_P(Modules, CliProgramWhole,
                         ::testing::Values(WholeCase{"FastTypeZero", 0, true}, WholeCase{"FastTypeOne", 1, true},
                                           WholeCase{"StandardTypeZero", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RetryCase {
    const char* name;
    bool fast;
    int retries;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }
struct CliProgramRetries : CliProgram, ::testing::WithParamInterface<RetryCase> {};

TEST_P(CliProgramRetries, AMissedPageIsSentAgainWhileRetriesAreLeft) {
    const RetryCase& c = GetParam();
    Make_File(Path("a.qob"), 39); // stream byte 999: pages 0 to 7
    Start_Sim({"--verbose", "--miss", "3"});
    QStringList args = With_Pacing({"program", QPath("a.qob"), "--module", "1", "--port", port}, c.fast);
    if (c.retries >= 0) args << "--retries" << QString::number(c.retries);
    const Cli_Run run = Run_Cli(args);
    const QString log = Sim_Log();
    if (c.retries > 0) {
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.count("Communication error!: Retry? (answered yes)"), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("module 1 programmed: 8 of 8 pages written, up to the end marker"))
            << run.err.toStdString();
        EXPECT_EQ(log.count("page 3 ok\n"), 2) << log.toStdString(); // missed once, then sent again
        EXPECT_EQ(log.count("page 7 ok\n"), 1) << log.toStdString();
    } else {
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains("Communication error!: Retry? (answered no)")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("page 4 of 8 was not acknowledged (the module did not answer)"))
            << run.err.toStdString();
        EXPECT_EQ(log.count("page 3 ok\n"), 1) << log.toStdString();
        EXPECT_FALSE(log.contains("page 4 ok")) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CliProgramRetries,
                         ::testing::Values(RetryCase{"StandardOne", false, 1}, RetryCase{"FastOne", true, 1},
                                           RetryCase{"StandardTwoUsesOne", false, 2},
                                           RetryCase{"StandardDefault", false, -1}, RetryCase{"FastZero", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliProgram, RetriesAreCountedPerPage) {
    // Every page from 2 on goes unanswered: one retry each is not enough to pass page 2.
    Make_File(Path("a.qob"), 39);
    Start_Sim({"--verbose", "--silent-after", "2"});
    const Cli_Run run =
        Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port, "--fast", "--retries", "3"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.count("Retry? (answered yes)"), 3) << run.err.toStdString();
    EXPECT_EQ(run.err.count("Retry? (answered no)"), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("page 3 of 8 was not acknowledged")) << run.err.toStdString();
    EXPECT_EQ(Sim_Log().count("page 2 ok\n"), 4); // the first sending and three more
}

TEST_F(CliProgram, TheEditorsRememberedPacingIsNotTheCommandLinesOne) {
    Settings_Set_Fast_Transfer(true); // in the configuration folder the program inherits
    Make_File(Path("a.qob"), 10);
    Start_Sim({});
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains("module 1 programmed: 3 of 3 pages written, up to the end marker, standard pacing"))
        << run.err.toStdString();
}

TEST_F(CliProgram, RetriesMustBeAWholeNumber) {
    Make_File(Path("a.qob"), 10);
    for (const char* bad : {"-1", "x", "1.5"}) {
        const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--retries", bad});
        EXPECT_EQ(run.code, 2) << bad;
        EXPECT_TRUE(run.err.contains("--retries")) << run.err.toStdString();
    }
}

// ---- Faults ----------------------------------------------------------------------------------------

struct FaultCase {
    const char* name;
    QStringList simArgs;
    int fileType;
    int endFrame;        // of the file; -1: none
    int killAfterPage;   // the simulator is killed once the progress shows this page; -1: not
    const char* message; // on standard error
    // The protocol's own limit on the run: identification (100 ms, a read of up to 100 ms, 1000 ms
    // more listening for a late answer), the 4000 ms pause of a failed one, and per page the time
    // the acknowledgement wait may take.
    int limitMs;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// What a run may take beyond its protocol limit: starting the program, loading the panels and the
// file, finding the port (generous: the machine may be busy).
constexpr int START_SLACK_MS = 8000;

struct CliProgramFault : CliProgram, ::testing::WithParamInterface<std::tuple<FaultCase, bool>> {};

TEST_P(CliProgramFault, EndsWithAClearMessageWithinTheLimitsAndLeavesTheFileAlone) {
    const auto& [c, fast] = GetParam();
    Set_Type(c.fileType);
    Make_File(Path("a.qob"), c.endFrame);
    QFile file(QPath("a.qob"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime modified = QFileInfo(file).lastModified();

    Start_Sim(c.simArgs);
    QProcess cli;
    cli.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    cli.start(Cli_Path(), With_Pacing({"program", QPath("a.qob"), "--module", "1", "--port", port}, fast));
    ASSERT_TRUE(cli.waitForStarted(10000));
    QByteArray err;
    if (c.killAfterPage >= 0) {
        // the progress line of the first tenth, once that many pages are acknowledged
        const QByteArray mark = QString("%1/512 pages (10%)").arg(c.killAfterPage).toUtf8();
        while (!err.contains(mark)) {
            ASSERT_TRUE(cli.waitForReadyRead(20000)) << err.toStdString();
            err += cli.readAllStandardError();
        }
        sim.kill();
    }
    ASSERT_TRUE(cli.waitForFinished(c.limitMs + START_SLACK_MS)) << "still running: " << err.toStdString();
    const qint64 took = clock.elapsed();
    err += cli.readAllStandardError();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    // "The transfer was cut off: …", or after the failure that came first "… — the transfer was cut off".
    EXPECT_TRUE(QString::fromUtf8(err).contains(QString::fromUtf8(c.message), Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_FALSE(err.contains("programmed")) << err.toStdString();
    EXPECT_LT(took, c.limitMs + START_SLACK_MS);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
}

constexpr int IDENTIFY_LIMIT_MS = 100 + 100 + 1000 + 4000;
constexpr int PAGE_LIMIT_MS = 2100;

INSTANTIATE_TEST_SUITE_P(
    Faults, CliProgramFault,
    ::testing::Combine(
        ::testing::Values(
            FaultCase{"Silent", {"--silent"}, 0, 10, -1, "The module did not answer", IDENTIFY_LIMIT_MS},
            // the identification's answer comes after its read
            FaultCase{"Late", {"--late", "150"}, 0, 10, -1,
                      "ms; the module must answer within 100 ms", IDENTIFY_LIMIT_MS},
            FaultCase{"Garbage", {"--garbage"}, 0, 10, -1, "The module's answer was no identification (type 0 answers QOBMOD)",
                      IDENTIFY_LIMIT_MS},
            FaultCase{"NoIdentification", {"--no-id"}, 0, 10, -1, "The module did not answer", IDENTIFY_LIMIT_MS},
            FaultCase{"WrongType", {"--type", "1"}, 0, 10, -1, "The module answered as type 1 (QOBRGB), but type 0 is selected",
                      IDENTIFY_LIMIT_MS},
            FaultCase{"WrongTypeOne", {"--type", "0"}, 1, 10, -1, "The module answered as type 0 (QOBMOD), but type 1 is selected",
                      IDENTIFY_LIMIT_MS},
            FaultCase{"SilentAfterThreePages", {"--silent-after", "3"}, 0, -1, -1,
                      "page 4 of 512 was not acknowledged", 200 + 4 * PAGE_LIMIT_MS},
            FaultCase{"KilledMidTransfer", {}, 0, -1, 52, "transfer was cut off", 200 + 53 * 105 + PAGE_LIMIT_MS}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Fast" : "Standard");
    });

} // namespace
