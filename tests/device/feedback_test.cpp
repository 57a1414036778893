// What programming tells the user, through the program button and the Programming panel against
// the module simulator on a pseudo-terminal: the lamps as the screen shows them while the module is
// asked and while "Retry?" is up, the panel's result line at that moment, and the one line every
// run leaves in the Log and the main window's status bar after the panel is gone.
#include "app/settings.h"
#include "device/device_fixture.h"
#include "support/module_sim.h"

#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <ostream>

namespace {

// The colour of an LED's lamp as the screen holds it (the flushed backing store of its window);
// -1 without a window, -2 when nothing of it has reached the screen.
int LampOnScreen(int led) {
    QWidget* lamp = GetCtrlWidget(iPanelProgram, led);
    QWidget* window = GetPanelWidget(iPanelProgram);
    if (!lamp || !window || !window->windowHandle() || !window->isVisible()) return -1;
    const QPixmap shot = window->windowHandle()->screen()->grabWindow(window->winId());
    if (shot.isNull()) return -2;
    const QPoint centre = lamp->mapTo(window, QPoint(12, lamp->height() / 2));
    return static_cast<int>(shot.toImage().pixel(centre) & 0xFFFFFF);
}

std::string Label(int control) {
    char text[512] = {};
    GetCtrlAttribute(iPanelProgram, control, ATTR_LABEL_TEXT, text, sizeof text);
    return text;
}

int Colour(int led) {
    int c = -1;
    GetCtrlAttribute(iPanelProgram, led, ATTR_OFF_COLOR, &c);
    return c;
}

// What the screen showed while the module was asked who it is: the identification's 100 ms wait.
struct Asking {
    static inline bool seen = false;
    static inline int moduleLamp = -3, cableLamp = -3;
    static inline bool panelUp = false;
    static void Observe(unsigned ms) {
        if (ms != IDENTIFY_WAIT_MS || seen) return;
        seen = true;
        panelUp = GetPanelWidget(iPanelProgram)->isVisible();
        moduleLamp = LampOnScreen(PROGRAM_MODULE_LED);
        cableLamp = LampOnScreen(PROGRAM_DEVICE_LED);
    }
};

// The "Retry?" question, answered no, with what the panel showed while it was up.
struct Retry_Watch : RecordingPopups {
    std::string line;
    int moduleLamp = -3, cableLamp = -3;
    bool confirm(const std::string& title, const std::string& text) override {
        confirms.emplace_back(title, text);
        if (title == "Communication error!") {
            line = Label(PROGRAM_FAILURE);
            moduleLamp = LampOnScreen(PROGRAM_MODULE_LED);
            cableLamp = LampOnScreen(PROGRAM_DEVICE_LED);
        }
        return false;
    }
};

class FeedbackTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Usb_Set_Backend(nullptr);
        Usb_Clear_Ports();
        Asking::seen = false;
        Asking::moduleLamp = Asking::cableLamp = -3;
        Set_Sleep_Observer(Asking::Observe);
        ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
        ucTransition[25] = END_MARKER; // stream byte 649: pages 0 to 5
    }
    void TearDown() override {
        SetPopupHandler(&Popups());
        Set_Sleep_Observer(nullptr);
        Usb_Clear_Ports();
        Settings_Set_Fast_Transfer(false);
    }
    void Start(const QStringList& args) {
        const QString port = sim.Start(args);
        ASSERT_TRUE(port.startsWith("/dev/")) << port.toStdString();
        Usb_Add_Port(sim.Port_Path(), "TTL232R (" + sim.Port_Path() + ")");
    }
    // The one line the run left: the Log's last entry and the status bar say the same.
    static std::string EndLine() {
        const std::string log = Log();
        EXPECT_EQ(log.rfind("New\n\n", 0), 0u) << log;
        const std::string line = log.size() > 6 ? log.substr(5, log.size() - 6) : std::string();
        EXPECT_EQ(log, "New\n\n" + line + "\n") << "one line for the run";
        EXPECT_EQ(StatusLine(), line);
        EXPECT_FALSE(PanelVisible(iPanelProgram)) << "the panel is hidden at the end of the call";
        return line;
    }
    Module_Sim sim;
};

