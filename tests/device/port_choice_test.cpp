// Settings > Port…: the port programming uses, chosen from the ports the serial back end lists and
// remembered with QSettings, against two module simulators on pseudo-terminals; the Programming
// panel names the port each run used.
#include "app/app_fixture.h"
#include "app/settings.h"
#include "device/port_options.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "platform/usb/usb.h"

#include <QDir>
#include <QProcess>
#include <QSettings>

#include <memory>

namespace {

class PortChoiceTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        Usb_Set_Backend(nullptr);
        Usb_Clear_Ports();
        Settings_Set_Fast_Transfer(true);
        ucTransition[0] = END_MARKER; // one page
    }
    void TearDown() override {
        Usb_Clear_Ports();
        for (auto& sim : sims)
            if (sim->state() != QProcess::NotRunning) {
                sim->kill();
                sim->waitForFinished(10000);
            }
    }

    // A simulator on a pseudo-terminal, offered like --port PATH; returns its path.
    std::string StartSim() {
        sims.push_back(std::make_unique<QProcess>());
        QProcess& sim = *sims.back();
        sim.start(QString::fromStdString(BinDir()) + "/qobrista-module-sim", {"--verbose"});
        EXPECT_TRUE(sim.waitForStarted(10000));
        while (!sim.canReadLine())
            if (!sim.waitForReadyRead(10000)) return {};
        const std::string path = sim.readLine().trimmed().toStdString();
        Add_Port_Options({path});
        return path;
    }
    // What simulator i was sent, once it has ended.
    QString SimLog(std::size_t i) {
        sims[i]->closeWriteChannel();
        EXPECT_TRUE(sims[i]->waitForFinished(10000));
        return QString::fromUtf8(sims[i]->readAllStandardError());
    }

    // Settings > Port…, answered with the choice whose text starts with start; its index.
    static int ChoosePort(const std::string& start) {
        Popups().choiceAnswers.clear();
        const std::size_t asked = Popups().choices.size();
        // first look at the list without choosing, then choose
        Trigger(MENU_PORT);
        if (Popups().choices.size() != asked + 1) return -1;
        const std::vector<std::string>& list = Popups().choices.back().second;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].rfind(start, 0) == 0) {
                Popups().choiceAnswers.push_back(int(i));
                Trigger(MENU_PORT);
                return int(i);
            }
        return -1;
    }

    static std::string PortLine() {
        char text[256] = {};
        GetCtrlAttribute(iPanelProgram, PROGRAM_PORT, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }
    static std::string FailureLine() {
        char text[256] = {};
        GetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }

    std::vector<std::unique_ptr<QProcess>> sims;
};

TEST_F(PortChoiceTest, OffersAutomaticFirstThenEveryListedPortAndRemembersTheChoice) {
    const std::string a = StartSim(), b = StartSim();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    Trigger(MENU_PORT);
    ASSERT_EQ(Popups().choices.size(), 1u);
    EXPECT_EQ(Popups().choices[0].first, "Port");
    const std::vector<std::string> list = Popups().choices[0].second;
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], "Automatic (cable search)");
    EXPECT_EQ(Popups().choiceCurrents[0], 0) << "Automatic is the default";
    // the ports named like --port come first, in their order; the search would take the first
    EXPECT_EQ(list[1], a + " – TTL232R (" + a + "), the cable search's pick");
    EXPECT_EQ(list[2], b + " – TTL232R (" + b + ")");
    // cancelled: nothing remembered
    EXPECT_EQ(Settings_Port(), "");

    ASSERT_EQ(ChoosePort(b), 2);
    EXPECT_EQ(Settings_Port(), b);
    QSettings file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("QOBrista/QOBrista.conf"),
                   QSettings::NativeFormat);
    EXPECT_EQ(file.value("programming/port").toString().toStdString(), b);
    // the list opens on the choice in effect, in this run and the next
    Trigger(MENU_PORT);
    EXPECT_EQ(Popups().choiceCurrents.back(), 2);
    App_Shutdown();
    ASSERT_EQ(StartEditor(), 0);
    EXPECT_EQ(Settings_Port(), b);

    ASSERT_EQ(ChoosePort("Automatic"), 0);
    EXPECT_EQ(Settings_Port(), "");
    file.sync();
    EXPECT_FALSE(file.contains("programming/port"));
}

