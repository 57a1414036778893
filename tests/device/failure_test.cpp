// A transfer that fails is seen: the red LED reaches the screen during the pause, with the line
// that names the failure on the Programming panel; at the end the panel is hidden and the Log and
// the main window's status bar keep the line. The
// causes run against the module simulator on a pseudo-terminal through the serial back end.
#include "device/device_fixture.h"
#include "support/module_sim.h"

#include <QCloseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

namespace {

// The colour of an LED's lamp as the screen holds it: taken from what the window system was given
// (the flushed backing store), not painted afresh for the question.
int LampOnScreen(int led) {
    QWidget* lamp = GetCtrlWidget(iPanelProgram, led);
    QWidget* window = GetPanelWidget(iPanelProgram);
    if (!lamp || !window || !window->windowHandle()) return -1;
    const QPixmap shot = window->windowHandle()->screen()->grabWindow(window->winId());
    if (shot.isNull()) return -2; // nothing of the window has reached the screen
    const QPoint centre = lamp->mapTo(window, QPoint(12, lamp->height() / 2));
    return static_cast<int>(shot.toImage().pixel(centre) & 0xFFFFFF);
}

int ProgramAttribute(int control, int attribute) {
    int v = -1;
    EXPECT_EQ(GetCtrlAttribute(iPanelProgram, control, attribute, &v), 0);
    return v;
}

// Records what the screen showed of both LEDs whenever a pause of 4 s or more began.
struct PauseWatch {
    static inline std::vector<std::pair<int, int>> seen; // (device lamp, module lamp)
    static void Observe(unsigned ms) {
        if (ms >= 4000) seen.emplace_back(LampOnScreen(PROGRAM_DEVICE_LED), LampOnScreen(PROGRAM_MODULE_LED));
    }
};

enum class Cause { NoCable, PermissionDenied, Silent, OtherType, Garbage };

struct FailureCase {
    const char* name;
    Cause cause;
    int editorType;
    QStringList simArgs;
    const char* line; // %1: the port's path
    int redLed;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PtyFailureTest : public AppTest, public ::testing::WithParamInterface<FailureCase> {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Usb_Set_Backend(nullptr);
        Usb_Clear_Ports();
        PauseWatch::seen.clear();
        Set_Sleep_Observer(PauseWatch::Observe);
    }
    void TearDown() override {
        Set_Sleep_Observer(nullptr);
        Usb_Clear_Ports();
        sim.Kill();
    }

    void StartSim(const QStringList& args) {
        port = sim.Start(args);
        ASSERT_TRUE(port.startsWith("/dev/")) << "no path printed: " << port.toStdString();
        Usb_Add_Port(port.toStdString(), "TTL232R (" + port.toStdString() + ")");
    }

    Module_Sim sim;
    QString port;
    Program_Result result;
};

TEST_P(PtyFailureTest, TheRedLedAndTheLineThatNamesTheFailureAreSeenAndKept) {
    const FailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseType(c.editorType));
    if (c.cause != Cause::NoCable) {
        ASSERT_NO_FATAL_FAILURE(StartSim(c.simArgs));
    }
    ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");