TEST_F(FeedbackTest, ASuccessSaysHowManyPagesInHowLong) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "standard");
        ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
        Asking::seen = false;
        Settings_Set_Fast_Transfer(fast);
        Click(MAIN_PROGRAM_0);
        // The panel was on the screen before the module answered, the module's lamp still dark.
        ASSERT_TRUE(Asking::seen);
        EXPECT_TRUE(Asking::panelUp);
        EXPECT_EQ(Asking::moduleLamp, LED_DARK);
        EXPECT_EQ(Asking::cableLamp, LED_GREEN);
        const QRegularExpression done(QString("^Module 1 programmed: 6 of 6 pages in \\d+\\.\\d s \\(%1\\)$")
                                          .arg(fast ? "fast" : "standard"));
        const std::string line = EndLine();
        EXPECT_TRUE(done.match(QString::fromStdString(line)).hasMatch()) << line;
        EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_GREEN);
        EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_GREEN);
        EXPECT_EQ(Label(PROGRAM_PAGES), "page 6 of 6 to send");
        EXPECT_EQ(Label(PROGRAM_PROGRESS), "Programming page 5 (640 Bytes)");
        EXPECT_EQ(Label(PROGRAM_FAILURE), "");
    }
}

struct EndCase {
    const char* name;
    QStringList simArgs;
    const char* line;      // the end line (a regular expression)
    bool retryAsked;       // "Retry?" was put
    const char* retryLine; // the panel's line while it was up
    int moduleLamp, cableLamp;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
class FeedbackEndTest : public FeedbackTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(FeedbackEndTest, TheLampsAndTheLineSayHowItEnded) {
    const EndCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.simArgs));
    Retry_Watch watch;
    SetPopupHandler(&watch);
    Click(MAIN_PROGRAM_0);
    SetPopupHandler(&Popups());
    ASSERT_TRUE(Asking::seen);
    EXPECT_EQ(Asking::moduleLamp, LED_DARK) << "no lamp before the module answered";
    const std::string line = EndLine();
    EXPECT_TRUE(QRegularExpression(c.line).match(QString::fromStdString(line)).hasMatch()) << line;
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), c.moduleLamp);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), c.cableLamp);
    ASSERT_EQ(watch.confirms.size(), c.retryAsked ? 1u : 0u);
    if (c.retryAsked) {
        EXPECT_EQ(watch.line, c.retryLine);
        EXPECT_EQ(watch.moduleLamp, LED_RED) << "the screen showed the lamp red while Retry? was up";
    }
    // Nothing after a failed identification: no page went out (the simulator logs what it is sent).
    if (!c.retryAsked && c.simArgs.contains("--verbose")) {
        ASSERT_TRUE(sim.Finish());
        const QString log = sim.Log();
        EXPECT_TRUE(log.contains("identification")) << log.toStdString();
        EXPECT_FALSE(log.contains("page")) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FeedbackEndTest,
    ::testing::Values(
        EndCase{"Silent", {"--silent"}, "^Module 1: The module did not answer$", false, "", LED_RED, LED_GREEN},
        // a module that answers page packets only: the call ends at the identification
        EndCase{"NoIdentification", {"--no-id", "--verbose"}, "^Module 1: The module did not answer$", false, "",
                LED_RED, LED_GREEN},
        EndCase{"Late",
                {"--late", "300", "--verbose"},
                "^Module 1: The module answered after (29|30|31|32|33|34)0 ms; the module must answer within 100 ms$",
                false, "", LED_RED, LED_GREEN},
        EndCase{"PageUnacknowledged", {"--silent-after", "3"},
                "^Module 1: page 4 of 6 was not acknowledged \\(the module did not answer\\)$", true,
                "Page 4 of 6 was not acknowledged (the module did not answer)", LED_RED, LED_GREEN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackTest, ACancelSaysAfterWhichPage) {
    ucTransition[25] = 0; // the whole module
    ASSERT_NO_FATAL_FAILURE(Start({}));
    QTimer::singleShot(700, [] { Click(PROGRAM_CANCEL, iPanelProgram); });
    Click(MAIN_PROGRAM_0);
    ASSERT_TRUE(Program_Cancelled());
    const int done = Transfer_Page_Count().written; // as far as a loaded machine came in 0.7 s
    ASSERT_LT(done, 512);
    EXPECT_EQ(EndLine(), "Module 1: cancelled after page " + std::to_string(done) + " of 512");
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_GREEN);
}

// The cable pulled while pages go out: the simulator's terminal is gone under the transfer.
TEST_F(FeedbackTest, APulledCableTurnsTheCableLampRed) {
    ucTransition[25] = 0;
    ASSERT_NO_FATAL_FAILURE(Start({}));
    QTimer::singleShot(500, [this] { sim.Kill(); });
    Retry_Watch watch;
    SetPopupHandler(&watch);
    Click(MAIN_PROGRAM_0);
    SetPopupHandler(&Popups());
    const std::string line = EndLine();
    EXPECT_TRUE(QRegularExpression("^Module 1: page \\d+ of 512 was not acknowledged \\(Could not (write to USB "
                                   "device|read from device): .+\\)$")
                    .match(QString::fromStdString(line))
                    .hasMatch())
        << line;
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED);
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
    ASSERT_EQ(watch.confirms.size(), 1u);
    EXPECT_EQ(watch.cableLamp, LED_RED);
    EXPECT_EQ(watch.line.rfind("Page ", 0), 0u) << watch.line;
}

