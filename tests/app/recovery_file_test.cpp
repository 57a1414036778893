// The recovery file of the editor, through real widgets: written within a second of a change however
// fast the editing goes, removed by Save and New, written at quit; recovery files of editors that
// ended are offered on the Welcome panel, the newest five kept, and Recover brings one back exactly.
#include "app_fixture.h"
#include "recovery_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QStatusBar>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace recovery_test;

namespace {

class RecoveryTest : public AppTest {
  public:
    void SetUp() override {
        ASSERT_TRUE(home_.Valid());
        AppTest::SetUp();
    }
    void TearDown() override { Recovery_Stop(); }

    static std::string Own() { return In_State(Recovery_File_Name(static_cast<long>(::getpid()))); }
    static void ClickCell(Qt::MouseButton button, int column, int row) {
        QTest::mouseClick(Widget(iModule[column / 8]), button, {},
                          QPoint(GRID_CELL * (column % 8) + GRID_CELL / 2, GRID_CELL * row + GRID_CELL / 2));
    }
    static void Pen(int colour) { QTest::mouseClick(Widget(iColor[colour]), Qt::LeftButton, {}, QPoint(8, 8)); }
    // The main window's status bar alert, "" while none is shown.
    static std::string Alert() {
        QStatusBar* bar = GetPanelStatusBar(iPanelMain);
        auto* label = bar ? bar->findChild<QLabel*>("status_alert") : nullptr;
        return label && label->isVisibleTo(bar) ? label->text().toStdString() : std::string();
    }
    static QColor Alert_Colour() {
        auto* label = GetPanelStatusBar(iPanelMain)->findChild<QLabel*>("status_alert");
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    }
    static std::string Log() {
        static char text[1 << 16];
        GetCtrlVal(iPanelEdit, EDIT_LOG, text, sizeof text);
        return text;
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    static std::string Trouble(const std::string& reason) {
        const char* home = std::getenv("HOME");
        return Keeping_Trouble_Line(reason, State_Folder(), home ? home : "");
    }
    static std::string Unreadable_Text() {
        auto* label = qobject_cast<QLabel*>(GetCtrlWidget(iPanelWelcome, WELCOME_RECOVER_UNREADABLE));
        return label && label->isVisibleTo(GetPanelWidget(iPanelWelcome)) ? label->text().toStdString() : std::string();
    }
    // A recovery file image with its trailer: the content's time given.
    static QByteArray With_Time(QByteArray image, long long contentNs) {
        QByteArray trailer(RECOVERY_TRAILER_BYTES, '\0');
        Recovery_Trailer(reinterpret_cast<unsigned char*>(trailer.data()), contentNs);
        return image + trailer;
    }
    static long long Ns_Of(const QDateTime& t) { return t.toMSecsSinceEpoch() * 1000000LL; }
    // The process id of a process that has ended.
    static long Dead_Pid() {
        QProcess gone;
        gone.start("/bin/true", {});
        if (!gone.waitForStarted()) return 0;
        const qint64 pid = gone.processId();
        gone.waitForFinished();
        return static_cast<long>(pid);
    }
    static std::string Title() { return GetPanelWidget(iPanelMain)->windowTitle().toStdString(); }
    static bool Offered() { return Widget(WELCOME_RECOVER, iPanelWelcome)->isVisibleTo(GetPanelWidget(iPanelWelcome)); }
    static std::string Offer_Text() {
        auto* label = qobject_cast<QLabel*>(GetCtrlWidget(iPanelWelcome, WELCOME_RECOVER_INFO));
        return label ? label->text().toStdString() : std::string();
    }
    // A recovery file left by an editor that ended, last written at the given time.
    static void Orphan(const std::string& name, const QByteArray& image, const QDateTime& modified) {
        QDir().mkpath(Q(State_Folder()));
        Write(In_State(name), image, modified);
    }
    // The lock a process that has ended left behind.
    static void Dead_Lock(const std::string& name) {
        QProcess gone;
        gone.start("/bin/true", {});
        ASSERT_TRUE(gone.waitForStarted());
        const qint64 pid = gone.processId();
        ASSERT_TRUE(gone.waitForFinished());
        QDir().mkpath(Q(State_Folder()));
        Write(In_State(name), QByteArray::number(pid) + "\nqobrista\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
  private:
    Own_State_Home home_;
};

TEST_F(RecoveryTest, NoFileUntilAChangeThenWithinASecondAsASaveWritesIt) {
    Recovery_Start();
    ASSERT_EQ(Recovery_Path(), Own());
    EXPECT_TRUE(Exists(Own() + ".lock")) << "the editor holds its lock from the start";
    QTest::qWait(RECOVERY_POLL_MS * 2);
    EXPECT_FALSE(Exists(Own())) << "nothing unsaved, nothing to recover";

    Pen(5);
    ClickCell(Qt::LeftButton, 13, 2);
    const qint64 took = Wait_Until([] { return Exists(Own()); }, 3000);
    ASSERT_GE(took, 0) << "no recovery file 3 s after a change";
    EXPECT_LT(took, 1000);
    EXPECT_EQ(Held(Own()), Current_Image());
    EXPECT_EQ(Held(Own()), Image_Of(1, 1, {{0, 13, 2, 5}})) << "a version 1 file of the two modules, as Save writes it";
    EXPECT_EQ(QFileInfo(Q(Own())).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << "the user's alone";
}

// A click every 50 ms for three seconds: at every moment the file holds every click older than a
// second. A wait that restarts with each change would write nothing until the clicks stop.
TEST_F(RecoveryTest, ContinuousEditingNeverLeavesAChangeOutForASecond) {
    Recovery_Start();
    Pen(7);
    std::vector<QByteArray> after;  // image after click i
    std::vector<qint64> clickedAt; // when click i was done
    QElapsedTimer clock;
    clock.start();
    int checked = 0, behind = 0;
    for (int i = 0; i < 60; ++i) {
        ClickCell(Qt::LeftButton, i % 16, (i / 16) % 8);
        clickedAt.push_back(clock.elapsed());
        after.push_back(Current_Image());
        for (qint64 until = clickedAt.back() + 50; clock.elapsed() < until;) {
            QTest::qWait(10);
            const qint64 now = clock.elapsed();
            const QByteArray file = Held(Own());
            int holds = -1; // the last click the file holds
            for (int k = static_cast<int>(after.size()) - 1; k >= 0 && holds < 0; --k)
                if (file == after[k]) holds = k;
            int due = -1; // the last click older than a second
            for (int k = 0; k < static_cast<int>(clickedAt.size()); ++k)
                if (clickedAt[k] <= now - 1000) due = k;
            if (due < 0) continue;
            ++checked;
            if (holds < due) ++behind;
            EXPECT_GE(holds, due) << "at " << now << " ms the file holds click " << holds << " of " << i;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(behind, 0);
}

TEST_F(RecoveryTest, SaveAndNewRemoveTheFileAndQuitWritesWhatIsNotYetInIt) {
    Recovery_Start();
    Pen(2);
    ClickCell(Qt::LeftButton, 1, 1);
    ASSERT_GE(Wait_Until([] { return Exists(Own()); }, 3000), 0);

    const std::string user = TempDir() + "/anim.qob";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, user});
    Trigger(MENU_SAVE);
    EXPECT_FALSE(Exists(Own())) << "a successful save leaves nothing to recover";
    EXPECT_EQ(Read(user), Current_Image()) << "the user's file is what Save writes";

    ClickCell(Qt::LeftButton, 2, 2);
    ASSERT_GE(Wait_Until([] { return Exists(Own()); }, 3000), 0);
    EXPECT_EQ(Read(user), Image_Of(1, 1, {{0, 1, 1, 2}})) << "the recovery file never touches the user's file";
    Trigger(MENU_CLEAR_ALL);
    EXPECT_FALSE(Exists(Own())) << "New leaves nothing to recover";

    // A change made just before quitting is written at quit, not a second later.
    ClickCell(Qt::LeftButton, 3, 3);
    const QByteArray last = Current_Image();
    Recovery_Stop();
    EXPECT_EQ(Held(Own()), last);
    EXPECT_FALSE(Exists(Own() + ".lock")) << "the lock is released at quit";
}

TEST_F(RecoveryTest, AQuitWithNothingUnsavedLeavesNoFile) {
    Recovery_Start();
    Pen(2);
    ClickCell(Qt::LeftButton, 4, 4);
    ASSERT_GE(Wait_Until([] { return Exists(Own()); }, 3000), 0);
    ClickCell(Qt::RightButton, 4, 4); // undone by hand: back to the empty animation
    Recovery_Stop();
    EXPECT_FALSE(Exists(Own()));
    EXPECT_EQ(Listing(State_Folder()), "");
}

TEST_F(RecoveryTest, OffersTheNewestOfEndedEditorsKeepsFiveAndLeavesOthersAlone) {
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<QByteArray> images;
    for (int i = 0; i < 7; ++i) { // recovery-101 is the newest, recovery-107 the oldest
        std::vector<Drawn> pixels;
        for (int f = 0; f <= i; ++f) pixels.push_back({f * 3, i, 1});
        images.push_back(Image_Of(1, 1, pixels));
        Orphan("recovery-10" + std::to_string(i + 1) + ".qob", images.back(), now.addSecs(-3600 * (i + 1)));
    }
    Orphan("recovery-77.qob", QByteArray("QOBrista10\x01short", 16), now); // no whole project file
    Orphan("recovery-88.qob", images[0], now.addSecs(60));               // a running editor's
    const int running = TryLockFile(In_State("recovery-88.qob.lock").c_str());
    ASSERT_GT(running, 0);
    Orphan("recovery-55.qob.Xy12Ab", QByteArray(300, 'x'), now); // a write cut short by a kill
    ASSERT_NO_FATAL_FAILURE(Dead_Lock("recovery-66.qob.lock"));   // an editor killed before any change
    Orphan("notes.txt", "mine", now);

    Recovery_Start();
    EXPECT_EQ(Listing(State_Folder()),
              Sorted({"notes.txt", "recovery-101.qob", "recovery-101.qob.lock", "recovery-102.qob", "recovery-103.qob",
                      "recovery-104.qob", "recovery-105.qob", "recovery-77.qob", "recovery-88.qob",
                      "recovery-88.qob.lock", QString::fromStdString(Path_File_Name(Own())) + ".lock"}));
    EXPECT_EQ(Recovery_Offered(), In_State("recovery-101.qob"));
    ASSERT_TRUE(PanelVisible(iPanelWelcome));
    EXPECT_TRUE(Offered());
    const std::string when = now.addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    EXPECT_EQ(Offer_Text(), "Unsaved animation from " + when + ", 1 frame");
    auto* recover = qobject_cast<QAbstractButton*>(Widget(WELCOME_RECOVER, iPanelWelcome));
    ASSERT_NE(recover, nullptr);
    EXPECT_EQ(recover->text(), "Recover unsaved animation");
    // Clear of Close: the panel beside the main window is narrow, so Recover has a row of its own.
    EXPECT_FALSE(recover->geometry().intersects(Widget(WELCOME_CLOSE, iPanelWelcome)->geometry()));

    PutPixel(0, 15, 7, 1); // changed in the meantime, not yet seen
    Popups().confirmDefault = true;
    Click(WELCOME_RECOVER, iPanelWelcome);
    ASSERT_EQ(Popups().confirms.size(), 1u) << "unsaved work is not replaced without asking";
    EXPECT_EQ(Current_Image(), images[0]) << "recovered byte for byte";
    EXPECT_EQ(Title(), "Recovered* \u2013 QOBrista");
    EXPECT_FALSE(PanelVisible(iPanelWelcome));
    EXPECT_FALSE(Offered());
    EXPECT_EQ(Held(Own()), images[0]) << "kept in this editor's own file at once";
    EXPECT_FALSE(Exists(In_State("recovery-101.qob")));
    EXPECT_FALSE(Exists(In_State("recovery-101.qob.lock")));
    EXPECT_TRUE(Exists(In_State("recovery-88.qob.lock")));
    UnlockFile(running);
}

TEST_F(RecoveryTest, RecoverLoadsTypeModulesSettingsPalettesAndFramesExactly) {
    const unsigned char settings[3] = {17, 0, 255};
    const QByteArray image = Image_Of(2, 7, {{0, 63, 7, 6}, {2620, 0, 0, 1}, {5040, 40, 3, 4}}, settings, 41);
    Orphan("recovery-12.qob", image, QDateTime::currentDateTime().addSecs(-5));
    Recovery_Start();
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Offer_Text().substr(Offer_Text().size() - 13), ", 5041 frames");
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_TRUE(Popups().confirms.empty()) << "nothing unsaved to lose";
    EXPECT_EQ(iHardwareTyp, 1);
    EXPECT_EQ(iModuleCount, 7);
    EXPECT_EQ(Value(MAIN_SETTING_1), 17);
    EXPECT_EQ(Value(MAIN_SETTING_3), 255);
    EXPECT_EQ(ucPalette[0], 41);
    EXPECT_EQ(PixelOf(5040, 40, 3), 4);
    EXPECT_EQ(Current_Image(), image);
    EXPECT_EQ(Document_Name(), "Recovered");
    EXPECT_TRUE(Document_Unsaved()) << "a recovered animation has no file yet";
    // Saving gives it its file: the title names it, and nothing is left to recover.
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, TempDir() + "/back.qob"});
    Trigger(MENU_SAVE);
    EXPECT_EQ(Title(), "back.qob \u2013 QOBrista");
    EXPECT_FALSE(Exists(Own()));
}

TEST_F(RecoveryTest, ARefusedRecoveryKeepsTheWorkAndTheOffer) {
    const QByteArray image = Image_Of(1, 0, {{0, 0, 0}});
    Orphan("recovery-3.qob", image, QDateTime::currentDateTime());
    Recovery_Start();
    Pen(1);
    ClickCell(Qt::LeftButton, 9, 4);
    const QByteArray work = Current_Image();
    Popups().confirmAnswers.push_back(false);
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Current_Image(), work);
    EXPECT_TRUE(Offered());
    EXPECT_EQ(Title(), "Untitled* \u2013 QOBrista");
    EXPECT_TRUE(Exists(In_State("recovery-3.qob")));
}

TEST_F(RecoveryTest, CloseKeepsTheFileForALaterStart) {
    const QByteArray image = Image_Of(1, 1, {{4, 4, 4}});
    Orphan("recovery-31.qob", image, QDateTime::currentDateTime());
    Recovery_Start();
    ASSERT_TRUE(Offered());
    Click(WELCOME_CLOSE, iPanelWelcome);
    EXPECT_FALSE(PanelVisible(iPanelWelcome));
    Recovery_Stop();
    EXPECT_EQ(Read(In_State("recovery-31.qob")), image);
    EXPECT_FALSE(Exists(In_State("recovery-31.qob.lock"))) << "free for the next editor";
    EXPECT_FALSE(Exists(Own()));
}

// Process ids come round again (in a container an editor is often process 7 every time): a file
// under this editor's own name is an earlier editor's and is kept and offered, not overwritten.
TEST_F(RecoveryTest, AFileUnderTheEditorsOwnNameIsKeptAsideAndOffered) {
    const QByteArray image = Image_Of(1, 1, {{0, 5, 5}});
    const std::string mine = Path_File_Name(Own());
    Orphan(mine, image, QDateTime::currentDateTime().addSecs(-30));
    Recovery_Start();
    const std::string aside = "recovery-" + std::to_string(::getpid()) + "-1.qob";
    EXPECT_EQ(Held(In_State(aside)), image);
    EXPECT_EQ(Recovery_Offered(), In_State(aside));
    EXPECT_FALSE(Exists(Own()));
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Current_Image(), image);
    EXPECT_EQ(Held(Own()), image);
    EXPECT_FALSE(Exists(In_State(aside)));
}