    if (c.cause == Cause::PermissionDenied) {
        // The port as a serial port is on Debian, run by a user outside its group.
        const group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(::chown(port.toLocal8Bit().constData(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(port.toLocal8Bit().constData(), 0660), 0);
        ASSERT_EQ(::seteuid(65534), 0);
        result = Program_Run({});
        ASSERT_EQ(::seteuid(0), 0);
    } else {
        result = Program_Run({});
    }

    const std::string line = QString::fromUtf8(c.line).arg(port).toStdString();
    ASSERT_EQ(PauseWatch::seen.size(), 1u);
    const int redSeen = c.redLed == PROGRAM_DEVICE_LED ? PauseWatch::seen[0].first : PauseWatch::seen[0].second;
    EXPECT_EQ(redSeen, LED_RED) << std::hex << "the screen showed " << redSeen;
    EXPECT_EQ(ProgramAttribute(c.redLed, ATTR_OFF_COLOR), LED_RED);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    char shown[256] = {};
    GetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, shown, sizeof shown);
    EXPECT_EQ(std::string(shown), line);
    EXPECT_EQ(Log(), "New\n\nModule 1: " + line + "\n");
    EXPECT_EQ(StatusLine(), "Module 1: " + line);
    EXPECT_EQ(result.reason, line);
    EXPECT_EQ(FTDIHandle, 0);
}

const FailureCase CASES[] = {
    {"NoCable", Cause::NoCable, 0, {}, "No cable found: choose one in Settings ▸ Port…", PROGRAM_DEVICE_LED},
    {"PermissionDenied", Cause::PermissionDenied, 0, {},
     "Could not open %1: Permission denied \u2014 add your user to the dialout group", PROGRAM_MODULE_LED},
    {"Silent", Cause::Silent, 0, {"--silent"}, "The module did not answer", PROGRAM_MODULE_LED},
    {"TypeOneModule", Cause::OtherType, 0, {"--type", "1"},
     "The module answered as type 1 (QOBRGB), but type 0 is selected", PROGRAM_MODULE_LED},
    {"TypeZeroModule", Cause::OtherType, 1, {"--type", "0"},
     "The module answered as type 0 (QOBMOD), but type 1 is selected", PROGRAM_MODULE_LED},
    {"Garbage", Cause::Garbage, 0, {"--garbage"}, "The module's answer was no identification (type 0 answers QOBMOD)",
     PROGRAM_MODULE_LED},
};
INSTANTIATE_TEST_SUITE_P(Causes, PtyFailureTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The failed open's pop-ups keep their texts; the system's reason is in the line.
TEST_F(PtyFailureTest, AFailedOpenKeepsThePopupTextsOfTheOpenAndTheWrite) {
    ASSERT_NO_FATAL_FAILURE(StartSim({}));
    ASSERT_EQ(::chmod(port.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    const Program_Result result = Program_Run({});
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(Popups().messages.size(), 2u);
    EXPECT_EQ(Popups().messages[0],
              std::make_pair(std::string("Error opening USB device"), std::string("Could not open device")));
    EXPECT_EQ(Popups().messages[1],
              std::make_pair(std::string("Error writing USB Device"), std::string("Could not write to USB device")));
    // No group may both read and write it: there is nobody to join.
    EXPECT_EQ(result.reason, "Could not open " + port.toStdString() + ": Permission denied");
}

using DeviceFailurePanelTest = DeviceTest;

TEST_F(DeviceFailurePanelTest, AFailedTransferHidesThePanelAndItsLineOutlivesIt) {
    sim.fault = SimModule::Fault::Silent;
    Program(0);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_EQ(StatusLine(), "Module 1: The module did not answer");
    // The Close button and the close box hide the panel when it is up.
    for (bool box : {false, true}) {
        SCOPED_TRACE(box ? "close box" : "Close button");
        DisplayPanel(iPanelProgram);
        ASSERT_TRUE(PanelVisible(iPanelProgram));
        if (box) {
            QCloseEvent close;
            QApplication::sendEvent(GetPanelWidget(iPanelProgram), &close);
        } else {
            Click(PROGRAM_CLOSE, iPanelProgram);
        }
        EXPECT_FALSE(PanelVisible(iPanelProgram));
    }
    EXPECT_EQ(StatusLine(), "Module 1: The module did not answer");
}

TEST_F(DeviceFailurePanelTest, TheNextTransferStartsWithAnEmptyPanelAndAGoodOneHidesIt) {
    FillStore(21);
    ucTransition[10] = 63;
    Popups().confirmAnswers = {false};
    tap.onWrite = [this](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 1) sim.silentPackets = 1;
        return FT_OK;
    };
    Program(0); // page 1 goes unanswered: the panel keeps the last page in its label
    ASSERT_FALSE(PanelVisible(iPanelProgram));
    ASSERT_EQ(ProgressLabel(), "Programming page 1 (128 Bytes)");

    std::string label = "unseen", failure = "unseen";
    bool closable = true;
    tap.onWrite = [&](const Bytes& w) {
        if (w.size() == 3) { // the identification: nothing of the last run is left
            label = ProgressLabel();
            failure = FailureLine();
            closable = !ProgramAttribute(PROGRAM_CLOSE, ATTR_DIMMED);
        }
        return FT_OK;
    };
    const Program_Result result = Program_Run({});
    EXPECT_EQ(label, "");
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(closable); // no closing the panel under a running transfer
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(ProgramAttribute(PROGRAM_CLOSE, ATTR_DIMMED), 0);
}

// A page whose write failed and that the user gave up on is named by the write, with its reason.
TEST_F(DeviceFailurePanelTest, AGivenUpPageIsNamedByItsFailedWrite) {
    FillStore(22);
    tap.onWrite = [](const Bytes& w) { return w.size() == PACKET_BYTES && w[4] == 2 ? FT_IO_ERROR : FT_OK; };
    Popups().confirmAnswers = {false};
    Program(0);
    const std::string line = "page 3 of 512 was not acknowledged (Could not write to USB device: Input/output error)";
    EXPECT_EQ(FailureLine(), line);
    EXPECT_TRUE(Log().find("\nModule 1: " + line + "\n") != std::string::npos) << Log();
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED) << "the cable failed";
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
}

// A failure that a retry overcame is forgotten: the transfer went through.
TEST_F(DeviceFailurePanelTest, AFailureTheRetryOvercameLeavesNoLine) {
    FillStore(23);
    ucTransition[10] = 63;
    bool failed = false;
    tap.onWrite = [&failed](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 1 && !failed) {
            failed = true;
            return FT_IO_ERROR;
        }
        return FtStatus{FT_OK};
    };
    Popups().confirmAnswers = {true};
    const Program_Result result = Program_Run({});
    EXPECT_EQ(result.reason, "");
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    // the lamps went red for the page and green again once it went through
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_GREEN);
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_GREEN);
    EXPECT_EQ(FailureLine(), "");
}

} // namespace
