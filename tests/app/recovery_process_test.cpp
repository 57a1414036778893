// The recovery file through whole editor processes: qobrista_driven is the editor's own main with a
// driver that makes real clicks on its widgets when told on standard input. Killed with SIGKILL, an
// editor loses at most the last second; started again, the editor offers it, and Recover brings back
// the frames byte for byte. Two editors keep two files; qobrista-cli never touches them.
#include "app_fixture.h"
#include "recovery_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>

using namespace recovery_test;

namespace {

// Waits that only guard against a hung editor: on a loaded machine a start or a quit may take seconds.
constexpr int SLOW_MS = 30000;

QString Bin(const char* name) { return QString::fromStdString(BinDir()) + "/" + name; }

QProcessEnvironment With_State_Home(const QString& stateHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", stateHome);
    return env;
}

// One editor process, by default with its own state home.
class Editor {
  public:
    explicit Editor(const QString& stateHome, const QString& program = Bin("qobrista_driven"))
        : Editor(With_State_Home(stateHome), program) {}
    Editor(QProcessEnvironment env, const QString& program, const QString& workingDirectory = {},
           const QStringList& arguments = {}, const std::function<void()>& inChild = {}) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        if (!workingDirectory.isEmpty()) process_.setWorkingDirectory(workingDirectory);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (inChild) process_.setChildProcessModifier(inChild);
        process_.start(program, arguments);
        clock_.start();
    }
    ~Editor() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(SLOW_MS);
        }
    }
    bool Ready() { return Line(SLOW_MS) == "ready"; }
    // Sends a command and waits for its answer; the time (ms since start) it was done, or -1.
    qint64 Send(const std::string& command) {
        process_.write((command + "\n").c_str());
        if (Line(SLOW_MS) != "ok") return -1;
        return clock_.elapsed();
    }
    // Sends a command that prints one line of its own before its "ok": that line, after its first word.
    std::string Ask(const std::string& command) {
        process_.write((command + "\n").c_str());
        const std::string line = Line(SLOW_MS);
        if (Line(SLOW_MS) != "ok") return "(no answer)";
        const size_t space = line.find(' ');
        return space == std::string::npos ? std::string() : line.substr(space + 1);
    }
    void Signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
    void Kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(SLOW_MS);
    }
    qint64 Pid() const { return process_.processId(); }
    qint64 Elapsed() const { return clock_.elapsed(); }
    QProcess& Process() { return process_; }

  private:
    std::string Line(int ms) {
        QElapsedTimer wait;
        wait.start();
        while (!process_.canReadLine()) {
            if (wait.elapsed() > ms || !process_.waitForReadyRead(ms)) return "(nothing)";
        }
        return process_.readLine().trimmed().toStdString();
    }
    QProcess process_;
    QElapsedTimer clock_;
};

// Draw i lights chain column i mod 16, row i / 16 of frame 0 in pen colour 7 (two modules).
Drawn Draw(int i) { return {0, i % 16, (i / 16) % 8, 7}; }
std::string Draw_Command(int i) {
    const Drawn d = Draw(i);
    return "draw " + std::to_string(d.column) + " " + std::to_string(d.row);
}
QByteArray After_Draws(int count) {
    std::vector<Drawn> pixels;
    for (int i = 0; i < count; ++i) pixels.push_back(Draw(i));
    return Image_Of(1, 1, pixels);
}
// How many of the draws the image holds, when it holds exactly the first ones; -1 otherwise.
int Draws_In(const QByteArray& image, int sent) {
    for (int k = sent; k >= 0; --k)
        if (image == After_Draws(k)) return k;
    return -1;
}

long long Modified_Ns(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
}

// Waits until a file written now gets a later modification time than path has: from then on,
// every write is newer than path's last.
bool File_Clock_Passed(const std::string& path) {
    const long long before = Modified_Ns(path);
    QTemporaryDir probe;
    const std::string touched = probe.path().toStdString() + "/probe";
    for (int i = 0; i < 1000; ++i) {
        Write(touched, "tick");
        if (Modified_Ns(touched) > before) return before >= 0;
        QTest::qWait(1);
    }
    return false;
}

