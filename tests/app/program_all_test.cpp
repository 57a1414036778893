// File > Program all modules… against module simulators on pseudo-terminals: with Settings > Ports
// for modules… giving each module its own simulator every memory ends up as its module's image
// and nothing is asked; on one cable the user is asked before each module after the first, and
// Cancel there leaves the other modules untouched.
#include "app/app_fixture.h"
#include "app/settings.h"
#include "device/port_options.h"
#include "exchange/module_image.h"
#include "platform/usb/usb.h"

#include <QFile>
#include <QProcess>

#include <array>
#include <cstdlib>
#include <string>

namespace {

struct Sim {
    QProcess process;
    std::string port;
    std::string memory;
};

struct ProgramAllTest : AppTest {
    std::array<Sim, 3> sims;
    std::string dir;

    void SetUp() override {
        AppTest::SetUp();
        dir = TempDir();
        Settings_Set_Fast_Transfer(true);
    }
    void TearDown() override {
        for (Sim& s : sims)
            if (s.process.state() != QProcess::NotRunning) {
                s.process.kill();
                s.process.waitForFinished(10000);
            }
        Usb_Clear_Ports();
        Settings_Set_Module_Ports({});
        Settings_Set_Port("");
        Settings_Set_Fast_Transfer(false);
    }
    void Start(Sim& s, const std::string& name) {
        s.memory = dir + "/" + name;
        s.process.start(QString::fromStdString(BinDir()) + "/qobrista-module-sim",
                        {"--memory-out", QString::fromStdString(s.memory)});
        ASSERT_TRUE(s.process.waitForStarted(10000));
        while (!s.process.canReadLine()) ASSERT_TRUE(s.process.waitForReadyRead(10000)) << "no path printed";
        s.port = s.process.readLine().trimmed().toStdString();
        // As qobrista --port PATH offers it.
        Add_Port_Options({s.port});
    }
    QByteArray Memory(Sim& s) {
        s.process.closeWriteChannel();
        EXPECT_TRUE(s.process.waitForFinished(10000));
        QFile file(QString::fromStdString(s.memory));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Three modules with pixels of their own, an end marker in frame 50.
    static void Make_Chain() {
        SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 2);
        Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
        for (int f = 0; f < 50; ++f)
            for (int m = 0; m < 3; ++m)
                Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, 8 * m + (f + 2 * m) % 8, (f / 8 + m) % 8,
                                static_cast<unsigned char>(m + 2));
        ucTransition[50] = END_MARKER;
    }
    static QByteArray Holding(int module) {
        const QByteArray image = Module_Image(module, false);
        return image + QByteArray(65536 - image.size(), '\xFF');
    }
};

TEST_F(ProgramAllTest, APortForEachModuleProgramsEveryModuleWithoutAQuestion) {
    Make_Chain();
    for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(Start(sims[k], "sim" + std::to_string(k)));
    // Settings > Ports for modules…: the simulators are listed first, in the order they were offered.
    Popups().choiceAnswers = {1, 2, 3};
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_MODULE_PORTS));
    ASSERT_EQ(Popups().choices.size(), 3u);
    EXPECT_EQ(Popups().choices[0].second[0], "None of its own (the one cable, moved from module to module)");
    EXPECT_EQ(Settings_Module_Ports(), (std::vector<std::string>{sims[0].port, sims[1].port, sims[2].port}));

    Popups().clear();
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_PROGRAM_ALL));
    EXPECT_TRUE(Popups().confirms.empty()) << "asked: " << Popups().confirms[0].second;
    ASSERT_FALSE(Popups().messages.empty());
    const auto& [title, summary] = Popups().messages.back();
    EXPECT_EQ(title, "Program all modules");
    for (int k = 1; k <= 3; ++k)
        EXPECT_NE(summary.find("Module " + std::to_string(k) + ": programmed ("), std::string::npos) << summary;
    char batch[64] = {};
    GetCtrlAttribute(iPanelProgram, PROGRAM_BATCH, ATTR_LABEL_TEXT, batch, sizeof batch);
    EXPECT_STREQ(batch, "Module 3 of 3") << "the last transfer's line beside the page bar";
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Memory(sims[k]) == Holding(k)) << "module " << k + 1;
    EXPECT_NE(Holding(0), Holding(1));
}