TEST_F(RecoveryTest, WithoutAStateFolderTheEditorRunsWithoutRecovery) {
    QTemporaryDir base;
    Write(base.path().toStdString() + "/file", "a file where the folder would go");
    qputenv("XDG_STATE_HOME", (base.path() + "/file").toUtf8());
    Recovery_Start();
    EXPECT_EQ(Recovery_Path(), "");
    Pen(3);
    ClickCell(Qt::LeftButton, 0, 0);
    EXPECT_EQ(Title(), "Untitled* \u2013 QOBrista") << "the title works without it";
}

// Open asks nothing before it replaces the animation, and a load takes no undo snapshot: the
// unsaved work it replaces is kept in a recovery file of its own, which the next start offers.
TEST_F(RecoveryTest, OpenKeepsTheUnsavedWorkItReplacesForTheNextStart) {
    const QByteArray other = Image_Of(2, 3, {{4, 30, 2, 6}});
    const std::string otherPath = TempDir() + "/other.qob";
    Write(otherPath, other);
    Write(TempDir() + "/text.qob", "not a project file");
    const std::string aside = In_State("recovery-" + std::to_string(::getpid()) + "-1.qob");
    Recovery_Start();

    // Nothing unsaved: nothing to keep.
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, otherPath});
    Trigger(MENU_OPEN);
    ASSERT_EQ(Current_Image(), other);
    EXPECT_EQ(Title(), "other.qob \u2013 QOBrista");
    EXPECT_EQ(Listing(State_Folder()), Path_File_Name(Own()) + ".lock");

    Pen(2);
    ClickCell(Qt::LeftButton, 1, 6);
    const QByteArray work = Current_Image();
    // A file that is refused leaves the work open, and it stays in the editor's own file alone.
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, TempDir() + "/text.qob"});
    Trigger(MENU_OPEN);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Current_Image(), work);
    EXPECT_FALSE(Exists(aside));

    // A whole file replaces it, dropped on the window as from the menu: the work is kept aside at once.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(otherPath))});
    QWidget* window = Widget(MAIN_FRAME)->window();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    ASSERT_EQ(Current_Image(), other);
    EXPECT_TRUE(Popups().confirms.empty()) << "Open asks nothing, as it always has";
    EXPECT_EQ(Title(), "other.qob \u2013 QOBrista");
    EXPECT_EQ(Held(aside), work);
    EXPECT_FALSE(Exists(Own())) << "what is open now is saved";
    Recovery_Stop();
    EXPECT_EQ(Held(aside), work) << "quitting keeps it";

    Recovery_Start(); // the next start
    ASSERT_EQ(Recovery_Offered(), aside);
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Current_Image(), work);
    EXPECT_EQ(Title(), "Recovered* \u2013 QOBrista");
}