// A module that answers, but not "OK": its words are quoted.
TEST(FeedbackLines, AnAnswerThatIsNoAcknowledgementIsQuoted) {
    EXPECT_EQ(Answer_Text("NO\r\n"), "NO");
    EXPECT_EQ(Answer_Text(std::string("x\x01y", 3)), "x?y");
    EXPECT_EQ(Answer_Text(std::string(30, 'A')), std::string(24, 'A') + "…");
    EXPECT_EQ(Answer_Text(""), "");
    EXPECT_EQ(Unacknowledged_Line(5, 58, "the module answered 'NO'"),
              "page 5 of 58 was not acknowledged (the module answered 'NO')");
    Program_Result done;
    done.end = Program_End::Done;
    done.pages = {6, 6};
    done.ms = 700;
    done.pacing = PACING_FAST;
    EXPECT_EQ(Program_End_Line(0, done), "Module 1 programmed: 6 of 6 pages in 0.7 s (fast)");
    Program_Result cancelled;
    cancelled.end = Program_End::Cancelled;
    cancelled.pages = {17, 58};
    EXPECT_EQ(Program_End_Line(0, cancelled), "Module 1: cancelled after page 17 of 58");
    Program_Result failed;
    failed.reason = Unacknowledged_Line(5, 58, "the module answered 'NO'");
    EXPECT_EQ(Program_End_Line(0, failed), "Module 1: page 5 of 58 was not acknowledged (the module answered 'NO')");
    EXPECT_EQ(Pages_To_Send_Text(4, 6), "page 5 of 6 to send");
    EXPECT_EQ(Late_Line(300), "The module answered after 300 ms; the module must answer within 100 ms");
}

// The same answer from the module of the virtual clock, through the program button.
using FeedbackSimTest = DeviceTest;

TEST_F(FeedbackSimTest, AModuleThatAnswersNoIsNamedInTheLine) {
    ucTransition[25] = END_MARKER;
    ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
    tap.onWrite = [this](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 4) sim.okText = "NO";
        return FT_OK;
    };
    Popups().confirmAnswers = {false};
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "page 5 of 6 was not acknowledged (the module answered 'NO')");
    EXPECT_EQ(Log(), "New\n\nModule 1: page 5 of 6 was not acknowledged (the module answered 'NO')\n");
    EXPECT_EQ(StatusLine(), "Module 1: page 5 of 6 was not acknowledged (the module answered 'NO')");
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_GREEN);
}

// A late identification on the virtual clock: named to the millisecond, and the pause is the same.
TEST_F(FeedbackSimTest, ALateIdentificationIsNamedAsLate) {
    sim.fault = SimModule::Fault::Late;
    sim.lateMs = 300;
    const std::int64_t start = Clock_Ms();
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "The module answered after 300 ms; the module must answer within 100 ms");
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
    EXPECT_TRUE(sim.packets.empty());
    // the 100 ms wait, listening until the answer came (the read after it), the 4 s pause
    EXPECT_GE(Clock_Ms() - start, 300 + 4000);
    EXPECT_LE(Clock_Ms() - start, 100 + IDENTIFY_LISTEN_MS + 100 + 4000);
}

} // namespace
