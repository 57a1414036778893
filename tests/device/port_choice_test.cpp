// Settings > Port…: the port programming uses, chosen from the ports the serial back end lists and
// remembered with QSettings, against two module simulators on pseudo-terminals; the Programming
// panel names the port each run used.
#include "app/app_fixture.h"
#include "device/device_fixture.h"
#include "app/port_dialog.h"
#include "app/settings.h"
#include "device/port_options.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "platform/usb/usb.h"
#include "support/module_sim.h"

#include <QTreeWidget>
#include <QDir>
#include <QLineEdit>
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
        for (auto& sim : sims) sim->Kill();
    }

    // A simulator on a pseudo-terminal, offered like --port PATH; returns its path.
    std::string StartSim() {
        sims.push_back(std::make_unique<Module_Sim>());
        const std::string path = sims.back()->Start({"--verbose"}).toStdString();
        EXPECT_FALSE(path.empty()) << "no path printed";
        if (path.empty()) return {};
        Add_Port_Options({path});
        return path;
    }
    // What simulator i was sent, once it has ended.
    QString SimLog(std::size_t i) {
        EXPECT_TRUE(sims[i]->Finish());
        return sims[i]->Log();
    }

    // The Port panel's list as it stands, and the choice shown.
    static std::vector<std::string> PortList() {
        std::vector<std::string> list;
        int n = 0;
        GetNumListItems(Port_Panel_Handle(), PORT_LIST, &n);
        for (int i = 0; i < n; ++i) {
            char text[512] = {};
            GetListItemText(Port_Panel_Handle(), PORT_LIST, i, text, sizeof text);
            list.emplace_back(text);
        }
        return list;
    }
    static int PortShown() {
        int row = -1;
        GetCtrlVal(Port_Panel_Handle(), PORT_LIST, &row);
        return row;
    }
    // Settings > Port…, the choice whose text starts with start clicked, then OK; its index.
    static int ChoosePort(const std::string& start) {
        Trigger(MENU_PORT);
        if (!PanelVisible(Port_Panel_Handle())) return -1;
        const std::vector<std::string> list = PortList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].rfind(start, 0) == 0) {
                auto* rows = qobject_cast<QTreeWidget*>(GetCtrlWidget(Port_Panel_Handle(), PORT_LIST));
                if (!rows) return -1;
                const QRect at = rows->visualItemRect(rows->topLevelItem(int(i)));
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at.center());
                if (PortShown() != int(i)) return -1;
                Click(PORT_OK, Port_Panel_Handle());
                return PanelVisible(Port_Panel_Handle()) ? -1 : int(i);
            }
        return -1;
    }
    // Settings > Port…, with path typed into the field, then OK.
    static void TypePort(const std::string& path) {
        Trigger(MENU_PORT);
        auto* field = qobject_cast<QLineEdit*>(GetCtrlWidget(Port_Panel_Handle(), PORT_PATH));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(path));
        Click(PORT_OK, Port_Panel_Handle());
    }
    static std::string PortProblem() {
        char text[256] = {};
        GetCtrlAttribute(Port_Panel_Handle(), PORT_PROBLEM, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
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

    std::vector<std::unique_ptr<Module_Sim>> sims;
};

TEST_F(PortChoiceTest, OffersAutomaticFirstThenEveryListedPortAndRemembersTheChoice) {
    const std::string a = StartSim(), b = StartSim();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    Trigger(MENU_PORT);
    ASSERT_TRUE(PanelVisible(Port_Panel_Handle()));
    const std::vector<std::string> list = PortList();
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], "Automatic (cable search)");
    EXPECT_EQ(PortShown(), 0) << "Automatic is the default";
    // the ports named with --port come first, in their order, described as given there
    EXPECT_EQ(list[1], a + ", given with --port");
    EXPECT_EQ(list[2], b + ", given with --port");
    // cancelled: nothing remembered
    Click(PORT_CANCEL, Port_Panel_Handle());
    EXPECT_FALSE(PanelVisible(Port_Panel_Handle()));
    EXPECT_EQ(Settings_Port(), "");

    ASSERT_EQ(ChoosePort(b), 2);
    EXPECT_EQ(Settings_Port(), b);
    QSettings file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("QOBrista/QOBrista.conf"),
                   QSettings::NativeFormat);
    EXPECT_EQ(file.value("programming/port").toString().toStdString(), b);
    // the list opens on the choice in effect, in this run and the next
    Trigger(MENU_PORT);
    EXPECT_EQ(PortShown(), 2);
    EXPECT_EQ(PortList()[2], b + ", given with --port, chosen in Settings");
    Click(PORT_CANCEL, Port_Panel_Handle());
    App_Shutdown();
    ASSERT_EQ(StartEditor(), 0);
    EXPECT_EQ(Settings_Port(), b);

    ASSERT_EQ(ChoosePort("Automatic"), 0);
    EXPECT_EQ(Settings_Port(), "");
    file.sync();
    EXPECT_FALSE(file.contains("programming/port"));
}