// A save that fails, before writing or half way, keeps the mark, the name of what is open and the
// recovery file: the work is no safer than before.
TEST_F(RecoveryTest, AFailedSaveKeepsTheMarkAndTheRecoveryFile) {
    Recovery_Start();
    Pen(4);
    ClickCell(Qt::LeftButton, 5, 5);
    const std::string dir = TempDir();
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, dir + "/no such folder/anim.qob"});
    Trigger(MENU_SAVE);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "ERROR WRITING FILE!");
    EXPECT_EQ(Title(), "Untitled* \u2013 QOBrista");
    ASSERT_GE(Wait_Until([] { return Held(Own()) == Current_Image(); }, 5000), 0);

    Popups().fileAnswers.push_back({FILE_SELECT_NEW, dir + "/anim.qob"});
    Trigger(MENU_SAVE);
    ASSERT_EQ(Title(), "anim.qob \u2013 QOBrista");
    ClickCell(Qt::LeftButton, 6, 6);
    ASSERT_GE(Wait_Until([] { return Held(Own()) == Current_Image(); }, 5000), 0);
    const QByteArray work = Current_Image();

    // The disk fills up half way through a save under another name.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok);
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, dir + "/other.qob"});
    Trigger(MENU_SAVE);
    limit.Lift();

    ASSERT_EQ(Popups().messages.size(), 2u);
    EXPECT_EQ(Popups().messages[1].first, "ERROR WRITING FILE!");
    EXPECT_EQ(Title(), "anim.qob* \u2013 QOBrista");
    EXPECT_EQ(Held(Own()), work) << "the recovery file stays";
    QTest::qWait(RECOVERY_POLL_MS * 2);
    EXPECT_EQ(Held(Own()), work);
}

