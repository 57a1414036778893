// File ▸ Save without a dialog, Save… with the dialog, Open recent, where the exchange dialogs open,
// and a failed Open that names its file: through the menu's own actions and their keys.
#include "app/app_fixture.h"
#include "app/file_menu.h"
#include "app/open_file.h"
#include "app/settings.h"
#include "project/project_file.h"
#include "project/recovery.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QStandardPaths>

#include <string>
#include <memory>
#include <vector>

namespace {

// An unreadable or absent file comes back as an empty array, the same as an empty file, so a
// comparison with a packed image fails on a missing file without a separate check.
QByteArray Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Packs the animation as it stands at this moment, so a test can compare a saved file byte for
// byte. The call must come after the edits it is meant to include.
QByteArray Current_Image() {
    // A megabyte is large for a stack frame, so the buffer is static and each call overwrites it.
    // The QByteArray built below copies its bytes, so an earlier result survives the next call.
    static unsigned char image[1000000];
    const long length = Project_Pack_Current(image);
    return QByteArray(reinterpret_cast<const char*>(image), static_cast<int>(length));
}

// The tests script the dialogs through Popups(): answers are queued before the action that asks
// for them, and the requests and messages recorded there are read afterwards. Clearing it between
// steps keeps the counts to the step under test.
class FileMenuTest : public AppTest {
  public:
    static std::string Title() { return GetPanelWidget(iPanelMain)->windowTitle().toStdString(); }
    // Saves the animation under path through File ▸ Save…'s dialog.
    static void SaveAs(const std::string& path) {
        Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
        Trigger(MENU_SAVE);
        // An answer still queued would mean the dialog never asked, and it would be handed to some
        // later dialog. A fatal failure here leaves just this helper, so tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(Popups().fileAnswers.empty());
    }
    // Chooses a pen, then clicks the middle of the LED at chain column x, row y. The point assumes
    // 16 pixels per LED, that is zoom 1: Draw(3, 4) clicks module 0 at (56, 72).
    static void Draw(int x, int y) {
        QTest::mouseClick(Widget(MAIN_COLOR_3), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(Widget(iModule[x / 8]), Qt::LeftButton, {}, QPoint(16 * (x % 8) + 8, 16 * y + 8));
    }
    // The submenu also holds a separator and the clear entry. Both are left out, so the size and
    // the indices of the result count files alone.
    static QStringList RecentTexts() {
        QStringList texts;
        QMenu* menu = GetSubmenu(iPanelMain, MENU_OPEN_RECENT);
        if (!menu) return texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a != GetMenuItemAction(iPanelMain, MENU_CLEAR_RECENT)) texts << a->text();
        return texts;
    }
};

TEST_F(FileMenuTest, SaveAndSaveAsCarryTheirKeysAndSaveAsKeepsItsText) {
    QAction* save = GetMenuItemAction(iPanelMain, MENU_SAVE_FILE);
    QAction* saveAs = GetMenuItemAction(iPanelMain, MENU_SAVE);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(saveAs, nullptr);
    // The ampersand marks the menu mnemonic and is part of QAction's text, so it belongs in the
    // expected string.
    EXPECT_EQ(save->text(), "&Save");
    EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(saveAs->text(), "&Save…");
    EXPECT_EQ(saveAs->shortcut(), QKeySequence("Ctrl+Shift+S"));
}

TEST_F(FileMenuTest, SaveOfAnUntitledAnimationAsksWithTheSaveDialog) {
    const std::string path = TempDir() + "/first.qob";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
    // With no path known yet, plain Save has to go through the same dialog as Save…, and the path
    // chosen there becomes the document's.
    Trigger(MENU_SAVE_FILE);
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].title, "Save qobrista file");
    EXPECT_EQ(Popups().fileRequests[0].directory, "");
    EXPECT_EQ(Popups().fileRequests[0].buttonKind, FILE_SELECT_SAVE);
    EXPECT_EQ(Read(path), Current_Image());
    EXPECT_EQ(Document_Path(), path);
}

TEST_F(FileMenuTest, SaveOfANamedFileWritesItAgainWithoutADialog) {
    const std::string path = TempDir() + "/anim.qob";
    ASSERT_NO_FATAL_FAILURE(SaveAs(path));
    // Forgets the request made by SaveAs, so that the empty list expected below speaks for Ctrl+S
    // alone.
    Popups().clear();
    Draw(3, 4);
    ASSERT_EQ(Title(), "anim.qob* \u2013 QOBrista");
    // Guards the comparison after the save: if the drawing had not made the file stale, the bytes
    // would match even when Ctrl+S did nothing.
    ASSERT_NE(Read(path), Current_Image());

    // Ctrl+S as the user presses it on the main window.
    QWidget* window = GetPanelWidget(iPanelMain);
    // Qt matches a window shortcut while its window is active, so the key must wait for the
    // activation.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Popups().fileRequests.empty()) << "Save asked for a file";
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_EQ(Read(path), Current_Image()) << "the very bytes Save… writes";
    EXPECT_EQ(Title(), "anim.qob \u2013 QOBrista");
}

