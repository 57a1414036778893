// Settings > Fast transfer: a checkable menu item whose choice QSettings keeps between runs.
#include "app/app_fixture.h"
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

using SettingsTest = AppTest;

bool Checked(int item) {
    int v = -1;
    EXPECT_EQ(GetMenuBarAttribute(iPanelMain, item, ATTR_CHECKED, &v), 0);
    return v == 1;
}

// The file the choice is kept in, under the configuration folder this test process was given.
QString Settings_File() {
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("QOBrista/QOBrista.conf");
}

TEST_F(SettingsTest, FastTransferStartsOffAndIsKeptWhenChosen) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
    EXPECT_FALSE(Checked(MENU_FAST_TRANSFER));
    EXPECT_FALSE(Settings_Fast_Transfer());
    EXPECT_FALSE(QFile::exists(Settings_File()));

    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    EXPECT_TRUE(Checked(MENU_FAST_TRANSFER));
    EXPECT_TRUE(Settings_Fast_Transfer());
    // written through to the file, where another run of the editor reads it
    QSettings file(Settings_File(), QSettings::NativeFormat);
    EXPECT_TRUE(file.value("programming/fast_transfer").toBool());

    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    EXPECT_FALSE(Checked(MENU_FAST_TRANSFER));
    EXPECT_FALSE(Settings_Fast_Transfer());
    file.sync();
    EXPECT_FALSE(file.value("programming/fast_transfer").toBool());
}

TEST_F(SettingsTest, StartUpShowsTheChoiceOfTheLastRun) {
    ASSERT_NO_FATAL_FAILURE(Trigger(MENU_FAST_TRANSFER));
    App_Shutdown();
    ASSERT_EQ(StartEditor(), 0);
    EXPECT_TRUE(Checked(MENU_FAST_TRANSFER));

    Settings_Set_Fast_Transfer(false);
    App_Shutdown();
    ASSERT_EQ(StartEditor(), 0);
    EXPECT_FALSE(Checked(MENU_FAST_TRANSFER));
}

} // namespace