// Refresh lists a port plugged in while the panel is open; a typed path is checked when OK is
// pressed, and one that exists is taken and used by the next transfer.
TEST_F(PortChoiceTest, RefreshAndATypedPath) {
    const std::string a = StartSim();
    ASSERT_FALSE(a.empty());
    Trigger(MENU_PORT);
    // Automatic, the simulator, and whatever serial ports this machine has
    const std::size_t listed = PortList().size();
    ASSERT_GE(listed, 2u);
    EXPECT_EQ(PortList()[1], a + ", given with --port");
    const std::string b = StartSim();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(PortList().size(), listed) << "the list is as it was made";
    Click(PORT_REFRESH, Port_Panel_Handle());
    ASSERT_EQ(PortList().size(), listed + 1);
    EXPECT_EQ(PortList()[2], b + ", given with --port");
    Click(PORT_CANCEL, Port_Panel_Handle());

    ASSERT_NO_FATAL_FAILURE(TypePort("/dev/no-such-port-here"));
    EXPECT_TRUE(PanelVisible(Port_Panel_Handle())) << "a path that does not exist is not taken";
    EXPECT_EQ(PortProblem(), "no such port");
    EXPECT_EQ(Settings_Port(), "");
    Click(PORT_CANCEL, Port_Panel_Handle());

    // A pseudo-terminal the system does not list, typed as the user sees it printed.
    Usb_Clear_Ports();
    ASSERT_NO_FATAL_FAILURE(TypePort(b));
    EXPECT_FALSE(PanelVisible(Port_Panel_Handle()));
    EXPECT_EQ(Settings_Port(), b);
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "");
    EXPECT_EQ(PortLine(), "Port: " + b + ", chosen in Settings");
    EXPECT_EQ(SimLog(1), "identification\npage 0 ok\n");
    EXPECT_EQ(SimLog(0), "");
}

TEST_F(PortChoiceTest, ATransferUsesTheChosenPortAndThePanelNamesIt) {
    const std::string a = StartSim(), b = StartSim();
    ASSERT_FALSE(b.empty());

    // automatic: the cable search takes the first port that names the cable
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "");
    EXPECT_EQ(PortLine(), "Port: " + a + ", given with --port");

    // chosen: the second port, although the search would take the first
    ASSERT_EQ(ChoosePort(b), 2);
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), "");
    EXPECT_EQ(Transfer_Page_Count().written, 1);
    EXPECT_EQ(PortLine(), "Port: " + b + ", chosen in Settings");

    EXPECT_EQ(SimLog(0), "identification\npage 0 ok\n");
    EXPECT_EQ(SimLog(1), "identification\npage 0 ok\n");
}

TEST_F(PortChoiceTest, AChosenPortThatIsGoneFailsClearlyAndStaysOffered) {
    const std::string a = StartSim();
    ASSERT_FALSE(a.empty());
    const std::string gone = "/dev/ttyUSB97";
    Settings_Set_Port(gone);
    Trigger(MENU_PORT);
    const std::vector<std::string> list = PortList();
    ASSERT_EQ(PortShown(), int(list.size()) - 1);
    EXPECT_EQ(list.back(), gone + " (not attached), chosen in Settings");
    Click(PORT_CANCEL, Port_Panel_Handle());

    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(FailureLine(), Port_Missing_Line(gone));
    EXPECT_EQ(FailureLine(),
              "Port /dev/ttyUSB97 not found (the port chosen in Settings ▸ Port…; choose another or Automatic)");
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_EQ(StatusLine(), "Module 1: " + Port_Missing_Line(gone));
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

TEST(PortLine, NamesThePathAndWhereItCameFrom) {
    struct Case {
        const char* path;
        const char* description;
        Port_Origin origin;
        const char* line;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", "TTL232R-3V3", Port_Origin::Search, "Port: /dev/ttyUSB0 (TTL232R-3V3), found by its description TTL232R"},
        {"/dev/ttyUSB1", "FT232R USB UART", Port_Origin::Settings, "Port: /dev/ttyUSB1 (FT232R USB UART), chosen in Settings"},
        {"/dev/pts/4", "TTL232R (/dev/pts/4)", Port_Origin::Option, "Port: /dev/pts/4, given with --port"},
        {"", "TTL232R-3V3", Port_Origin::Search, "Port: TTL232R-3V3, found by its description TTL232R"},
    };
    for (const Case& c : cases) EXPECT_EQ(Port_Line(c.path, c.description, c.origin), c.line);
    EXPECT_TRUE(Is_Port_Option("/dev/pts/4", "TTL232R (/dev/pts/4)"));
    EXPECT_FALSE(Is_Port_Option("/dev/ttyUSB0", "TTL232R-3V3"));
    EXPECT_FALSE(Is_Port_Option("/dev/pts/4", "TTL232R (/dev/pts/5)"));
}

TEST(PortChoices, DescribeEachPortByWhereItCameFrom) {
    std::vector<Usb_Port_Info> ports(3);
    ports[0] = {"/dev/ttyS0", "ttyS0", -1, -1};
    ports[1] = {"/dev/ttyUSB0", "FT232R USB UART", 0x0403, 0x6001};
    ports[2] = {"/dev/ttyUSB1", "TTL232R-3V3", 0x0403, 0x6001};
    const Port_Choices c = Port_Choices_For(ports, "/dev/ttyUSB0");
    ASSERT_EQ(c.texts.size(), 4u);
    EXPECT_EQ(c.texts[0], "Automatic (cable search)");
    EXPECT_EQ(c.texts[1], "/dev/ttyS0 – ttyS0");
    EXPECT_EQ(c.texts[2], "/dev/ttyUSB0 – FT232R USB UART (USB 0403:6001), chosen in Settings");
    EXPECT_EQ(c.texts[3], "/dev/ttyUSB1 – TTL232R-3V3 (USB 0403:6001), found by its description TTL232R");
    EXPECT_EQ(c.paths, (std::vector<std::string>{"", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(c.current, 2);
    EXPECT_EQ(Port_Choices_For({}, "").texts, std::vector<std::string>{"Automatic (cable search)"});
}

} // namespace
