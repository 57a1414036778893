// The Programming panel's Cancel button, clicked while pages go out: the transfer stops after the
// page being sent, the cable is closed, and the panel says how far it came; the module holds
// exactly the pages reported.
#include "app/settings.h"
#include "device/device_fixture.h"
#include "support/module_sim.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

namespace {

struct CancelCase {
    const char* name;
    int type;
    Pacing pacing;
    int endFrame;    // -1: none
    int clickAtPage; // the click is made while this page is out
    const char* line;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

struct DeviceCancelTest : DeviceTest, ::testing::WithParamInterface<CancelCase> {
    // Clicks Cancel, as the user does, once the packet of page is written: the click waits in the
    // event queue until the editor takes events again, after that page's answer.
    void Click_Cancel_During(int page) {
        tap.onWrite = [page](const Bytes& w) {
            if (w.size() == PACKET_BYTES && w[3] * 256 + w[4] == page)
                QTimer::singleShot(0, [] { Click(PROGRAM_CANCEL, iPanelProgram); });
            return FT_OK;
        };
    }
};

TEST_P(DeviceCancelTest, StopsAfterThePageAndTheModuleHoldsExactlyThePagesReported) {
    const CancelCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(c.type));
    FillStore(61);
    if (c.endFrame >= 0) ucTransition[c.endFrame] = END_MARKER;
    ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
    Settings_Set_Fast_Transfer(c.pacing == PACING_FAST);
    Click_Cancel_During(c.clickAtPage);

    Click(MAIN_PROGRAM_0);

    const int done = c.clickAtPage + 1;
    EXPECT_TRUE(Program_Cancelled());
    EXPECT_EQ(Transfer_Page_Count().written, done);
    EXPECT_EQ(FailureLine(), c.line);
    const std::string end = "Module 1: cancelled after page " + std::to_string(done) + std::string(c.line).substr(std::string(c.line).find(" of "));
    EXPECT_EQ(Log(), "New\n\n" + end + "\n");
    EXPECT_EQ(StatusLine(), end);
    // no page after the one under way went out, and the module holds what was reported
    ASSERT_EQ(int(sim.packets.size()), done);
    const std::size_t written = std::size_t(done) * 128;
    const Bytes expected = ExpectedMemory(c.type, 0, {0, 0, 0});
    EXPECT_TRUE(Memory(written) == Bytes(expected.begin(), expected.begin() + long(written)));
    EXPECT_TRUE(std::all_of(sim.memory.begin() + long(written), sim.memory.end(), [](std::uint8_t b) { return b == 0xFF; }));
    // the cable is closed and the panel hidden, its buttons set for the next time
    EXPECT_EQ(sim.closes, 1);
    EXPECT_FALSE(sim.isOpen);
    EXPECT_EQ(FTDIHandle, 0);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_TRUE(Widget(PROGRAM_CLOSE, iPanelProgram)->isEnabled());
    EXPECT_FALSE(Widget(PROGRAM_CANCEL, iPanelProgram)->isEnabled());
    EXPECT_TRUE(Popups().confirms.empty());
    EXPECT_TRUE(Popups().messages.empty());
    // the panel shows the last page that went out
    EXPECT_EQ(ProgressLabel(), "Programming page " + std::to_string(done - 1) + " (" +
                                   std::to_string((done - 1) * 128) + " Bytes)");
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, DeviceCancelTest,
    ::testing::Values(
        CancelCase{"TypeZeroStandard", 0, PACING_STANDARD, -1, 211, "Cancelled after page 212 of 512"},
        CancelCase{"TypeZeroFast", 0, PACING_FAST, -1, 211, "Cancelled after page 212 of 512"},
        CancelCase{"TypeOneFast", 1, PACING_FAST, -1, 700, "Cancelled after page 701 of 1024"},
        CancelCase{"FirstPage", 0, PACING_STANDARD, -1, 0, "Cancelled after page 1 of 512"},
        // counted against the pages up to the end marker: frame 100's, page 19
        CancelCase{"UpToTheEndMarker", 0, PACING_FAST, 100, 9, "Cancelled after page 10 of 20"}),
    [](const auto& info) { return std::string(info.param.name); });

using DeviceCancel = DeviceCancelTest;

TEST_F(DeviceCancel, CancelIsUsableOnlyWhilePagesGoOutAndCloseOnlyAfter) {
    FillStore(62);
    EXPECT_FALSE(Widget(PROGRAM_CANCEL, iPanelProgram)->isEnabled());
    bool seen = false;
    tap.onWrite = [&seen](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 3)
            QTimer::singleShot(0, [&seen] {
                seen = true;
                EXPECT_TRUE(Widget(PROGRAM_CANCEL, iPanelProgram)->isEnabled());
                EXPECT_FALSE(Widget(PROGRAM_CLOSE, iPanelProgram)->isEnabled());
            });
        return FT_OK;
    };
    Click(MAIN_PROGRAM_0);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Program_Cancelled());
    EXPECT_EQ(sim.packets.size(), 512u);
    EXPECT_FALSE(Widget(PROGRAM_CANCEL, iPanelProgram)->isEnabled());
}