class RecoveryProcessTest : public AppTest {
  public:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(Bin("qobrista_driven")).isExecutable()) << "build the qobrista_driven target";
        ASSERT_TRUE(home_.isValid());
        AppTest::SetUp();
    }
    void TearDown() override {
        Recovery_Stop();
        qputenv("XDG_STATE_HOME", before_); // for the tests after this one in the same process
    }
    QString Home() const { return home_.path(); }
    std::string Folder() const { return home_.path().toStdString() + "/qobrista"; }
    std::string File_Of(qint64 pid) const { return Folder() + "/" + Recovery_File_Name(static_cast<long>(pid)); }
    // Starts this test process's editor on the same state home, as the next start of the editor.
    void Start_Here() {
        qputenv("XDG_STATE_HOME", home_.path().toUtf8());
        Recovery_Start();
    }

  private:
    QTemporaryDir home_;
    QByteArray before_ = qgetenv("XDG_STATE_HOME");
};

TEST_F(RecoveryProcessTest, AKillAtAnyMomentLosesAtMostTheLastSecond) {
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 3; ++round) {
        Editor editor(Home());
        ASSERT_TRUE(editor.Ready());
        const qint64 pid = editor.Pid();
        ASSERT_GE(editor.Send("pen 7"), 0);
        const qint64 killAt = editor.Elapsed() + 1200 + static_cast<qint64>(random() % 2500);
        std::vector<qint64> doneAt;
        while (editor.Elapsed() < killAt && doneAt.size() < 128) {
            const qint64 done = editor.Send(Draw_Command(static_cast<int>(doneAt.size())));
            ASSERT_GE(done, 0) << "the editor stopped answering";
            doneAt.push_back(done);
            QTest::qWait(static_cast<int>(random() % 60));
        }
        const qint64 killed = editor.Elapsed();
        editor.Kill();

        int due = 0; // draws done more than a second before the kill
        for (qint64 t : doneAt) due += t < killed - 1000 ? 1 : 0;
        const QByteArray file = Held(File_Of(pid));
        ASSERT_FALSE(file.isEmpty()) << "no recovery file after " << doneAt.size() << " draws";
        const int held = Draws_In(file, static_cast<int>(doneAt.size()));
        ASSERT_GE(held, 0) << "the file holds no prefix of the draws";
        EXPECT_GE(held, due) << "killed at " << killed << " ms after " << doneAt.size() << " draws";
        EXPECT_TRUE(Exists(File_Of(pid) + ".lock")) << "a kill leaves its lock, stale";
    }
}

TEST_F(RecoveryProcessTest, TheNextStartOffersWhatAKilledEditorDrewAndRecoversItByteForByte) {
    qint64 pid = 0;
    {
        Editor editor(Home());
        ASSERT_TRUE(editor.Ready());
        pid = editor.Pid();
        ASSERT_GE(editor.Send("pen 7"), 0);
        for (int i = 0; i < 5; ++i) ASSERT_GE(editor.Send(Draw_Command(i)), 0);
        ASSERT_GE(Wait_Until([&] { return Held(File_Of(pid)) == After_Draws(5); }, SLOW_MS), 0);
        editor.Kill();
    }
    Start_Here();
    ASSERT_EQ(Recovery_Offered(), File_Of(pid));
    EXPECT_TRUE(PanelVisible(iPanelWelcome));
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Current_Image(), After_Draws(5));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelOf(0, Draw(i).column, Draw(i).row), 7);
    EXPECT_EQ(GetPanelWidget(iPanelMain)->windowTitle().toStdString(), "Recovered* \u2013 QOBrista");
    EXPECT_FALSE(Exists(File_Of(pid)));
    EXPECT_FALSE(Exists(File_Of(pid) + ".lock")) << "the dead editor's lock went with its file";
}

