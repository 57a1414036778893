// Fast transfers against the module simulator paced like a cable (--wire): the whole module takes
// what the wire estimate says, and the summary gives the time taken beside that estimate.
#include "cli/program_fixture.h"
#include "device/programming.h"

#include <QRegularExpression>

#include <cmath>
#include <ostream>

namespace {

struct WireCase {
    const char* name;
    int type;
    int latencyMs;
};
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }
struct CliProgramWire : CliProgram, ::testing::WithParamInterface<WireCase> {};

// The seconds of the "took 1.50 s here; a cable ... about 1.41 s" line: taken and estimated.
bool Time_Line(const QByteArray& err, double& took, double& estimate) {
    const QRegularExpression line("\ntook (\\d+\\.\\d+) s here; a cable at 1000000 baud whose answers wait "
                                  "(\\d+) ms each would take about (\\d+\\.\\d+) s\n");
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(err));
    if (!m.hasMatch()) return false;
    took = m.captured(1).toDouble();
    estimate = m.captured(3).toDouble();
    return true;
}

TEST_P(CliProgramWire, AWholeModuleTakesWhatTheWireEstimateSays) {
    const WireCase& c = GetParam();
    Set_Type(c.type);
    Make_File(Path("a.qob"), -1);
    Start_Sim({"--type", QString::number(c.type), "--wire", "1000000", "--latency", QString::number(c.latencyMs)});
    const int pages = 512 * (c.type + 1);
    const double expected = double(Transfer_Estimate_Ms(pages, PACING_FAST, {1000000, c.latencyMs})) / 1000.0;
    // The fastest of up to six runs: another program's load on the machine only ever adds to a
    // run, so the runs stop once the fastest is within a tenth of the estimate.
    double took = 0, estimate = 0;
    for (int run = 0; run < 6; ++run) {
        const Cli_Run cli = Run_Cli({"program", QPath("a.qob"), "--module", "1", "--port", port, "--fast"});
        ASSERT_EQ(cli.code, 0) << cli.err.toStdString();
        double t = 0;
        ASSERT_TRUE(Time_Line(cli.err, t, estimate)) << cli.err.toStdString();
        if (run == 0 || t < took) took = t;
        if (std::abs(expected - took) <= 0.1 * took) break;
    }
    // The line's estimate is the cable's with the 1 ms timer fast pacing asks for; `expected` is
    // the simulator's own latency.
    EXPECT_NEAR(estimate, double(Transfer_Estimate_Ms(pages, PACING_FAST)) / 1000.0, 0.006);
    EXPECT_LE(took, 1.2 * expected) << "took " << took << " s, estimated " << expected << " s";
    EXPECT_NEAR(expected, took, 0.1 * took) << "took " << took << " s, estimated " << expected << " s";
    std::printf("%s: took %.2f s, estimated %.2f s\n", c.name, took, expected);
}

INSTANTIATE_TEST_SUITE_P(Modules, CliProgramWire,
                         ::testing::Values(WireCase{"TypeZero", 0, 1}, WireCase{"TypeOne", 1, 1},
                                           WireCase{"TypeZeroSlowTimer", 0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
