// The real Qt file dialog (not the test handler): a name it can only show with U+FFFD is refused
// with a message, a name it can show comes back as its bytes. The dialogs are answered from a
// timer, and closed by it past a deadline whatever happens, so nothing waits on a person.
#include "ui_test_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

struct DialogAnswers {
    QString fileToChoose;
    QStringList messages; // texts of the message boxes that came up
    int dialogs = 0;
    bool closedAtDeadline = false; // a modal window was still open past the deadline
};

// Past this the answers have failed: whatever modal window is open is closed, and the test fails.
constexpr int MODAL_DEADLINE_MS = 30000;

// Answers every modal window: the file dialog by typing fileToChoose into its name field, as a user
// would, a message box with OK. QFileDialog::selectFile() would be no answer: it leaves the name
// field alone while that field has the keyboard focus, which it takes as soon as the dialog is
// active; the dialog then "accepts" by entering its current folder and stays open. On a busy
// machine the activation comes before the first tick, so the name must be typed.
void Answer_Modals(DialogAnswers& answers, QTimer& timer) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(&timer, &QTimer::timeout, [&answers, clock] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (clock->elapsed() > MODAL_DEADLINE_MS) {
            answers.closedAtDeadline = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name || !dialog->isVisible()) return;
            ++answers.dialogs;
            name->setText(answers.fileToChoose);
            static_cast<QDialog*>(dialog)->accept(); // public in QDialog
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answers.messages << box->text();
            box->accept();
        }
    });
    timer.start(20);
}

struct platform_file_dialog : ::testing::Test {
    std::string dir = TempDir();
    void SetUp() override { SetPopupHandler(nullptr); }
    void TearDown() override { SetPopupHandler(&Popups()); }
};

TEST_F(platform_file_dialog, ANameThatIsNotUtf8IsRefusedWithAMessage) {
    const std::string latin = dir + "/lat\xe9.qob";
    const int fd = ::open(latin.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    DialogAnswers answers;
    answers.fileToChoose = QFile::decodeName(QByteArray::fromStdString(latin));
    QTimer timer;
    Answer_Modals(answers, timer);
    char path[UI_MAX_PATH];
    std::memset(path, 'x', sizeof path);
    const int result = FileSelectPopup("", "*.qob", "*.qob", "Save qobrista file", FILE_SELECT_SAVE, 0, 0, 1, 0, path);
    timer.stop();

    EXPECT_FALSE(answers.closedAtDeadline) << "a dialog was still open after " << MODAL_DEADLINE_MS << " ms";
    EXPECT_EQ(answers.dialogs, 1);
    EXPECT_EQ(result, FILE_SELECT_CANCELLED);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(answers.messages, QStringList{"This file name is not valid UTF-8"});
    ::unlink(latin.c_str()); // Qt's removal of the temporary folder cannot name it
}

TEST_F(platform_file_dialog, ANameItCanShowComesBackAsItsBytes) {
    const std::string name = dir + "/caf\xc3\xa9.qob"; // UTF-8
    DialogAnswers answers;
    answers.fileToChoose = QString::fromStdString(name);
    QTimer timer;
    Answer_Modals(answers, timer);
    char path[UI_MAX_PATH] = {};
    const int result = FileSelectPopup("", "*.qob", "*.qob", "Save qobrista file", FILE_SELECT_SAVE, 0, 0, 1, 0, path);
    timer.stop();

    EXPECT_FALSE(answers.closedAtDeadline) << "a dialog was still open after " << MODAL_DEADLINE_MS << " ms";
    EXPECT_EQ(answers.dialogs, 1);
    EXPECT_EQ(result, FILE_SELECT_NEW);
    EXPECT_EQ(std::string(path), name);
    EXPECT_TRUE(answers.messages.isEmpty());
}

} // namespace