TEST_F(RecoveryProcessTest, TwoEditorsAtOnceKeepTwoFilesAndQuitWithZero) {
    Editor a(Home()), b(Home());
    ASSERT_TRUE(a.Ready());
    ASSERT_TRUE(b.Ready());
    const qint64 pidA = a.Pid(), pidB = b.Pid(); // the process ids are gone once they end
    ASSERT_NE(pidA, pidB);
    ASSERT_GE(a.Send("pen 7"), 0);
    ASSERT_GE(b.Send("pen 7"), 0);
    ASSERT_GE(a.Send(Draw_Command(0)), 0);
    for (int i = 0; i < 3; ++i) ASSERT_GE(b.Send(Draw_Command(i)), 0);
    ASSERT_GE(Wait_Until([&] { return Held(File_Of(pidA)) == After_Draws(1); }, SLOW_MS), 0);
    ASSERT_GE(Wait_Until([&] { return Held(File_Of(pidB)) == After_Draws(3); }, SLOW_MS), 0);
    EXPECT_TRUE(Exists(File_Of(pidA) + ".lock"));
    EXPECT_TRUE(Exists(File_Of(pidB) + ".lock"));
    // File times advance in ticks of the kernel's clock (4 ms here): without this wait, A's write at
    // quit could carry B's time, and which is newest would be a tie.
    ASSERT_TRUE(File_Clock_Passed(File_Of(pidB)));

    // A change just before quitting is in the file, and quitting is at once, with status 0.
    ASSERT_GE(a.Send(Draw_Command(1)), 0);
    ASSERT_GE(a.Send("quit"), 0);
    ASSERT_TRUE(a.Process().waitForFinished(SLOW_MS));
    EXPECT_EQ(a.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.Process().exitCode(), 0);
    EXPECT_EQ(Held(File_Of(pidA)), After_Draws(2));
    EXPECT_FALSE(Exists(File_Of(pidA) + ".lock"));
    EXPECT_EQ(Held(File_Of(pidB)), After_Draws(3)) << "the other editor's file is its own";
    ASSERT_GE(b.Send("quit"), 0);
    ASSERT_TRUE(b.Process().waitForFinished(SLOW_MS));
    EXPECT_EQ(b.Process().exitCode(), 0);
    EXPECT_EQ(Listing(Folder()), Sorted({QString::fromStdString(Path_File_Name(File_Of(pidA))),
                                         QString::fromStdString(Path_File_Name(File_Of(pidB)))}));
    EXPECT_GT(Modified_Ns(File_Of(pidA)), Modified_Ns(File_Of(pidB))) << "B's quit rewrote nothing";

    // The next start offers the one written last, A's at its quit; B's stays for the start after.
    Start_Here();
    EXPECT_EQ(Recovery_Offered(), File_Of(pidA));
    EXPECT_TRUE(Exists(File_Of(pidB)));
}

// SIGTERM (a kill, a logout), SIGHUP (a closed terminal) and SIGINT (Ctrl+C): the editor writes the
// last state at once, however fresh the change, releases its lock, and ends by that signal; the next
// start offers the work with its last edit.
TEST_F(RecoveryProcessTest, EachSignalThatEndsTheEditorKeepsItsLastEditAndReleasesTheLock) {
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const std::string folder = home.path().toStdString() + "/qobrista";
        Editor editor(home.path());
        ASSERT_TRUE(editor.Ready());
        const qint64 pid = editor.Pid();
        const std::string file = folder + "/" + Recovery_File_Name(static_cast<long>(pid));
        ASSERT_GE(editor.Send("pen 7"), 0);
        for (int i = 0; i < 4; ++i) ASSERT_GE(editor.Send(Draw_Command(i)), 0);
        editor.Signal(number); // at once after the last edit, well before the timer would write it
        ASSERT_TRUE(editor.Process().waitForFinished(SLOW_MS));
        EXPECT_EQ(editor.Process().exitStatus(), QProcess::CrashExit) << "ended by the signal, not by an exit";
        EXPECT_EQ(editor.Process().exitCode(), number);
        EXPECT_EQ(Held(file), After_Draws(4)) << "the last edit is kept";
        EXPECT_FALSE(Exists(file + ".lock")) << "the lock is released";
        EXPECT_EQ(Listing(folder), Path_File_Name(file));

        qputenv("XDG_STATE_HOME", home.path().toUtf8());
        Recovery_Start();
        ASSERT_EQ(Recovery_Offered(), file);
        Trigger(MENU_WELCOME); // hidden by the recovery of the row before
        Click(WELCOME_RECOVER, iPanelWelcome);
        EXPECT_EQ(Current_Image(), After_Draws(4));
        Recovery_Stop();
    }
}