// After an Open of a whole file, of either version and any module count, memory holds what is open:
// no mark and no recovery file, although other unsaved content of the other type was there before.
// A change marks it and reaches the file, and Undo back to what was loaded takes both again.
struct LoadedFile {
    int type;
    int moduleByte;
};
std::ostream& operator<<(std::ostream& os, const LoadedFile& f) {
    return os << "type " << f.type << ", " << f.moduleByte + 1 << " modules";
}

class RecoveryAfterOpenTest : public RecoveryTest, public ::testing::WithParamInterface<LoadedFile> {};

TEST_P(RecoveryAfterOpenTest, WhatWasOpenedIsSavedUntilChangedAndAgainAfterUndo) {
    const auto [type, m] = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseType(type));
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, m));
    Recovery_Start();
    Popups().confirmDefault = true;
    Pen(3);
    ClickCell(Qt::LeftButton, 8 * m + 5, 6); // in the last module
    if (type == 1) {
        Type(MAIN_SETTING_1, 200);
        Type(MAIN_SETTING_3, 9);
    }
    const std::string user = TempDir() + "/opened.qob";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, user});
    Trigger(MENU_SAVE);
    const QByteArray saved = Read(user);
    ASSERT_EQ(saved, Current_Image());

    Trigger(MENU_CLEAR_ALL);
    ASSERT_NO_FATAL_FAILURE(UseType(1 - type));
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, m == 0 ? 7 : 0));
    ClickCell(Qt::LeftButton, 1, 1);
    ASSERT_GE(Wait_Until([] { return Exists(Own()); }, 3000), 0);

    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, user});
    Trigger(MENU_OPEN);
    ASSERT_TRUE(Popups().messages.empty());
    ASSERT_EQ(Current_Image(), saved);
    EXPECT_EQ(Title(), "opened.qob \u2013 QOBrista");
    EXPECT_FALSE(Exists(Own())) << "what was opened is saved: nothing to recover";
    QTest::qWait(RECOVERY_POLL_MS * 2 + RECOVERY_HOLD_MS);
    EXPECT_EQ(Title(), "opened.qob \u2013 QOBrista");
    EXPECT_FALSE(Exists(Own()));

    ClickCell(Qt::LeftButton, 8 * m + 2, 3);
    EXPECT_EQ(Title(), "opened.qob* \u2013 QOBrista");
    ASSERT_GE(Wait_Until([] { return Held(Own()) == Current_Image(); }, 3000), 0) << "the file never followed";

    Click(MAIN_UNDO);
    EXPECT_EQ(Current_Image(), saved);
    EXPECT_EQ(Title(), "opened.qob \u2013 QOBrista");
    EXPECT_FALSE(Exists(Own())) << "undone back to what was opened, nothing is left to recover";
}

INSTANTIATE_TEST_SUITE_P(Files, RecoveryAfterOpenTest,
                         ::testing::Values(LoadedFile{0, 0}, LoadedFile{0, 7}, LoadedFile{1, 0}, LoadedFile{1, 3},
                                           LoadedFile{1, 7}),
                         [](const auto& info) {
                             return "Type" + std::to_string(info.param.type) + "Modules" +
                                    std::to_string(info.param.moduleByte + 1);
                         });