TEST_F(DeviceCancel, EscapeCancelsWhilePagesGoOut) {
    FillStore(63);
    tap.onWrite = [](const Bytes& w) {
        if (w.size() != PACKET_BYTES) return FT_OK;
        if (w[4] == 40 && w[3] == 0)
            QTimer::singleShot(0, [] { QTest::keyClick(GetPanelWidget(iPanelProgram), Qt::Key_Escape); });
        // pages at a pace of real time, so the key's click comes long before the last one
        if (w[3] * 256 + w[4] > 40) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return FT_OK;
    };
    Click(MAIN_PROGRAM_0);
    // a key clicks its button a moment later (Qt shows it pressed first), some pages on
    ASSERT_TRUE(Program_Cancelled());
    EXPECT_GT(Transfer_Page_Count().written, 41);
    EXPECT_LT(Transfer_Page_Count().written, 512);
    EXPECT_EQ(FailureLine(), "Cancelled after page " + std::to_string(Transfer_Page_Count().written) + " of 512");
    EXPECT_EQ(int(sim.packets.size()), Transfer_Page_Count().written);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
}

TEST_F(DeviceCancel, TheNextTransferStartsAfreshAndGoesThrough) {
    FillStore(64);
    Click_Cancel_During(5);
    Click(MAIN_PROGRAM_0);
    ASSERT_TRUE(Program_Cancelled());
    tap.onWrite = nullptr;
    Click(MAIN_PROGRAM_0);
    EXPECT_FALSE(Program_Cancelled());
    EXPECT_EQ(FailureLine(), "");
    EXPECT_EQ(sim.packets.size(), 6u + 512u);
    EXPECT_TRUE(Memory(65536) == ExpectedMemory(0, 0, {}));
    EXPECT_FALSE(PanelVisible(iPanelProgram));
}

TEST_F(DeviceCancel, ACancelWhileAPageIsUnansweredAsksNothing) {
    FillStore(65);
    sim.silentPackets = 1;
    tap.onWrite = [](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 0) Program_Cancel();
        return FT_OK;
    };
    Program(0);
    EXPECT_TRUE(Popups().confirms.empty()) << "no Retry? question after a cancel";
    EXPECT_EQ(FailureLine(), "Cancelled after page 0 of 512");
    EXPECT_EQ(sim.packets.size(), 1u);
    EXPECT_EQ(sim.closes, 1);
}

// The same through the serial back end against the module simulator on a pseudo-terminal, at the
// standard pacing's own speed: the click is taken between two pages like any other event.
class PtyCancelTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Usb_Set_Backend(nullptr);
        Usb_Clear_Ports();
    }
    void TearDown() override {
        Usb_Clear_Ports();
        sim.Kill();
    }
    Module_Sim sim;
};

TEST_F(PtyCancelTest, TheCancelButtonStopsARealTransferAndTheModuleHoldsThePagesReported) {
    DeviceTest::FillStore(66);
    const QString memory = QString::fromStdString(TempDir()) + "/memory.bin";
    const std::string port = sim.Start({"--memory-out", memory}).toStdString();
    ASSERT_FALSE(port.empty()) << "no path printed";
    Usb_Add_Port(port, "TTL232R (" + port + ")");

    bool clicked = false;
    QTimer::singleShot(800, [&clicked] {
        clicked = true;
        Click(PROGRAM_CANCEL, iPanelProgram);
    });
    Click(MAIN_PROGRAM_0);
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(Program_Cancelled());
    const int done = Transfer_Page_Count().written;
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 512);
    char line[256] = {};
    GetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, line, sizeof line);
    EXPECT_EQ(std::string(line), "Cancelled after page " + std::to_string(done) + " of 512");
    EXPECT_EQ(FTDIHandle, 0);

    ASSERT_TRUE(sim.Finish(20000));
    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray held = file.readAll();
    ASSERT_EQ(held.size(), 65536);
    const Bytes expected = DeviceTest::ExpectedMemory(0, 0, {});
    const std::size_t written = std::size_t(done) * 128;
    EXPECT_TRUE(Bytes(held.begin(), held.begin() + long(written)) == Bytes(expected.begin(), expected.begin() + long(written)));
    EXPECT_EQ(held.mid(int(written)), QByteArray(65536 - int(written), '\xFF'));
}

TEST(CancelledLine, SaysThePagesWrittenOfThePagesPlanned) {
    EXPECT_EQ(Cancelled_Line(212, 512), "Cancelled after page 212 of 512");
    EXPECT_EQ(Cancelled_Line(0, 1024), "Cancelled after page 0 of 1024");
}

} // namespace