TEST_F(RecoveryProcessTest, ASignalWithNothingUnsavedLeavesNoFileAndNoLock) {
    Editor editor(Home());
    ASSERT_TRUE(editor.Ready());
    const std::string file = File_Of(editor.Pid());
    ASSERT_TRUE(Exists(file + ".lock"));
    editor.Signal(SIGTERM);
    ASSERT_TRUE(editor.Process().waitForFinished(SLOW_MS));
    EXPECT_EQ(editor.Process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(editor.Process().exitCode(), SIGTERM);
    EXPECT_EQ(Listing(Folder()), "");
}

// A state folder that takes no whole recovery file (each file may be 4 KiB at most, as a nearly full
// disk allows): the real editor says so in its status bar and its Log at once, once.
TEST_F(RecoveryProcessTest, TheEditorSaysAtOnceWhenItsStateFolderTakesNoFile) {
    Editor editor(With_State_Home(Home()), Bin("qobrista_driven"), {}, {}, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(editor.Ready());
    EXPECT_EQ(editor.Ask("status"), "");
    ASSERT_GE(editor.Send("pen 7"), 0);
    ASSERT_GE(editor.Send(Draw_Command(0)), 0);
    const std::string line = Keeping_Trouble_Line(std::strerror(EFBIG), Folder(), qgetenv("HOME").toStdString());
    ASSERT_GE(Wait_Until([&] { return editor.Ask("status") == line; }, SLOW_MS), 0) << editor.Ask("status");
    QTest::qWait(2 * (RECOVERY_POLL_MS + RECOVERY_HOLD_MS));
    const std::string log = editor.Ask("log");
    EXPECT_EQ(log.find(line), log.rfind(line)) << "once: " << log;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    ASSERT_GE(editor.Send("quit"), 0);
    ASSERT_TRUE(editor.Process().waitForFinished(SLOW_MS));
}

// A state folder the user may not write (here root's, the editor run as nobody): said at once, at
// start, with the folder under the home as ~.
TEST_F(RecoveryProcessTest, AStateFolderTheUserMayNotWriteIsSaidAtOnce) {
    QTemporaryDir place; // what the other user runs, and its home
    ASSERT_TRUE(place.isValid());
    const QString dir = place.path();
    for (const char* name : {"qobrista_driven", "QOBrista.uir", "palettes.png", "palettes.png.pixels"})
        ASSERT_TRUE(QFile::copy(Bin(name), dir + "/" + name)) << name;
    ASSERT_TRUE(QFile::setPermissions(dir + "/qobrista_driven", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                  QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QDir().mkpath(dir + "/state/qobrista"));
    const bool root = ::geteuid() == 0;
    // Enterable by all, writable by none but its owner; for root, whom no bit stops, the editor
    // runs as nobody.
    for (const QString& level : {dir, dir + "/state", dir + "/state/qobrista"})
        ASSERT_EQ(::chmod(level.toLocal8Bit().constData(), root ? 0755 : 0555), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir);
    env.insert("XDG_STATE_HOME", dir + "/state");
    QString program = dir + "/qobrista_driven";
    QStringList arguments;
    if (root) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "no setpriv to run the editor as nobody";
        arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program};
        program = QStandardPaths::findExecutable("setpriv");
    }
    Editor editor(env, program, dir, arguments);
    ASSERT_TRUE(editor.Ready()) << editor.Process().readAllStandardError().toStdString();
    const std::string line = "Unsaved work is not being kept: Permission denied (~/state/qobrista)";
    EXPECT_EQ(editor.Ask("status"), line) << "said before anything is drawn";
    ASSERT_GE(editor.Send("pen 7"), 0);
    ASSERT_GE(editor.Send(Draw_Command(0)), 0);
    QTest::qWait(2 * (RECOVERY_POLL_MS + RECOVERY_HOLD_MS));
    EXPECT_EQ(editor.Ask("status"), line);
    const std::string log = editor.Ask("log");
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "once: " << log;
    ASSERT_GE(editor.Send("quit"), 0);
    ASSERT_TRUE(editor.Process().waitForFinished(SLOW_MS));
    EXPECT_EQ(editor.Process().exitCode(), 0);
    for (const QString& level : {dir + "/state/qobrista", dir + "/state", dir}) ::chmod(level.toLocal8Bit().constData(), 0755);
}

// Without an absolute XDG_STATE_HOME (unset, empty or relative, which the base directory rules say
// to ignore) the file goes to ~/.local/state/qobrista, whose missing levels are made private.
TEST_F(RecoveryProcessTest, WithoutAnAbsoluteStateHomeTheFileGoesUnderHome) {
    for (const char* state : {static_cast<const char*>(nullptr), "", "relative/state"}) {
        SCOPED_TRACE(state ? std::string("XDG_STATE_HOME=\"") + state + "\"" : std::string("XDG_STATE_HOME unset"));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_STATE_HOME");
        if (state) env.insert("XDG_STATE_HOME", state);
        env.insert("HOME", home.path());
        Editor editor(env, Bin("qobrista_driven"), home.path());
        ASSERT_TRUE(editor.Ready());
        const std::string folder = home.path().toStdString() + "/.local/state/qobrista";
        const std::string file = folder + "/" + Recovery_File_Name(static_cast<long>(editor.Pid()));
        ASSERT_GE(editor.Send("pen 7"), 0);
        ASSERT_GE(editor.Send(Draw_Command(0)), 0);
        ASSERT_GE(Wait_Until([&] { return Held(file) == After_Draws(1); }, SLOW_MS), 0) << Listing(folder);
        for (const std::string& level : {home.path().toStdString() + "/.local", home.path().toStdString() + "/.local/state", folder}) {
            struct stat info {};
            ASSERT_EQ(::stat(level.c_str(), &info), 0) << level;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
        }
        EXPECT_FALSE(Exists(home.path().toStdString() + "/relative")) << "a relative state home is not used";
        ASSERT_GE(editor.Send("quit"), 0);
        ASSERT_TRUE(editor.Process().waitForFinished(SLOW_MS));
        EXPECT_EQ(editor.Process().exitCode(), 0);
    }
}

// The shipped program itself: it takes its lock at start, keeps the newest five files of editors that
// ended and holds the lock of the one it offers; a kill leaves the locks stale for the next start.
TEST_F(RecoveryProcessTest, TheShippedEditorKeepsFiveAndHoldsTheOneItOffers) {
    QDir().mkpath(QString::fromStdString(Folder()));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i <= 7; ++i)
        Write(Folder() + "/recovery-20" + std::to_string(i) + ".qob", After_Draws(i), now.addSecs(-60 * i));
    Editor editor(Home(), Bin("qobrista"));
    const std::string own = File_Of(editor.Pid()) + ".lock";
    ASSERT_GE(Wait_Until([&] { return Exists(own) && Exists(Folder() + "/recovery-201.qob.lock"); }, SLOW_MS), 0);
    ASSERT_GE(Wait_Until([&] { return !Exists(Folder() + "/recovery-207.qob"); }, SLOW_MS), 0);
    EXPECT_FALSE(Exists(Folder() + "/recovery-206.qob"));
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Exists(Folder() + "/recovery-20" + std::to_string(i) + ".qob"));
    editor.Kill();

    Start_Here();
    EXPECT_EQ(Recovery_Offered(), Folder() + "/recovery-201.qob") << "the killed editor's locks are stale";
    Click(WELCOME_RECOVER, iPanelWelcome);
    EXPECT_EQ(Current_Image(), After_Draws(1));
    EXPECT_FALSE(Exists(own)) << "the stale lock of an editor that left no file is cleared";
}

