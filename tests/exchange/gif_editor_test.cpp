// File ▸ Export GIF… in the editor: the dialog, the same GIF the export code writes, the progress
// window and its Cancel, and a failure told in a message, with no file left behind.
#include "app/panels.h"
#include "document/store.h"
#include "exchange/gif_export.h"
#include "platform/ui/ui_qt.h"
#include "support/editor.h"
#include "support/gif_read.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <string>

namespace {

class GifEditorTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        Popups().clear();
        ASSERT_EQ(StartEditor(), 0);
        SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_ENABLED, 0);
        dir = TempDir();
        for (int f = 0; f < 12; ++f) {
            Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, f, f % 8, 1 + f % 7);
            ucTransition[f] = static_cast<unsigned char>((f % 4) << FADE_SHIFT | f % 3);
        }
        ucTransition[12] = END_MARKER;
    }
    static void Choose_Export() {
        QAction* action = GetMenuItemAction(iPanelMain, MENU_EXPORT_GIF);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    static QByteArray Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(GifEditorTest, TheFileMenuExportsTheLoopWithProgress) {
    // The item sits in the File menu.
    QMenu* file = nullptr;
    for (QAction* menu : GetPanelMenuBar(iPanelMain)->actions())
        if (menu->menu() && menu->text().remove('&') == "File") file = menu->menu();
    ASSERT_NE(file, nullptr);
    QAction* item = GetMenuItemAction(iPanelMain, MENU_EXPORT_GIF);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(file->actions().contains(item));
    EXPECT_EQ(item->text().remove('&'), "Export GIF…");
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+E"));

    const std::string path = dir + "/menu.gif";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
    iFrame = 5;
    ucPlayFlag = 1;
    Choose_Export();
    EXPECT_EQ(ucPlayFlag, 0) << "an export stops playback";
    EXPECT_EQ(iFrame, 5);
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].title, "Export GIF");
    EXPECT_EQ(Popups().fileRequests[0].buttonKind, FILE_SELECT_SAVE);
    EXPECT_EQ(Popups().fileRequests[0].filter, "*.gif");
    EXPECT_TRUE(Popups().messages.empty()) << Popups().messages[0].second;

    ASSERT_EQ(Popups().progressStarts.size(), 1u);
    EXPECT_EQ(Popups().progressStarts[0], std::make_pair(std::string("Export GIF"), 12));
    EXPECT_FALSE(Popups().progressOpen);
    ASSERT_FALSE(Popups().progressSteps.empty());
    EXPECT_EQ(Popups().progressSteps.back(), 12);

    // The same GIF as the export code writes with its defaults.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::string error;
    ASSERT_EQ(Export_Gif(buffer, Gif_Options{}, error), GIF_DONE) << error;
    EXPECT_EQ(Read(path), buffer.data());
    const Gif_Read gif = Gif_Decode_File(path);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(QSize(gif.width, gif.height), QSize(256, 128));
}

TEST_F(GifEditorTest, CancelLeavesNoFileAndNoMessage) {
    const std::string path = dir + "/cancelled.gif";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
    Popups().cancelProgressAt = 4;
    Choose_Export();
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_FALSE(Popups().progressOpen);
    EXPECT_EQ(Popups().progressSteps.back(), 4);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_TRUE(QDir(QString::fromStdString(dir)).isEmpty());

    // A cancelled dialog exports nothing.
    Popups().clear();
    Choose_Export();
    EXPECT_TRUE(Popups().progressStarts.empty());
    EXPECT_TRUE(QDir(QString::fromStdString(dir)).isEmpty());
}

TEST_F(GifEditorTest, FailuresAreToldAndKeepTheOldFile) {
    const std::string missing = dir + "/no such folder/x.gif";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, missing});
    Choose_Export();
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "Export GIF");
    EXPECT_EQ(Popups().messages[0].second.rfind("Cannot export the GIF: cannot write ", 0), 0u)
        << Popups().messages[0].second;

    // Nothing to export: no end marker and no pixels.
    Workspace_Clear();
    const std::string old = dir + "/old.gif";
    QFile file(QString::fromStdString(old));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    Popups().clear();
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, old});
    Choose_Export();
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].second,
              "Cannot export the GIF: no frames to export: there is no end marker and no frame holds pixels.");
    EXPECT_EQ(Read(old), "old");
}

} // namespace