TEST_F(FileMenuTest, SaveToAFileThatCannotBeWrittenSaysSoAsSaveDoes) {
    const std::string folder = TempDir() + "/gone";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string path = folder + "/anim.qob";
    ASSERT_NO_FATAL_FAILURE(SaveAs(path));
    // Takes the folder away after the document has got its path, so Save still knows where to
    // write but cannot create the file.
    ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    Popups().clear();
    // An edit is needed for the title to carry its star, which must still be there after the
    // failed save.
    Draw(1, 1);
    Trigger(MENU_SAVE_FILE);
    EXPECT_TRUE(Popups().fileRequests.empty());
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "ERROR WRITING FILE!");
    EXPECT_EQ(Title(), "anim.qob* \u2013 QOBrista") << "still unsaved";
}

// Saving f0 to f8 leaves f8 down to f1, as f0 drops off the end. Opening f3 then gives f3, f8, f7,
// f6, f5, f4, f2, f1, which is where the indices below come from.
TEST_F(FileMenuTest, OpenRecentListsTheLastEightNewestFirstDimsMissingOnesAndClears) {
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i) {
        paths.push_back(TempDir() + "/f" + std::to_string(i) + ".qob");
        ASSERT_NO_FATAL_FAILURE(SaveAs(paths.back()));
    }
    // Opening one that is already listed moves it to the top.
    Open_Project_Path(paths[3].c_str());
    QStringList texts = RecentTexts();
    ASSERT_EQ(texts.size(), 8);
    EXPECT_TRUE(texts[0].endsWith(QString::fromStdString(paths[3]))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].endsWith(QString::fromStdString(paths[8])));
    EXPECT_TRUE(texts[2].endsWith(QString::fromStdString(paths[7])));
    EXPECT_TRUE(texts[7].endsWith(QString::fromStdString(paths[1])));
    for (const QString& t : texts) EXPECT_FALSE(t.endsWith(QString::fromStdString(paths[0]))) << "the ninth is gone";

    // A file removed since is shown dimmed when the submenu opens.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(paths[8])));
    QMenu* menu = GetSubmenu(iPanelMain, MENU_OPEN_RECENT);
    ASSERT_NE(menu, nullptr);
    // Emitting the signal by hand stands for the user opening the submenu, without a real pop-up.
    // The actions are fetched afterwards, so the test does not depend on those from before the
    // update.
    emit menu->aboutToShow();
    QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 8);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled()) << "a missing file is dimmed";

    // Choosing an entry opens it.
    Draw(0, 0);
    // Index 2 is f7 in the order above. Its neighbour at index 1 is the removed f8.
    actions[2]->trigger();
    EXPECT_EQ(Document_Path(), paths[7]);

    Trigger(MENU_CLEAR_RECENT);
    EXPECT_TRUE(RecentTexts().isEmpty());
    // The stored list must be empty too, or the entries could return with the next start.
    EXPECT_TRUE(Settings_Recent_Files().empty());
}

// A new path pushes the last of eight out, so "x" costs "h". A path already listed moves to the
// front instead: "e" leaves its old place and nothing is lost.
TEST(RecentFilesList, NewestFirstNoPathTwiceAtMostEight) {
    const std::vector<std::string> eight = {"a", "b", "c", "d", "e", "f", "g", "h"};
    EXPECT_EQ(Recent_Files_With(eight, "x"), (std::vector<std::string>{"x", "a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(Recent_Files_With(eight, "e"), (std::vector<std::string>{"e", "a", "b", "c", "d", "f", "g", "h"}));
    EXPECT_EQ(Recent_Files_With({}, "x"), (std::vector<std::string>{"x"}));
}

// Just the last suffix is exchanged, in capitals or not, so "my.anim.QOB" keeps its inner dot. A
// file in the root keeps "/" as its folder, while a bare name has none.
TEST(DialogNames, FromTheOpenFile) {
    EXPECT_EQ(Dialog_Name_For("/home/u/anim.qob", ".gif"), "anim.gif");
    EXPECT_EQ(Dialog_Name_For("/home/u/my.anim.QOB", ".bin"), "my.anim.bin");
    EXPECT_EQ(Dialog_Name_For("", ".gif"), "");
    EXPECT_EQ(Path_Folder("/home/u/anim.qob"), "/home/u");
    EXPECT_EQ(Path_Folder("/anim.qob"), "/");
    EXPECT_EQ(Path_Folder("anim.qob"), "");
}

TEST_F(FileMenuTest, ExportDialogsOfferTheOpenFilesNameBesideItThenTheFolderLastUsed) {
    const std::string home = TempDir();
    const std::string path = home + "/anim.qob";
    ASSERT_NO_FATAL_FAILURE(SaveAs(path));
    Popups().clear();
    // With no answer queued the dialog is cancelled, yet its request is recorded. No GIF folder
    // has been chosen in this test so far, so the open file's folder is offered.
    Trigger(MENU_EXPORT_GIF); // cancelled
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].directory, home);
    EXPECT_EQ(Popups().fileRequests[0].defaultName, "anim.gif");

    const std::string other = home + "/gifs";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, other + "/out.gif"});
    Trigger(MENU_EXPORT_GIF);
    // Drops the request of the export that went through, leaving the next one to be examined
    // alone.
    Popups().clear();
    Trigger(MENU_EXPORT_GIF);
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    // Folder and name come from different places: the folder follows the last GIF export, but the
    // name still follows the open file, so it is "anim.gif" and not "out.gif".
    EXPECT_EQ(Popups().fileRequests[0].directory, other) << "the folder last used for GIFs";
    EXPECT_EQ(Popups().fileRequests[0].defaultName, "anim.gif");
    // Another kind of file keeps its own folder.
    Popups().clear();
    Popups().choiceAnswers.push_back(0); // module 1
    Trigger(MENU_EXPORT_MODULE_IMAGE);
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].directory, home);
    EXPECT_EQ(Popups().fileRequests[0].defaultName, "anim.bin");
}