TEST_F(RecoveryProcessTest, TheCommandLineToolNeverWritesNorOffersRecoveryFiles) {
    QDir().mkpath(QString::fromStdString(Folder()));
    Write(Folder() + "/recovery-301.qob", After_Draws(4), QDateTime::currentDateTime().addSecs(-5));
    for (int i = 2; i <= 7; ++i)
        Write(Folder() + "/recovery-30" + std::to_string(i) + ".qob", After_Draws(i), QDateTime::currentDateTime().addSecs(-60 * i));
    auto listing = [&] {
        QStringList out;
        for (const QFileInfo& info : QDir(QString::fromStdString(Folder())).entryInfoList(QDir::Files, QDir::Name))
            out << info.fileName() + " " + QString::number(info.size()) + " " +
                       QString::number(info.lastModified().toMSecsSinceEpoch());
        return out;
    };
    const QStringList before = listing();
    QTemporaryDir work;
    const QString file = work.path() + "/hi.qob";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", Home());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const QStringList& args : {QStringList{"text", "HI", "--scroll", "-o", file}, QStringList{"info", file},
                                    QStringList{"convert", file, "--type", "1", "-o", work.path() + "/one.qob"}}) {
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.start(Bin("qobrista-cli"), args);
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 0) << args.join(' ').toStdString() << ": " << cli.readAllStandardError().toStdString();
        EXPECT_FALSE(cli.readAllStandardOutput().contains("ecover"));
    }
    EXPECT_EQ(listing(), before);
}

} // namespace

// Start-up reads the panel file on a thread before the application exists; nothing there may make
// that thread Qt's main thread, which Qt would report and which leaves the editor's window without
// events. Each start must come up, take its commands and quit cleanly.
TEST_F(RecoveryProcessTest, EveryStartRunsOnTheMainThreadAndQuitsCleanly) {
    for (int start = 0; start < 10; ++start) {
        SCOPED_TRACE(start);
        Editor editor(Home());
        ASSERT_TRUE(editor.Ready());
        ASSERT_GE(editor.Send("draw 3 4"), 0);
        ASSERT_GE(editor.Send("quit"), 0);
        ASSERT_TRUE(editor.Process().waitForFinished(SLOW_MS));
        EXPECT_EQ(editor.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor.Process().exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(editor.Process().readAllStandardError());
        EXPECT_FALSE(errors.contains("main() thread")) << errors.toStdString();
    }
}