TEST_F(PortChoiceTest, ATransferUsesTheChosenPortAndThePanelNamesIt) {
    const std::string a = StartSim(), b = StartSim();
    ASSERT_FALSE(b.empty());

    // automatic: the cable search takes the first port that names the cable
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "");
    EXPECT_EQ(PortLine(), "Port: " + a + ", found by the cable search");

    // chosen: the second port, although the search would take the first
    ASSERT_EQ(ChoosePort(b), 2);
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "");
    EXPECT_EQ(Transfer_Page_Count().written, 1);
    EXPECT_EQ(PortLine(), "Port: " + b + ", chosen in Settings ▸ Port…");

    EXPECT_EQ(SimLog(0), "identification\npage 0 ok\n");
    EXPECT_EQ(SimLog(1), "identification\npage 0 ok\n");
}

TEST_F(PortChoiceTest, AChosenPortThatIsGoneFailsClearlyAndStaysOffered) {
    const std::string a = StartSim();
    ASSERT_FALSE(a.empty());
    const std::string gone = "/dev/ttyUSB97";
    Settings_Set_Port(gone);
    Trigger(MENU_PORT);
    const std::vector<std::string> list = Popups().choices.back().second;
    ASSERT_EQ(Popups().choiceCurrents.back(), int(list.size()) - 1);
    EXPECT_EQ(list.back(), gone + " (not attached)");

    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), Port_Missing_Line(gone));
    EXPECT_EQ(FailureLine(),
              "Port /dev/ttyUSB97 not found (the port chosen in Settings ▸ Port…; choose another or Automatic)");
    EXPECT_TRUE(PanelVisible(iPanelProgram));
    // the cable on the other port was left alone
    EXPECT_EQ(SimLog(0), "");
}

TEST(PortIndex, FindsThePathAmongTheListed) {
    static const std::vector<std::string> paths = {"/dev/ttyUSB0", "/dev/pts/3", ""};
    auto pathOf = [](int i) { return paths[std::size_t(i)]; };
    EXPECT_EQ(Port_Index("/dev/pts/3", 3, pathOf), 1);
    EXPECT_EQ(Port_Index("/dev/ttyUSB0", 3, pathOf), 0);
    EXPECT_EQ(Port_Index("/dev/ttyUSB1", 3, pathOf), -1);
    EXPECT_EQ(Port_Index("/dev/pts/3", 1, pathOf), -1) << "only the listed count is looked at";
}

TEST(PortLine, NamesThePathAndHowItWasFound) {
    EXPECT_EQ(Port_Line("/dev/ttyUSB0", "TTL232R-3V3", false), "Port: /dev/ttyUSB0 (TTL232R-3V3), found by the cable search");
    EXPECT_EQ(Port_Line("/dev/ttyUSB1", "FT232R USB UART", true),
              "Port: /dev/ttyUSB1 (FT232R USB UART), chosen in Settings ▸ Port…");
    EXPECT_EQ(Port_Line("/dev/pts/4", "TTL232R (/dev/pts/4)", false), "Port: /dev/pts/4, found by the cable search");
    EXPECT_EQ(Port_Line("", "TTL232R-3V3", false), "Port: TTL232R-3V3, found by the cable search");
}

TEST(PortChoices, MarkTheSearchsPickAndTheUsbIds) {
    std::vector<Usb_Port_Info> ports(3);
    ports[0] = {"/dev/ttyS0", "ttyS0", -1, -1};
    ports[1] = {"/dev/ttyUSB0", "FT232R USB UART", 0x0403, 0x6001};
    ports[2] = {"/dev/ttyUSB1", "TTL232R-3V3", 0x0403, 0x6001};
    const Port_Choices c = Port_Choices_For(ports, "/dev/ttyUSB0");
    ASSERT_EQ(c.texts.size(), 4u);
    EXPECT_EQ(c.texts[0], "Automatic (cable search)");
    EXPECT_EQ(c.texts[1], "/dev/ttyS0 – ttyS0");
    EXPECT_EQ(c.texts[2], "/dev/ttyUSB0 – FT232R USB UART (USB 0403:6001)");
    EXPECT_EQ(c.texts[3], "/dev/ttyUSB1 – TTL232R-3V3 (USB 0403:6001), the cable search's pick");
    EXPECT_EQ(c.paths, (std::vector<std::string>{"", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(c.current, 2);
    EXPECT_EQ(Port_Choices_For({}, "").texts, std::vector<std::string>{"Automatic (cable search)"});
}

} // namespace