// The folder is kept in the settings file of the user's configuration folder (the test main's own),
// and a new start of the editor reads it from there.
TEST_F(FileMenuTest, TheLastFolderIsRememberedAcrossTwoStarts) {
    const std::string folder = TempDir() + "/pictures out";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    Popups().choiceAnswers.push_back(0);
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, folder + "/module.bin"});
    Trigger(MENU_EXPORT_MODULE_IMAGE);
    // Shows that the export really happened, since the folder to be remembered is the one of this
    // file.
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/module.bin")));
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/QOBrista/QOBrista.conf";
    ASSERT_TRUE(QFileInfo::exists(config)) << config.toStdString();

    // Ending and starting the editor within one process forces the folder to come from the
    // settings. The clock is stopped again and the pop-ups cleared before the new session is
    // tested.
    App_Shutdown();
    ASSERT_EQ(StartEditor(), 0);
    StopClock();
    Popups().clear();
    // This answers the question for the module. No file answer follows, so the dialog is cancelled
    // after its starting folder has been recorded.
    Popups().choiceAnswers.push_back(0);
    Trigger(MENU_EXPORT_MODULE_IMAGE);
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].directory, folder);
}

TEST_F(FileMenuTest, AFailedOpenNamesTheFileInTheLogAndTheStatusBarWithAWarning) {
    const std::string path = TempDir() + "/broken.qob";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NotAQOBfileAtAll");
    // Closing flushes QFile's buffer, so the editor reads the full content.
    file.close();
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, path});
    Trigger(MENU_OPEN);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0], (std::pair<std::string, std::string>{"ERROR LOADING FILE!", "Wrong format!"}));
    // The warnings are indices into messages: 0 says that the first message, the one checked
    // above, was a warning.
    EXPECT_EQ(Popups().warnings, (std::vector<std::size_t>{0})) << "shown with the warning icon";
    // The box itself says just "Wrong format!", so the log and the status bar are where the user
    // learns which file failed.
    EXPECT_NE(Log().find(path), std::string::npos) << Log();
    QStatusBar* bar = GetPanelStatusBar(iPanelMain);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->currentMessage().toStdString().find(path), std::string::npos) << bar->currentMessage().toStdString();

    // A file that is not there at all, named on the command line.
    Popups().clear();
    const std::string missing = TempDir() + "/missing.qob";
    // Goes straight to the path without a dialog, and must report the failure in the same way as
    // the menu does.
    Open_Project_Path(missing.c_str());
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "ERROR LOADING FILE!");
    EXPECT_EQ(Popups().warnings.size(), 1u);
    EXPECT_NE(bar->currentMessage().toStdString().find(missing), std::string::npos);
}

// The message box the pop-ups show: a warning for failures, information otherwise.
TEST(MessageBoxes, FailuresCarryTheWarningIcon) {
    // The box is built but not shown, so the test does not wait for a user. The unique_ptr deletes
    // it at the end.
    std::unique_ptr<QMessageBox> warning(MakeMessageBox(true, "ERROR LOADING FILE!", "Wrong format!", nullptr));
    EXPECT_EQ(warning->icon(), QMessageBox::Warning);
    EXPECT_EQ(warning->windowTitle(), "ERROR LOADING FILE!");
    EXPECT_EQ(warning->text(), "Wrong format!");
    std::unique_ptr<QMessageBox> plain(MakeMessageBox(false, "About QOBrista", "x", nullptr));
    EXPECT_EQ(plain->icon(), QMessageBox::Information);
}

} // namespace