TEST_F(ProgramAllTest, OnOneCableCancelAfterTheFirstModuleLeavesTheOthersUntouched) {
    Make_Chain();
    ASSERT_NO_FATAL_FAILURE(Start(sims[0], "sim"));
    Settings_Set_Port(sims[0].port);
    Popups().confirmAnswers = {false}; // Cancel at the question before module 2
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_PROGRAM_ALL));
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "Program all modules");
    EXPECT_EQ(Popups().confirms[0].second, "Connect the cable to module 2, then press OK");
    ASSERT_FALSE(Popups().messages.empty());
    EXPECT_EQ(Popups().messages.back().second,
              "Module 1: programmed (" + Pages_Written_Text(Transfer_Page_Count()) +
                  ")\nModule 2: skipped (the run was stopped)\nModule 3: skipped (the run was stopped)");
    char batch[64] = {};
    GetCtrlAttribute(iPanelProgram, PROGRAM_BATCH, ATTR_LABEL_TEXT, batch, sizeof batch);
    EXPECT_STREQ(batch, "Module 1 of 3");
    // The module on the cable holds module 1's share and nothing of the others.
    EXPECT_TRUE(Memory(sims[0]) == Holding(0));

    // OK goes on: the same cable gets module 2, then Cancel before module 3.
    Popups().clear();
    Popups().confirmAnswers = {true, false};
    ASSERT_NO_FATAL_FAILURE(Start(sims[1], "sim1"));
    Settings_Set_Port(sims[1].port);
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_PROGRAM_ALL));
    ASSERT_EQ(Popups().confirms.size(), 2u);
    EXPECT_EQ(Popups().confirms[1].second, "Connect the cable to module 3, then press OK");
    EXPECT_TRUE(Memory(sims[1]) == Holding(1)) << "module 2 went over module 1 on the one cable";
}

// In German the run's own words are German, the count in the summary too; the module's failure
// lines (the system's fixed texts) would stay as written.
TEST_F(ProgramAllTest, InGermanTheQuestionAndTheSummaryAreInGerman) {
    struct Lang {
        std::string saved;
        bool had = false;
        Lang() {
            if (const char* v = std::getenv("LANG")) saved = v, had = true;
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
            setenv("LANG", "de_DE.UTF-8", 1);
        }
        ~Lang() {
            UnloadTranslation();
            if (had) setenv("LANG", saved.c_str(), 1);
            else unsetenv("LANG");
        }
    } german;
    ASSERT_EQ(LoadTranslation("qobrista"), 1) << "translations/qobrista_de.qm beside the executable";
    Make_Chain();
    ASSERT_NO_FATAL_FAILURE(Start(sims[0], "sim"));
    Settings_Set_Port(sims[0].port);
    Popups().confirmAnswers = {false};
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_PROGRAM_ALL));
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "Alle Module programmieren");
    EXPECT_EQ(Popups().confirms[0].second, "Schließen Sie das Kabel an Modul 2 an und drücken Sie dann OK");
    ASSERT_FALSE(Popups().messages.empty());
    const Page_Count pages = Transfer_Page_Count();
    EXPECT_EQ(Popups().messages.back().second, "Modul 1: programmiert (" + std::to_string(pages.written) + " von " +
                                                   std::to_string(pages.total) +
                                                   " Seiten geschrieben)\nModul 2: übersprungen (der Lauf wurde "
                                                   "angehalten)\nModul 3: übersprungen (der Lauf wurde angehalten)");
    char batch[64] = {};
    GetCtrlAttribute(iPanelProgram, PROGRAM_BATCH, ATTR_LABEL_TEXT, batch, sizeof batch);
    EXPECT_STREQ(batch, "Modul 1 von 3");
}

} // namespace
