// Opening a project file named outside the file dialog: at start from the command line, and by a
// drop on the main window. Both go through the editor's own Load.
#include "app/app_fixture.h"
#include "app/open_file.h"
#include "project/project_file.h"

#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <sys/stat.h>

#include <string>

namespace {

class OpenFileTest : public AppTest {
  protected:
    // A type-1 file with two modules and one lit pixel in frame 7, written by Save.
    std::string MakeFile() {
        // The name is the same in each test, but the file lies in the directory TempDir() gives.
        const std::string path = TempDir() + "/dropped.qob";
        UseType(1);
        // The list counts from 0, so entry 1 means two modules. Column 9 of the pixel below lies
        // in the second module and is lost if only one is loaded.
        Choose(MAIN_MODULE_COUNT, 1);
        PutPixel(7, 9, 3, 5);
        // The answer is queued before Save, which asks for the file name and takes it from there.
        Popups().fileAnswers.emplace_back(FILE_SELECT_NEW, path);
        Save();
        // Other work in the editor, which a successful open replaces.
        Workspace_Clear();
        // Type, module count and lit pixel now all differ from the file, so each check after an
        // open can pass only if the file was really loaded.
        UseType(0);
        Choose(MAIN_MODULE_COUNT, 0);
        PutPixel(2, 1, 1, 3);
        return path;
    }
};

TEST_F(OpenFileTest, ANamedFileOpensAsFileOpenWould) {
    const std::string path = MakeFile();
    // MakeFile has used the popups already. Clearing them makes the check for no messages count
    // only what the open does.
    Popups().clear();
    Open_Project_Path(path.c_str());
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_EQ(iHardwareTyp, 1);
    EXPECT_EQ(iModuleCount, 1);
    EXPECT_EQ(PixelOf(7, 9, 3), 5);
    // The pixel of the earlier work must be gone: opening replaces the work and does not merge the
    // two.
    EXPECT_EQ(PixelOf(2, 1, 1), 0);
}

TEST_F(OpenFileTest, AFileThatCannotBeOpenedSaysWhyAndKeepsTheWork) {
    // A lit pixel gives the editor some work to lose, which makes the unchanged check below
    // meaningful.
    PutPixel(4, 0, 0, 6);
    const frames::State before = frames::Take();
    const std::string dir = TempDir();
    const std::string fifo = dir + "/pipe.qob";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{dir + "/missing.qob", "Can't open file: No such file or directory"},
                 {fifo, "Can't open file: Not a regular file"}, // would block a read until written
                 {dir, "Can't open file: Is a directory"}};
    for (const auto& c : cases) {
        // Each case starts with an empty record, so exactly one message must come from this path
        // alone.
        Popups().clear();
        Open_Project_Path(c.path.c_str());
        ASSERT_EQ(Popups().messages.size(), 1u) << c.path;
        EXPECT_EQ(Popups().messages[0].first, "ERROR LOADING FILE!");
        EXPECT_EQ(Popups().messages[0].second, c.reason);
        EXPECT_TRUE(frames::Unchanged(before)) << c.path;
    }
}

TEST_F(OpenFileTest, AFileDroppedOnTheMainWindowOpens) {
    const std::string path = MakeFile();
    // The events go to the top-level window that holds the slider, since that is where a drop on
    // the main window arrives.
    QWidget* window = Widget(MAIN_FRAME)->window();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after the window has handled the event, so the answer can be read at
    // once. The same holds for the drop below.
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the window takes a dragged file";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_EQ(iHardwareTyp, 1);
    EXPECT_EQ(PixelOf(7, 9, 3), 5);

    // Data without a file must be refused when it enters, so that no drop of it is offered.
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &other);
    EXPECT_FALSE(other.isAccepted()) << "only local files are taken";
}

// This starts the built editor as a process of its own, so it needs neither the fixture nor a
// running editor here.
TEST(EditorCommandLine, TakesOneFileAndSaysSoInItsHelp) {
    QProcess editor;
    editor.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    editor.start(QString::fromStdString(BinDir() + "/qobrista"), {"a.qob", "b.qob"});
    // The wait is limited to 20 seconds. An editor that opened its window instead of refusing two
    // files would fail here rather than hang the test.
    ASSERT_TRUE(editor.waitForFinished(20000));
    EXPECT_EQ(editor.exitCode(), 2);
    EXPECT_NE(editor.readAllStandardError().indexOf("one project file"), -1);
    // The same QProcess can be started again only because the first run has finished.
    editor.start(QString::fromStdString(BinDir() + "/qobrista"), {"--help"});
    ASSERT_TRUE(editor.waitForFinished(20000));
    EXPECT_EQ(editor.exitCode(), 0);
    // Help is a success with code 0 on standard output, while the wrong call above ends with 2 and
    // explains itself on standard error.
    EXPECT_NE(editor.readAllStandardOutput().indexOf("FILE.qob"), -1);
}

} // namespace
