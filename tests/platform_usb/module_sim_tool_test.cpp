// The module simulator program: its options, and the serial back end programming it on the
// pseudo-terminal it prints, with each of its faults.
#include "support/support.h"

#include "platform/os/os.h"
#include "platform/usb/usb.h"
#include "platform/usb/usb_sim.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Starts the simulator program as a child process and talks to it with the FT_ calls over the
// pseudo-terminal path it prints on standard output. The fixture holds that process and one open
// handle: StartAndOpen has to run first because it fills h, after which Send writes and Collect or
// AwaitText gather the answers. The option test uses neither; it runs one short-lived process per
// argument list and judges it by its exit code and its two output streams.
QString ToolPath() { return QString::fromStdString(BinDir()) + "/qobrista-module-sim"; }

const std::vector<std::uint8_t> IDENTIFY = {0xA7, 'I', 'D'};

struct UsbModuleSimTool : ::testing::Test {
    QProcess tool;
    FtHandle h = 0;

    void SetUp() override {
        ASSERT_TRUE(QFileInfo(ToolPath()).isExecutable())
            << ToolPath().toStdString() << " is missing: build the qobrista-module-sim target";
        // Null selects the serial back end, the one that can open the device path the tool prints.
        Usb_Set_Backend(nullptr);
        Usb_Clear_Ports();
    }
    void TearDown() override {
        if (h != 0) FT_Close(h);
        Usb_Clear_Ports();
        // A test that closed the tool's stdin and saw it finish has nothing left to kill; this
        // covers the tests that end with the tool still serving.
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(10000);
        }
    }
    // Starts the tool, takes the path it prints and opens that port like the editor does.
    void StartAndOpen(const QStringList& args) {
        tool.start(ToolPath(), args);
        ASSERT_TRUE(tool.waitForStarted(10000));
        while (!tool.canReadLine()) ASSERT_TRUE(tool.waitForReadyRead(10000)) << "no path printed";
        // The line comes with its newline, which has to be trimmed or it would become part of the
        // device path.
        const std::string path = tool.readLine().trimmed().toStdString();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: "/dev/pts/3" gives 0, other text gives npos.
        ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
        Usb_Add_Port(path, "TTL232R (" + path + ")");
        // Index 0 is the port just added, because explicit ports are listed before the system's
        // own and the table was cleared beforehand.
        ASSERT_EQ(FT_Open(0, &h), FT_OK);
        ASSERT_EQ(FT_ResetDevice(h), FT_OK);
        ASSERT_EQ(FT_SetBaudRate(h, 1000000), FT_OK);
        ASSERT_EQ(FT_SetDataCharacteristics(h, 8, 0, 0), FT_OK);
        // The 100 ms read timeout is what lets the loop in Collect look at its clock again when
        // nothing arrives.
        ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
    }
    void Send(const std::vector<std::uint8_t>& bytes) {
        unsigned written = 0;
        ASSERT_EQ(FT_Write(h, bytes.data(), unsigned(bytes.size()), &written), FT_OK);
    }
    // Everything that arrives within ms (real time), read in the editor's 128-byte reads.
    std::string Collect(int ms) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The clock is checked only between reads, so a read begun just before the end still runs
        // out its timeout: Collect(300) may take close to 400 ms.
        while (std::chrono::steady_clock::now() < end) {
            char buf[128];
            unsigned got = 0;
            EXPECT_EQ(FT_Read(h, buf, sizeof buf, &got), FT_OK);
            out.append(buf, got);
        }
        return out;
    }
    // Reads until text has come (bounded so a broken tool cannot hang the test).
    std::string AwaitText(const std::string& text) {
        std::string out;
        // Running out of time is not reported here; the caller's comparison with the returned text
        // fails instead. Pieces are joined before the search, so a text split over two reads is
        // still found.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) out += Collect(100);
        return out;
    }
};

} // namespace

