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
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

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

// Where the GIF cannot be made beside the old file (a read-only mount of its folder, the file itself
// writable), it is written in place; cancelled after its bytes reached the file, the old file is put
// back as it was, and its copy in the state folder goes.
TEST_F(GifEditorTest, CancelLeavesTheOldFileWhereItIsWrittenInPlace) {
    const std::string folder = dir + "/real", at = dir + "/seen";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QFile old(QString::fromStdString(folder + "/anim.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old GIF");
    old.close();
    const ReadOnlyFolderMount mount(folder, at, "anim.gif");
    if (!mount.error.empty()) GTEST_SKIP() << "needs a read-only bind mount: " << mount.error;
    // Eight modules of varied pixels: the bytes before the cancel are more than the run-time holds back.
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < FRAME_BYTES; ++i)
            ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>((f * 131 + i * 71) % 251);
    ucTransition[12] = 0;
    ucTransition[40] = END_MARKER;

    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, at + "/anim.gif"});
    Popups().cancelProgressAt = 30;
    Choose_Export();
    EXPECT_TRUE(Popups().messages.empty()) << Popups().messages[0].second;
    EXPECT_EQ(Popups().progressSteps.back(), 30);
    EXPECT_EQ(Read(folder + "/anim.gif"), "the old GIF");
    EXPECT_TRUE(QDir(QString::fromStdString(UserStateFolder())).entryList(QDir::Files).isEmpty());

    // Not cancelled, the GIF takes the file's place there, whole.
    Popups().clear();
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, at + "/anim.gif"});
    Choose_Export();
    EXPECT_TRUE(Popups().messages.empty()) << Popups().messages[0].second;
    QBuffer expected;
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    std::string error;
    ASSERT_EQ(Export_Gif(expected, Gif_Options{}, error), GIF_DONE) << error;
    EXPECT_TRUE(Read(folder + "/anim.gif") == expected.data());
    EXPECT_TRUE(QDir(QString::fromStdString(UserStateFolder())).entryList(QDir::Files).isEmpty());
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

TEST_F(GifEditorTest, TheProgressWindowShowsForALongExportAndItsCancelButtonStopsIt) {
    // The real Qt window: a long export (eight modules of random pixels, many frames) shows it
    // after a moment, and a click on its Cancel button ends the export without a file.
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    unsigned seed = 77;
    for (int i = 0; i < STORE_FRAMES * FRAME_BYTES; ++i)
        ucWorkspace[i] = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    for (int f = 0; f < STORE_FRAMES; ++f) ucTransition[f] = static_cast<unsigned char>(f % 4 << FADE_SHIFT);

    // The file dialog answered at once, the progress window Qt's own.
    struct Answer_Then_Qt : RecordingPopups {
        PopupHandler* qt = nullptr;
        PopupHandler* Qt_Handler() {
            if (!qt) {
                SetPopupHandler(nullptr);
                qt = GetPopupHandler();
                SetPopupHandler(this);
            }
            return qt;
        }
        void progressStart(const std::string& title, const std::string& text, int total) override {
            Qt_Handler()->progressStart(title, text, total);
        }
        bool progress(int done) override { return Qt_Handler()->progress(done); }
        void progressEnd() override { Qt_Handler()->progressEnd(); }
    } handler;
    const std::string path = dir + "/long.gif";
    handler.fileAnswers.push_back({FILE_SELECT_NEW, path});
    bool shown = false;
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            shown = true;
            title = dialog->windowTitle();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text().remove('&') == "Cancel") QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    poll.start(50);
    struct Restore {
        ~Restore() { SetPopupHandler(&Popups()); }
    } restore;
    SetPopupHandler(&handler);
    Choose_Export();
    poll.stop();
    SetPopupHandler(&Popups());
    EXPECT_TRUE(shown) << "no progress window";
    EXPECT_EQ(title, "Export GIF");
    EXPECT_TRUE(handler.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_TRUE(QDir(QString::fromStdString(dir)).isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible()) << "the progress window stays open";
}

} // namespace