// Every way a user changes what a save stores, each through its own widget or menu item: the title
// is marked at once, the recovery file follows with what a save would write (version 1 on type 0),
// the user's file stays as saved, and where Undo takes the change back, both the mark and the file go.
struct ChangeKind {
    const char* name;
    std::function<void()> act;
    bool undone; // whether Undo brings back what was saved
};
std::ostream& operator<<(std::ostream& os, const ChangeKind& k) { return os << k.name; }

class RecoveryKindTest : public RecoveryTest, public ::testing::WithParamInterface<ChangeKind> {
  public:
    static void Text(const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(Widget(MAIN_TEXT));
        ASSERT_NE(edit, nullptr);
        for (char c : std::string(text)) QTest::keyClick(edit, c);
    }
    static void Import_Picture() {
        QImage image(16, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) image.setPixel(x, y, 0xFF000000u | unsigned(Pen_Colour(0, (x + y) % 8)));
        const std::string path = TempDir() + "/picture.png";
        ASSERT_TRUE(image.save(Q(path), "PNG"));
        Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, path});
        Trigger(MENU_IMPORT_PICTURE);
    }
    static void Stroke() {
        QWidget* canvas = Widget(iModule[0]);
        auto at = [](int column, int row) { return QPoint(GRID_CELL * column + GRID_CELL / 2, GRID_CELL * row + GRID_CELL / 2); };
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(0, 4));
        for (int column = 1; column < 6; ++column) QTest::mouseMove(canvas, at(column, 4));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(5, 4));
    }
};