TEST_F(UsbModuleSimTool, ServesIdentificationAndPagesUntilStdinCloses) {
    StartAndOpen({"--type", "1"});
    Send(IDENTIFY);
    // The search text is only the sign to stop reading. The comparison is with the whole
    // identification, so stray bytes before or after it in the same batch fail the test.
    EXPECT_EQ(AwaitText("QOBRGB"), SimModule::IdentificationText(1));
    Send(SimModule::MakePacket(1023, std::vector<std::uint8_t>(128, 0x5A)));
    EXPECT_EQ(AwaitText("OK"), "OK");
    auto bad = SimModule::MakePacket(2, std::vector<std::uint8_t>(128, 1));
    // Spoils one byte of an otherwise well-formed packet. The tool must stay quiet, which the
    // empty result over 300 ms shows.
    bad[134] = '!';
    Send(bad);
    EXPECT_EQ(Collect(300), "");

    // The editor may close and come back: the module keeps serving.
    ASSERT_EQ(FT_Close(h), FT_OK);
    ASSERT_EQ(FT_Open(0, &h), FT_OK);
    // Timeouts are set again for the new handle, since the timed reads below depend on them.
    ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
    Send(IDENTIFY);
    EXPECT_EQ(AwaitText("QOBRGB"), SimModule::IdentificationText(1));

    // Closing the write channel gives the tool end of file on its stdin, its signal to leave by
    // itself with code 0.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
}

TEST_F(UsbModuleSimTool, FaultsShapeTheAnswers) {
    const struct {
        QStringList args;
        const char* name;
    } cases[] = {{{"--silent"}, "silent"}, {{"--garbage"}, "garbage"}, {{"--late", "1500"}, "late"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAndOpen(c.args);
        Send(IDENTIFY);
        // The 500 ms window lies well inside the 1500 ms of the late case, so neither that case
        // nor the others may show an identification yet.
        const std::string early = Collect(500);
        EXPECT_EQ(early.find("QOBMOD"), std::string::npos) << early;
        const std::string name = c.name;
        if (name == "garbage") {
            EXPECT_EQ(early, SimModule::GARBAGE_TEXT);
        } else if (name == "silent") {
            // Silence is watched for 500 + 1500 = 2000 ms in all, longer than the late case's
            // delay, so a merely late answer would be caught here.
            EXPECT_EQ(early + Collect(1500), "");
        } else {
            EXPECT_EQ(early, "");
            // No --type was given, so the expected text is that of type 0.
            EXPECT_EQ(AwaitText("QOBMOD"), SimModule::IdentificationText(0));
        }
        EXPECT_EQ(FT_Close(h), FT_OK);
        // A zero handle keeps TearDown from closing it a second time.
        h = 0;
        // Without this the next case's port would be added behind the old one, and opening index 0
        // would reach the tool that is being killed.
        Usb_Clear_Ports();
        tool.kill();
        // The same QProcess is started again for the next case, which works only once the old
        // process has ended.
        tool.waitForFinished(10000);
    }
}

TEST_F(UsbModuleSimTool, OptionsFollowTheUsualConventions) {
    const struct {
        QStringList args;
        bool ok;
    } cases[] = {
        {{"--help"}, true},        {{"--type", "2"}, false}, {{"--type"}, false},
        {{"--late", "x"}, false},  {{"--late", "-5"}, false}, {{"--bogus"}, false},
        {{"extra"}, false},
        {{"--latency", "2"}, false}, // goes with --wire
        {{"--wire", "10"}, false},   {{"--wire", "1000000", "--latency", "300"}, false},
        {{"--memory-in", "/nonexistent/memory.bin"}, false},
        {{"--play-gif", "/nonexistent/folder/out.gif"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(ToolPath(), c.args);
        // A bad option that was wrongly accepted would leave the tool serving, and this wait would
        // fail after ten seconds.
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (c.ok) {
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_TRUE(out.contains("--type") && out.contains("--late")) << out.toStdString();
            EXPECT_TRUE(err.isEmpty());
        } else {
            EXPECT_NE(p.exitCode(), 0);
            EXPECT_TRUE(out.isEmpty()) << out.toStdString(); // no terminal was opened
            EXPECT_FALSE(err.isEmpty());
        }
    }
}
