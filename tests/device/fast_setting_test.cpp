// The program buttons read Settings > Fast transfer when a transfer starts; the Programming panel
// shows the pacing of the run.
#include "app/settings.h"
#include "device/device_fixture.h"

#include <QTimer>

namespace {

// Runs whole transfers through the program button and tells the two pacings apart by virtual clock
// time, driver latency and panel label. The write hook acts in mid-transfer, either reading the
// label or switching the menu item. Clock and packet count run on across both clicks of a test, so
// later checks use differences or sums.
struct DeviceFastSettingTest : DeviceTest {
    static std::string PacingLabel() {
        char text[64] = {};
        GetCtrlAttribute(iPanelProgram, PROGRAM_PACING, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }
    static bool Checked() {
        int v = -1;
        GetMenuBarAttribute(iPanelMain, MENU_FAST_TRANSFER, ATTR_CHECKED, &v);
        return v == 1;
    }
};

TEST_F(DeviceFastSettingTest, TheProgramButtonUsesThePacingChosenInTheSettingsMenu) {
    FillStore(31);
    ucTransition[100] = 63; // stream byte 2524: 20 pages
    std::vector<std::string> labels;
    tap.onWrite = [&labels](const Bytes& w) {
        // Byte 4 is 0 only in the first of the 20 page packets, so each run adds one label, read
        // while it is under way.
        if (w.size() == PACKET_BYTES && w[4] == 0) labels.push_back(PacingLabel());
        return FT_OK;
    };

    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    ASSERT_TRUE(Checked());
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(sim.packets.size(), 20u);
    EXPECT_EQ(sim.latency, 1);
    EXPECT_EQ(Clock_Ms(), 200); // no page waited
    const std::int64_t fastEnd = Clock_Ms();

    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    ASSERT_FALSE(Checked());
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(sim.packets.size(), 40u);
    EXPECT_EQ(sim.latency, 16);
    // Identification takes 200 ms in either pacing; standard adds 105 ms a page, so 200 + 2100 =
    // 2300 ms.
    EXPECT_EQ(Clock_Ms() - fastEnd, 200 + 20 * 105);

    EXPECT_EQ(labels, (std::vector<std::string>{"Pacing: fast", "Pacing: standard"}));
    EXPECT_TRUE(Memory(20 * 128) == ExpectedMemory(0, 0, {}));
}

TEST_F(DeviceFastSettingTest, AChoiceMadeDuringATransferIsForTheNextOne) {
    FillStore(32);
    ucTransition[100] = 63;
    bool toggled = false;
    tap.onWrite = [&toggled](const Bytes& w) {
        // The flag keeps a repeated page 2 from switching the setting back.
        if (w.size() == PACKET_BYTES && w[4] == 2 && !toggled) {
            toggled = true;
            // chosen from the menu while pages go out (events run between pages)
            QTimer::singleShot(0, [] { GetMenuItemAction(iPanelMain, MENU_FAST_TRANSFER)->trigger(); });
        }
        return FT_OK;
    };
    Click(MAIN_PROGRAM_0);
    ASSERT_TRUE(toggled);
    EXPECT_TRUE(Checked());
    EXPECT_TRUE(Settings_Fast_Transfer());
    EXPECT_EQ(Clock_Ms(), 200 + 20 * 105); // the whole run kept standard pacing
    EXPECT_EQ(PacingLabel(), "Pacing: standard");

    tap.onWrite = nullptr;
    // No menu action comes before this click, so fast pacing here comes from the choice made
    // during the first run.
    Click(MAIN_PROGRAM_0);
    EXPECT_EQ(PacingLabel(), "Pacing: fast");
    EXPECT_EQ(sim.latency, 1);
}

} // namespace