TEST_P(RecoveryKindTest, MarksTheTitleAndReachesTheFileAndUndoTakesBoth) {
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    Recovery_Start();
    Popups().confirmDefault = true;
    Pen(3);
    ClickCell(Qt::LeftButton, 2, 1); // content for shifts, copies and removals
    ClickCell(Qt::LeftButton, 9, 6);
    const std::string user = TempDir() + "/start.qob";
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, user});
    Trigger(MENU_SAVE);
    ASSERT_EQ(Title(), "start.qob \u2013 QOBrista");
    ASSERT_FALSE(Exists(Own()));
    const QByteArray saved = Current_Image();

    GetParam().act();
    ASSERT_NE(Current_Image(), saved) << "the change changed nothing a save stores";
    EXPECT_EQ(Title(), "start.qob* \u2013 QOBrista");
    ASSERT_GE(Wait_Until([] { return Held(Own()) == Current_Image(); }, 5000), 0) << "the file never followed";
    EXPECT_EQ(Project_Version(reinterpret_cast<const unsigned char*>(Held(Own()).constData())), iHardwareTyp == 0 ? 1 : 2);
    EXPECT_EQ(Read(user), saved) << "the user's file stays as saved";
    EXPECT_TRUE(Popups().messages.empty());

    if (!GetParam().undone) return;
    Click(MAIN_UNDO);
    EXPECT_EQ(Current_Image(), saved);
    EXPECT_EQ(Title(), "start.qob \u2013 QOBrista");
    EXPECT_FALSE(Exists(Own())) << "nothing unsaved is left to recover";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecoveryKindTest,
    ::testing::Values(
        ChangeKind{"Stroke", [] { RecoveryKindTest::Stroke(); }, true},
        ChangeKind{"Fill", [] { AppTest::Click(MAIN_FILL_MODE); RecoveryTest::ClickCell(Qt::LeftButton, 12, 3); }, true},
        ChangeKind{"Paste", [] { AppTest::Click(MAIN_COPY); AppTest::Click(MAIN_NEXT); AppTest::Click(MAIN_PASTE); }, true},
        ChangeKind{"PasteFromTheMenu", [] { AppTest::Trigger(MENU_COPY); AppTest::GoTo(7); AppTest::Trigger(MENU_PASTE); }, true},
        ChangeKind{"Insert", [] { AppTest::Click(MAIN_INSERT); }, true},
        ChangeKind{"Remove", [] { AppTest::Click(MAIN_REMOVE); }, true},
        ChangeKind{"ClearFrame", [] { AppTest::Click(MAIN_CLEAR_FRAME); }, true},
        ChangeKind{"DeleteFrame", [] { AppTest::Click(MAIN_DELETE_FRAME); }, true},
        ChangeKind{"ShiftLeft", [] { AppTest::Click(MAIN_SHIFT_LEFT); }, true},
        ChangeKind{"StepUp", [] { AppTest::Click(MAIN_STEP_UP); }, true},
        ChangeKind{"WriteText", [] { RecoveryKindTest::Text("Hi"); AppTest::Click(MAIN_WRITE_TEXT); }, true},
        ChangeKind{"ScrollText", [] { RecoveryKindTest::Text("Go"); AppTest::Click(MAIN_SCROLL_TEXT); }, true},
        ChangeKind{"ImportPicture", [] { RecoveryKindTest::Import_Picture(); }, true},
        ChangeKind{"UndoOfADrawBeforeTheSave", [] { AppTest::Click(MAIN_UNDO); }, false},
        ChangeKind{"Hold", [] { AppTest::Type(MAIN_HOLD, 12); }, false},
        ChangeKind{"Fade", [] { AppTest::Type(MAIN_FADE, 2); }, false},
        ChangeKind{"Palette", [] { AppTest::Type(MAIN_PALETTE_ENTRY, 9); AppTest::Click(MAIN_SET_PALETTE); }, false},
        ChangeKind{"ModuleCount", [] { AppTest::Choose(MAIN_MODULE_COUNT, 4); }, false},
        ChangeKind{"HardwareType", [] { AppTest::Choose(MAIN_HARDWARE, 0); }, false},
        ChangeKind{"Setting1", [] { AppTest::Type(MAIN_SETTING_1, 200); }, false},
        ChangeKind{"Setting2", [] { AppTest::Type(MAIN_SETTING_2, 7); }, false},
        ChangeKind{"Setting3", [] { AppTest::Type(MAIN_SETTING_3, 255); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- When the work cannot be kept -------------------------------------------------------------------

// A small tmpfs over a folder, in a mount namespace of this test's own: a disk that is really full.
struct Full_Folder {
    explicit Full_Folder(const std::string& at) {
        QDir().mkpath(Q(at));
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("qobrista-test", at.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            error = std::strerror(errno);
            return;
        }
        mounted = at;
    }
    ~Full_Folder() {
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    }
    std::string error, mounted;
};

// The recovery file cannot be written (here each file may be 4 KiB at most, as on a full disk): the
// main window says so at once, in red, in its status bar, the Log gets the line once however often
// the write is tried again, and both go when a write succeeds.
TEST_F(RecoveryTest, AStateFolderThatTakesNoFileIsSaidInRedAndInTheLogOnceUntilAWriteSucceeds) {
    Recovery_Start();
    ASSERT_EQ(Alert(), "");
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok);
    Pen(5);
    ClickCell(Qt::LeftButton, 3, 3);
    ASSERT_GE(Wait_Until([] { return !Alert().empty(); }, 3000), 0) << "nothing said";
    const std::string line = Trouble(std::strerror(EFBIG));
    EXPECT_EQ(Alert(), line);
    EXPECT_EQ(Recovery_Trouble(), line);
    const QColor red = Alert_Colour();
    EXPECT_TRUE(red.red() >= 160 && red.green() < 80 && red.blue() < 80) << red.name().toStdString();
    EXPECT_STREQ(GetPanelStatusBar(iPanelMain)->metaObject()->className(), "QStatusBar");
    EXPECT_EQ(Title(), "Untitled* \u2013 QOBrista");
    EXPECT_FALSE(Exists(Own()));
    // Tried again and again (every 200 ms, and after each change), said once.
    ClickCell(Qt::LeftButton, 4, 3);
    QTest::qWait(4 * (RECOVERY_POLL_MS + RECOVERY_HOLD_MS));
    EXPECT_EQ(Count(Log(), line + "\n"), 1) << Log();
    EXPECT_EQ(Alert(), line);
    EXPECT_EQ(Listing(State_Folder()), Path_File_Name(Own()) + ".lock") << "no temporary file is left";

    limit.Lift();
    ASSERT_GE(Wait_Until([] { return Alert().empty(); }, 3000), 0) << "the alert stays after the disk has room";
    EXPECT_EQ(Held(Own()), Current_Image());
    EXPECT_EQ(Recovery_Trouble(), "");
    EXPECT_EQ(Count(Log(), line), 1);
}

TEST_F(RecoveryTest, AFullStateFolderSaysNoSpaceLeftOnDevice) {
    Full_Folder full(State_Folder());
    if (!full.error.empty()) GTEST_SKIP() << "no tmpfs of our own (" << full.error << "); the file size limit test covers the rest";
    Recovery_Start();
    ASSERT_EQ(Recovery_Path(), Own()) << "the lock fits";
    Pen(5);
    ClickCell(Qt::LeftButton, 3, 3); // two modules of type 0: 128440 bytes, more than the 64 KiB there
    ASSERT_GE(Wait_Until([] { return !Alert().empty(); }, 3000), 0) << "nothing said";
    EXPECT_EQ(Alert(), Trouble("No space left on device"));
    EXPECT_EQ(Count(Log(), Alert()), 1);
}

// A state folder where no lock can be taken (read-only, even for root): said at once at start, and
// the lock is tried again, so that the alert goes once the folder takes files again.
TEST_F(RecoveryTest, AReadOnlyStateFolderIsSaidAtOnceAndTheLockTriedAgain) {
    QDir().mkpath(Q(State_Folder()));
    auto readOnly = std::make_unique<ReadOnlyFolderMount>(State_Folder(), State_Folder(), "");
    if (!readOnly->error.empty()) GTEST_SKIP() << "no read-only mount (" << readOnly->error << ")";
    Recovery_Start();
    EXPECT_EQ(Recovery_Path(), "");
    EXPECT_EQ(Alert(), Trouble("Read-only file system")) << "said before anything is drawn";
    Pen(2);
    ClickCell(Qt::LeftButton, 1, 1);
    QTest::qWait(3 * RECOVERY_POLL_MS);
    EXPECT_EQ(Count(Log(), Trouble("Read-only file system") + "\n"), 1) << Log();

    readOnly.reset();
    ASSERT_GE(Wait_Until([] { return Exists(Own()); }, 3000), 0) << "the lock was never tried again";
    EXPECT_EQ(Alert(), "");
    EXPECT_EQ(Held(Own()), Current_Image());
}

// ---- Damaged and foreign recovery files ---------------------------------------------------------------

// A file cut short is offered as damaged and brings back the frames it holds whole; files with
// nothing readable are named on the Welcome panel with their paths, and none of them is removed.
TEST_F(RecoveryTest, ADamagedFileIsOfferedForWhatCanBeReadAndUnreadableOnesAreNamed) {
    const QByteArray image = Image_Of(1, 1, {{0, 1, 1}, {5, 12, 2}, {999, 3, 3}, {2000, 4, 4}});
    const QByteArray cut = image.left(11 + 48 * 1000 + 7); // frames 0 to 999, and a part of frame 1000
    const QDateTime now = QDateTime::currentDateTime();
    Orphan("recovery-41.qob", cut, now.addSecs(-60));
    Orphan("recovery-42.qob", QByteArray("GIF89a, not ours") + QByteArray(2000, '\x5a'), now); // foreign
    Orphan("recovery-43.qob", QByteArray("QOBrista10\x01", 11), now.addSecs(-5));           // a header alone
    Orphan("recovery-44.qob", image.left(11 + 40), now.addSecs(-10)); // less than a frame: never offered
    const std::string before = Listing(State_Folder());

    Recovery_Start();
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Recovery_Offered(), In_State("recovery-41.qob")) << "the damaged file is offered, the foreign ones are not";
    auto* recover = qobject_cast<QAbstractButton*>(Widget(WELCOME_RECOVER, iPanelWelcome));
    ASSERT_NE(recover, nullptr);
    EXPECT_EQ(recover->text(), "Recover unsaved animation (damaged: 1000 of 2621 frames readable)");
    EXPECT_GE(recover->width(), recover->sizeHint().width()) << "the label fits its button";
    EXPECT_EQ(Offer_Text(), "Unsaved animation from " + now.addSecs(-60).toString("yyyy-MM-dd HH:mm:ss").toStdString() +
                                ", 1000 frames");
    EXPECT_EQ(Unreadable_Text(), Recovery_Unreadable_Text({In_State("recovery-42.qob"), In_State("recovery-43.qob"),
                                                           In_State("recovery-44.qob")}));
    for (const char* name : {"recovery-41.qob", "recovery-42.qob", "recovery-43.qob", "recovery-44.qob"})
        EXPECT_TRUE(Exists(In_State(name))) << name;

    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_TRUE(Popups().messages.empty()) << "a file offered as damaged needs no \"Wrong file len!\"";
    EXPECT_EQ(PixelOf(0, 1, 1), 7);
    EXPECT_EQ(PixelOf(5, 12, 2), 7);
    EXPECT_EQ(PixelOf(999, 3, 3), 7);
    EXPECT_EQ(PixelOf(2000, 4, 4), 0) << "beyond what the file holds";
    EXPECT_EQ(Title(), "Recovered* \u2013 QOBrista");
    EXPECT_EQ(Held(Own()), Current_Image()) << "what could be read is kept in the editor's own file";
    EXPECT_FALSE(Exists(In_State("recovery-41.qob"))) << "its readable part lives on in the editor's file";

    // The unreadable ones are still there, and named again at the next start.
    Recovery_Stop();
    for (const char* name : {"recovery-42.qob", "recovery-43.qob", "recovery-44.qob"})
        EXPECT_TRUE(Exists(In_State(name))) << name;
    Recovery_Start();
    EXPECT_EQ(Held(Recovery_Offered()), Current_Image()) << "the recovered work, from the file left at quit";
    EXPECT_EQ(Unreadable_Text(), Recovery_Unreadable_Text({In_State("recovery-42.qob"), In_State("recovery-43.qob"),
                                                           In_State("recovery-44.qob")}));
}

// Which file is the newest is told by the time its content carries, not by the file's time (which
// any copy or touch changes) nor by its name.
TEST_F(RecoveryTest, TheFileWithTheLatestContentIsOfferedWhateverItsFileTimeOrName) {
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray later = Image_Of(1, 1, {{0, 9, 1}}), earlier = Image_Of(1, 1, {{0, 2, 2}});
    Orphan("recovery-9.qob", With_Time(later, Ns_Of(now.addSecs(-100))), now.addSecs(-3600));
    Orphan("recovery-1.qob", With_Time(earlier, Ns_Of(now.addSecs(-200))), now);
    Orphan("recovery-1-1.qob", With_Time(earlier, Ns_Of(now.addSecs(-300))), now);
    Recovery_Start();
    ASSERT_EQ(Recovery_Offered(), In_State("recovery-9.qob"));
    EXPECT_EQ(Offer_Text(), "Unsaved animation from " + now.addSecs(-100).toString("yyyy-MM-dd HH:mm:ss").toStdString() +
                                ", 1 frame");
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Current_Image(), later) << "the trailer is no part of the animation";
    EXPECT_TRUE(Popups().messages.empty());
}

