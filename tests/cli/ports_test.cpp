// qobrista-cli ports: the serial ports in the order the cable search sees them, and the one it takes.
#include "cli/program_fixture.h"

#include <QSerialPortInfo>

namespace {

using CliPorts = CliProgram;

QStringList Lines(const QByteArray& out) {
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

TEST_F(CliPorts, ListsAPortNamedByPortFirstAsTheCable) {
    Start_Sim({});
    const Cli_Run run = Run_Cli({"ports", "--port", port});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("PATH")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("USB ID") && lines[0].contains("CABLE") && lines[0].contains("DESCRIPTION"));
    // path, no USB ids (a pseudo-terminal), taken as the cable, described as the search sees it
    const QStringList first = lines[1].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(first.size(), 4) << lines[1].toStdString();
    EXPECT_EQ(first[0], port);
    EXPECT_EQ(first[1], "-");
    EXPECT_EQ(first[2], "yes");
    EXPECT_TRUE(lines[1].endsWith("TTL232R (" + port + ")")) << lines[1].toStdString();
    // every other port is listed after it, none taken
    for (int i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].split(' ', Qt::SkipEmptyParts).value(2), "no") << lines[i].toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(CliPorts, TwoNamedPortsAreListedInOrderAndTheFirstIsTaken) {
    Start_Sim({});
    const Cli_Run run = Run_Cli({"ports", "--port", port, "--port", "/dev/null"});
    ASSERT_EQ(run.code, 0);
    const QStringList lines = Lines(run.out);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(port + " ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("/dev/null ")) << lines[2].toStdString();
    EXPECT_EQ(lines[2].split(' ', Qt::SkipEmptyParts).value(2), "no");
}

TEST_F(CliPorts, WithoutPortsItSaysSoAndSucceeds) {
    const Cli_Run run = Run_Cli({"ports"});
    EXPECT_EQ(run.code, 0);
    const QList<QSerialPortInfo> system = QSerialPortInfo::availablePorts();
    if (system.isEmpty()) {
        EXPECT_EQ(run.out, "no serial ports\n");
    } else {
        // this machine has ports of its own: each is listed by its path
        for (const QSerialPortInfo& info : system) EXPECT_TRUE(run.out.contains(info.systemLocation().toUtf8()));
    }
}

} // namespace