// A message pop-up that the user reads for a while: the event loop runs meanwhile, and so does the
// recovery timer.
struct Slow_Reader : RecordingPopups {
    void message(const std::string& title, const std::string& text) override {
        Popups().message(title, text);
        QTest::qWait(RECOVERY_POLL_MS * 2 + RECOVERY_HOLD_MS * 2);
    }
    bool confirm(const std::string& title, const std::string& text) override { return Popups().confirm(title, text); }
    int fileSelect(const FileSelectRequest& request, std::string& path) override {
        return Popups().fileSelect(request, path);
    }
};

// The newer of two recovery files held an older state: an Open of a file cut short replaces the
// work and says "Wrong file len!"; while that message is read, the timer keeps what was read in the
// editor's own file; only then is the work it replaced kept aside, in a file written later but
// holding the earlier state. Told by their contents' times, the later state comes first.
TEST_F(RecoveryTest, AfterRefusedOpensAndAnOpenOverUnsavedWorkTheLaterStateIsOfferedFirst) {
    Slow_Reader slow;
    SetPopupHandler(&slow);
    const std::string text = TempDir() + "/text.qob", shortFile = TempDir() + "/short.qob";
    Write(text, "not a project file");
    const QByteArray other = Image_Of(1, 1, {{0, 15, 7}, {3, 0, 0}});
    Write(shortFile, other.left(11 + 48 * 10));
    Recovery_Start();
    Pen(7);
    ClickCell(Qt::LeftButton, 6, 6);
    const QByteArray work = Current_Image();
    ASSERT_GE(Wait_Until([&] { return Held(Own()) == work; }, 3000), 0);

    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, text}); // refused: the work stays open
    Trigger(MENU_OPEN);
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, text});
    Trigger(MENU_OPEN);
    ASSERT_EQ(Current_Image(), work);
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, shortFile}); // read in part, over the work
    Trigger(MENU_OPEN);
    SetPopupHandler(&Popups());
    ASSERT_EQ(Popups().messages.size(), 3u);
    EXPECT_EQ(Popups().messages[2].second, "Wrong file len!");
    const QByteArray read = Current_Image();
    ASSERT_NE(read, work);
    const std::string aside = In_State("recovery-" + std::to_string(::getpid()) + "-1.qob");
    ASSERT_EQ(Held(aside), work) << "the replaced work is kept aside";
    ASSERT_EQ(Held(Own()), read) << "what the Open read is in the editor's own file";
    EXPECT_GT(Content_Ns(Own()), Content_Ns(aside));

    // The editor ends (its files stay as they are, as after a kill) and starts again.
    Recovery_Stop();
    Recovery_Start();
    ASSERT_EQ(Held(Recovery_Offered()), read) << "the later state is offered first";
    EXPECT_EQ(Held(aside), work) << "the earlier one stays for a later start";
}

// ---- What killed saves leave behind -----------------------------------------------------------------

// The key of a target's path in the names of its backups.
std::string Key_Of(const std::string& target) {
    return QCryptographicHash::hash(QByteArray::fromStdString(target), QCryptographicHash::Sha256)
        .toHex()
        .left(12)
        .toStdString();
}

// A save of a file removes the temporary files that killed saves of that same file left beside it
// (by their exact pattern, only those no running writer holds) and, once it has succeeded, the
// copies of the old file that such saves kept in the state folder; nothing else.
TEST_F(RecoveryTest, ASaveRemovesWhatKilledSavesOfTheSameFileLeftAndNothingElse) {
    const std::string dir = TempDir();
    const std::string target = dir + "/anim.qob";
    Write(target, Image_Of(1, 1, {}));
    const QByteArray big(977968, 'x');
    const std::vector<std::string> gone = {".anim.qob.Ab12Cd.tmp", ".anim.qob.000000.tmp"};
    const std::vector<std::string> kept = {".anim.qob.Held01.tmp",  ".anim.qob.Ab12C.tmp",  ".anim.qob.Ab12Cde.tmp",
                                           ".anim.qob.Ab-2Cd.tmp",  ".anim.qob.tmp",        ".anim.qob.Ab12Cd.tmp.x",
                                           ".other.qob.Ab12Cd.tmp", "anim.qob.Ab12Cd.tmp",  ".anim.qob.Ab12Cd.bak"};
    for (const std::string& name : gone) Write(dir + "/" + name, big);
    for (const std::string& name : kept) Write(dir + "/" + name, "mine");
    QFile::link(Q(target), Q(dir + "/.anim.qob.Link01.tmp")); // a link is never followed nor removed
    // A save of the same file running now (another editor) holds its temporary file locked.
    const int running = ::open((dir + "/.anim.qob.Held01.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    const long dead = Dead_Pid();
    ASSERT_GT(dead, 0);
    QDir().mkpath(Q(State_Folder()));
    const std::string stamp = "20261218-120000", key = Key_Of(target), tag = "-Ab12Cd.bak";
    const std::vector<std::string> backupsGone = {"anim.qob." + stamp + "." + std::to_string(dead) + "." + key + tag};
    const std::vector<std::string> backupsKept = {
        "anim.qob." + stamp + "." + std::to_string(::getpid()) + "." + key + tag,  // its writer runs
        "anim.qob." + stamp + "." + std::to_string(dead) + "." + Key_Of(dir + "/elsewhere/anim.qob") + tag,
        "other.qob." + stamp + "." + std::to_string(dead) + "." + Key_Of(dir + "/other.qob") + tag,
        "anim.qob." + stamp + "-Ab12Cd.bak", // named before writers were
        "notes.txt"};
    for (const std::string& name : backupsGone) Write(In_State(name), "old");
    for (const std::string& name : backupsKept) Write(In_State(name), "old");

    Pen(3);
    ClickCell(Qt::LeftButton, 2, 2);
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, target});
    Trigger(MENU_SAVE);
    ASSERT_TRUE(Popups().messages.empty());
    EXPECT_EQ(Read(target), Current_Image());
    for (const std::string& name : gone) EXPECT_FALSE(Exists(dir + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(Exists(dir + "/" + name)) << name;
    EXPECT_TRUE(QFileInfo(Q(dir + "/.anim.qob.Link01.tmp")).isSymLink());
    EXPECT_TRUE(Exists(target));
    for (const std::string& name : backupsGone) EXPECT_FALSE(Exists(In_State(name))) << name;
    for (const std::string& name : backupsKept) EXPECT_TRUE(Exists(In_State(name))) << name;
    ::close(running);

    // Its writer gone, the last one goes with the next save of the file.
    Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, target});
    Trigger(MENU_SAVE);
    EXPECT_FALSE(Exists(dir + "/.anim.qob.Held01.tmp"));
    EXPECT_TRUE(Exists(dir + "/.anim.qob.Ab12C.tmp"));
}

// At start, a backup whose writer has ended goes once a recovery file of that writer holds a later
// state; every other backup, and everything else in the folder, stays.
TEST_F(RecoveryTest, TheNextStartRemovesBackupsThatALaterRecoveryFileOfTheirWriterSupersedes) {
    const long dead = Dead_Pid(), other = Dead_Pid();
    ASSERT_GT(dead, 0);
    ASSERT_NE(dead, other);
    const QDateTime now = QDateTime::currentDateTime();
    const std::string key = Key_Of("/somewhere/anim.qob"), tag = "-Ab12Cd.bak";
    Orphan("recovery-" + std::to_string(dead) + ".qob", With_Time(Image_Of(1, 1, {{0, 1, 1}}), Ns_Of(now.addSecs(-30))),
           now.addSecs(-30));
    const std::string older = "anim.qob.20261218-120000." + std::to_string(dead) + "." + key + tag;
    const std::string newer = "anim.qob.20261218-120100." + std::to_string(dead) + "." + key + tag;
    const std::string noRecovery = "anim.qob.20261218-120000." + std::to_string(other) + "." + key + tag;
    const std::string runningWriter = "anim.qob.20261218-120000." + std::to_string(::getpid()) + "." + key + tag;
    const std::string legacy = "anim.qob.20261218-120000-Ab12Cd.bak";
    Orphan(older, "old", now.addSecs(-60));
    Orphan(newer, "old", now.addSecs(-10));
    Orphan(noRecovery, "old", now.addSecs(-60));
    Orphan(runningWriter, "old", now.addSecs(-60));
    Orphan(legacy, "old", now.addSecs(-60));
    Recovery_Start();
    EXPECT_FALSE(Exists(In_State(older))) << Listing(State_Folder());
    for (const std::string& name : {newer, noRecovery, runningWriter, legacy}) EXPECT_TRUE(Exists(In_State(name))) << name;
    EXPECT_EQ(Recovery_Offered(), In_State("recovery-" + std::to_string(dead) + ".qob"));
}

} // namespace
