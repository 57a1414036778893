// Every qobrista-cli command that writes -o FILE, onto every kind of target (a new name, a file, a
// link, a device, a FIFO, a folder, a file the user may not write, a file the disk refuses to
// grow), in every kind of folder (the user's own, one the user cannot write, a sticky one, a
// read-only mount), as root and as an unprivileged user. What must hold: the new content arrives
// whole or the old stays; a file that cannot be replaced is written in place after a copy in the
// user's state folder, and a failure midway names that copy; owner, permissions, links, devices and
// FIFOs stay what they are; every failure exits 1 with the system's reason; nothing is left behind.
#include "cli/cli_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <csignal>
#include <ostream>
#include <random>
#include <set>
#include <thread>

namespace {

// `count` frames of random pixels from `seed`, then the end marker.
void Random_Frames(int count, quint32 seed) {
    QRandomGenerator random(seed);
    for (int f = 0; f < count; ++f)
        for (int i = 0; i < FRAME_BYTES; ++i)
            ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
    ucTransition[count] = END_MARKER;
}

enum class User { Root, Nobody };
enum class Folder { Plain, Locked, Sticky, ReadOnlyMount };
enum class Target { New, Regular, Link, Dangling, Fifo, Device, Directory, Unwritable, Limited };

const char* Name(User u) { return u == User::Root ? "root" : "nobody"; }
const char* Name(Folder f) {
    switch (f) {
    case Folder::Plain: return "the user's folder";
    case Folder::Locked: return "a folder the user cannot write";
    case Folder::Sticky: return "a sticky folder, the file another user's";
    case Folder::ReadOnlyMount: return "a read-only mount, the file mounted writable";
    }
    return "";
}
const char* Name(Target t) {
    switch (t) {
    case Target::New: return "a new name";
    case Target::Regular: return "an existing file";
    case Target::Link: return "a link to a file";
    case Target::Dangling: return "a dangling link";
    case Target::Fifo: return "a FIFO";
    case Target::Device: return "a character device";
    case Target::Directory: return "a folder";
    case Target::Unwritable: return "root's read-only file";
    case Target::Limited: return "an existing file, the disk refusing to grow it";
    }
    return "";
}

constexpr rlim_t SIZE_LIMIT = 4096; // bytes a limited write may reach; every output is larger
const QByteArray OLD = "the old content\n";

struct Writer {
    const char* name;
    const char* extension;
    QStringList args; // before -o; INPUT and PICTURE stand for the input files
};
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

// What a case must end in.
struct Outcome {
    bool ok = true;
    const char* reason = ""; // the system's reason on standard error when not ok
    bool inPlace = false;    // the existing file is written where it is, after a backup copy
};

Outcome Expected(User user, Folder folder, Target target) {
    // A new file (or a temporary one) can be made in the folder.
    const bool canMake = folder == Folder::Plain || folder == Folder::Sticky ||
                         (user == User::Root && folder == Folder::Locked);
    // The temporary file can take an existing file's place: its owner can be given to it.
    const bool canReplace = canMake && !(user == User::Nobody && folder == Folder::Sticky);
    const char* refused = folder == Folder::ReadOnlyMount ? "Read-only file system" : "Permission denied";
    switch (target) {
    case Target::New:
    case Target::Dangling: return {canMake, refused, false};
    case Target::Regular:
    case Target::Link: return {true, "", !canReplace};
    case Target::Limited: return {false, "File too large", !canReplace};
    case Target::Fifo:
    case Target::Device: return {true, "", false};
    case Target::Directory: return {false, "Is a directory", false};
    case Target::Unwritable: return {user == User::Root, "Permission denied", user == User::Root && !canReplace};
    }
    return {};
}

struct Node {
    bool exists = false;
    struct stat st {};
};
Node Look(const std::string& path) {
    Node n;
    n.exists = ::lstat(path.c_str(), &n.st) == 0;
    return n;
}

QByteArray Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
void Write(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size());
}
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::System |
                                                                              QDir::Hidden | QDir::NoDotAndDotDot))
        names.insert(name.toStdString());
    return names;
}

// Reads a FIFO from the moment a writer opens it to its end, on its own thread.
class Fifo_Reader {
  public:
    explicit Fifo_Reader(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
    // The bytes that came; a reader still waiting for a writer is let go.
    QByteArray Finish() {
        // A write end opens only while a reader waits: tried until the reader is done.
        while (!finished_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
        return bytes_;
    }

  private:
    void Run() {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char chunk[65536];
            ssize_t n;
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes_.append(chunk, static_cast<int>(n));
            ::close(fd);
        }
        finished_ = true;
    }
    std::string path_;
    std::atomic<bool> finished_{false};
    QByteArray bytes_;
    std::thread thread_;
};

struct CliSaveTargets : CliTest, ::testing::WithParamInterface<Writer> {
    uid_t nobodyUid = 0;
    gid_t nobodyGid = 0;
    std::string input, picture;
    std::string skipped; // the parts of the table this machine cannot run, and why
    QString anyUserCli;  // a copy of qobrista-cli that the unprivileged user can run

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CliTest::SetUp());
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        const passwd* pw = ::getpwnam("nobody");
        if (pw) {
            nobodyUid = pw->pw_uid;
            nobodyGid = pw->pw_gid;
        }
        // Eight modules of varied pixels over a few frames: every output is larger than the limit.
        Set_Type(1);
        Set_Modules(8);
        Random_Frames(6, 7);
        input = Path("input.qob");
        ASSERT_NO_FATAL_FAILURE(Save_Project(input));
        QImage image(64, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 64; ++x) image.setPixel(x, y, (x * 7 + y * 3) % 2 ? 0xFF0000 : 0x00FF00);
        picture = Path("picture.png");
        ASSERT_TRUE(image.save(QString::fromStdString(picture)));
        for (const std::string& file : {input, picture}) ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }

    QStringList Args(const std::string& output) const {
        QStringList args;
        for (const QString& a : GetParam().args)
            args << (a == "INPUT" ? QString::fromStdString(input) : a == "PICTURE" ? QString::fromStdString(picture) : a);
        return args << "-o" << QString::fromStdString(output);
    }

    struct Launch {
        User user = User::Root;
        bool limited = false;
        std::string stateHome;
        // A read-only mount of `folder` at `mountPoint`, with `file` (if any) mounted writable over
        // its place there; the mounts live in a namespace of the command's own.
        std::string folder, mountPoint, file;
    };
    Cli_Run Run(const Launch& how, const QStringList& cliArgs) const {
        QStringList command = {how.user == User::Nobody ? anyUserCli : Cli_Path()};
        command += cliArgs;
        if (how.user == User::Nobody)
            command = QStringList{"setpriv", "--reuid=" + QString::number(nobodyUid),
                                  "--regid=" + QString::number(nobodyGid), "--clear-groups", "--"} +
                      command;
        if (!how.mountPoint.empty()) {
            const QString script = QString("mount --bind \"$F\" \"$M\" && mount -o remount,bind,ro \"$M\" && ") +
                                   (how.file.empty() ? "" : "mount --bind \"$F/$N\" \"$M/$N\" && ") + "exec \"$@\"";
            command = QStringList{"unshare", "-m", "--", "sh", "-c", script, "sh"} + command;
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", QString::fromStdString(how.stateHome));
        env.insert("F", QString::fromStdString(how.folder));
        env.insert("M", QString::fromStdString(how.mountPoint));
        env.insert("N", QString::fromStdString(how.file));
        process.setProcessEnvironment(env);
        if (how.limited)
            process.setChildProcessModifier([] {
                // The disk refuses to grow a file past the limit, as a full one would; the signal
                // that would end the program is ignored, so the write fails with its reason.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{SIZE_LIMIT, SIZE_LIMIT};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        process.start(command.takeFirst(), command);
        Cli_Run run;
        EXPECT_TRUE(process.waitForStarted(10000));
        EXPECT_TRUE(process.waitForFinished(60000)) << "did not finish";
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // Whether this machine can do what the table's columns need; each part not possible is skipped
    // with its reason.
    bool Can_Drop_To_Nobody() {
        if (nobodyUid == 0 || QStandardPaths::findExecutable("setpriv").isEmpty()) {
            skipped += " [no user nobody or no setpriv: the unprivileged column]";
            return false;
        }
        std::string error;
        const std::string programs = ProgramsForAnyUser({"qobrista-cli"}, &error);
        EXPECT_NE(programs, "") << error;
        if (programs.empty()) return false;
        anyUserCli = QString::fromStdString(programs + "/qobrista-cli");
        return true;
    }
    bool Can_Mount() {
        const std::string probe = Path("probe"), at = Path("probe-at");
        if (::mkdir(probe.c_str(), 0755) != 0 || ::mkdir(at.c_str(), 0755) != 0) return false;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("F", QString::fromStdString(probe));
        env.insert("M", QString::fromStdString(at));
        process.setProcessEnvironment(env);
        process.start("unshare", {"-m", "--", "sh", "-c", "mount --bind \"$F\" \"$M\" && mount -o remount,bind,ro \"$M\""});
        const bool ok = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
                        process.exitCode() == 0;
        if (!ok) skipped += " [no mount namespace here (needs unshare and CAP_SYS_ADMIN): the read-only mount row]";
        return ok;
    }
};

TEST_P(CliSaveTargets, NewContentWholeOrOldKeptAndEveryFailureSaid) {
    const Writer& writer = GetParam();
    const std::string ext = writer.extension;
    // The new content, as the command writes it to a plain new file.
    Launch plain;
    plain.stateHome = Path("reference-state");
    const Cli_Run reference = Run(plain, Args(Path("reference." + ext)));
    ASSERT_EQ(reference.code, 0) << reference.err.toStdString();
    const QByteArray expected = Read(Path("reference." + ext));
    ASSERT_GT(static_cast<rlim_t>(expected.size()), SIZE_LIMIT) << "the limited writes must fail midway";

    std::vector<User> users{User::Root};
    if (Can_Drop_To_Nobody()) users.push_back(User::Nobody);
    std::vector<Folder> folders{Folder::Plain, Folder::Locked, Folder::Sticky};
    if (Can_Mount()) folders.push_back(Folder::ReadOnlyMount);
    bool devices = true;

    int number = 0;
    for (User user : users)
        for (Folder folder : folders)
            for (Target target : {Target::New, Target::Regular, Target::Link, Target::Dangling, Target::Fifo,
                                  Target::Device, Target::Directory, Target::Unwritable, Target::Limited}) {
                const bool mounted = folder == Folder::ReadOnlyMount;
                if (mounted && target != Target::New && target != Target::Regular && target != Target::Limited)
                    continue;
                if (target == Target::Device && !devices) continue;
                SCOPED_TRACE(std::string(Name(user)) + ", " + Name(folder) + ", " + Name(target));
                const Outcome outcome = Expected(user, folder, target);
                const uid_t uid = user == User::Root ? 0 : nobodyUid;
                const gid_t gid = user == User::Root ? 0 : nobodyGid;
                const uid_t otherUid = user == User::Root ? nobodyUid : 0;
                const gid_t otherGid = user == User::Root ? nobodyGid : 0;

                // The case's own folders: the one written (f), the user's state folder and, for the
                // mount, the place where f is seen read-only.
                const std::string base = Path("case" + std::to_string(++number));
                const std::string folderPath = base + "/f", state = base + "/state", seenAt = base + "/m";
                ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
                ASSERT_EQ(::mkdir(folderPath.c_str(), 0755), 0);
                ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
                ASSERT_EQ(::chown(state.c_str(), uid, gid), 0);
                if (mounted) {
                    ASSERT_EQ(::mkdir(seenAt.c_str(), 0755), 0);
                }

                const std::string name = "t." + ext;
                const std::string target_path = folderPath + "/" + name;
                // The file that holds the content, for the kinds that have one.
                std::string data = target_path;
                auto make_file = [&](const std::string& path) {
                    ASSERT_NO_FATAL_FAILURE(Write(path, OLD));
                    if (folder == Folder::Sticky) {
                        ASSERT_EQ(::chown(path.c_str(), otherUid, otherGid), 0);
                        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
                    } else {
                        ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
                        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
                    }
                };
                switch (target) {
                case Target::New: break;
                case Target::Regular:
                case Target::Limited: ASSERT_NO_FATAL_FAILURE(make_file(target_path)); break;
                case Target::Link:
                    data = folderPath + "/real." + ext;
                    ASSERT_NO_FATAL_FAILURE(make_file(data));
                    ASSERT_EQ(::symlink(("real." + ext).c_str(), target_path.c_str()), 0);
                    break;
                case Target::Dangling:
                    data = folderPath + "/gone." + ext;
                    ASSERT_EQ(::symlink(("gone." + ext).c_str(), target_path.c_str()), 0);
                    break;
                case Target::Fifo:
                    ASSERT_EQ(::mkfifo(target_path.c_str(), 0666), 0);
                    ASSERT_EQ(::chmod(target_path.c_str(), 0666), 0);
                    break;
                case Target::Device:
                    // The numbers of /dev/null: what is written goes nowhere.
                    if (::mknod(target_path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                        skipped += " [no mknod here: the device row]";
                        devices = false;
                        continue;
                    }
                    ASSERT_EQ(::chmod(target_path.c_str(), 0666), 0);
                    break;
                case Target::Directory: ASSERT_EQ(::mkdir(target_path.c_str(), 0755), 0); break;
                case Target::Unwritable:
                    ASSERT_NO_FATAL_FAILURE(Write(target_path, OLD));
                    ASSERT_EQ(::chmod(target_path.c_str(), 0444), 0);
                    break;
                }
                switch (folder) {
                case Folder::Plain:
                case Folder::ReadOnlyMount: ASSERT_EQ(::chown(folderPath.c_str(), uid, gid), 0); break;
                case Folder::Locked: break; // root's, 0755
                case Folder::Sticky: ASSERT_EQ(::chmod(folderPath.c_str(), 01777), 0); break;
                }

                const Node before = Look(target_path), dataBefore = Look(data);
                const std::set<std::string> entries = Entries(folderPath);
                std::unique_ptr<Fifo_Reader> reader;
                if (target == Target::Fifo) reader = std::make_unique<Fifo_Reader>(target_path);

                Launch how;
                how.user = user;
                how.limited = target == Target::Limited;
                how.stateHome = state;
                std::string output = target_path;
                if (mounted) {
                    how.folder = folderPath;
                    how.mountPoint = seenAt;
                    if (target != Target::New) how.file = name;
                    output = seenAt + "/" + name;
                }
                const Cli_Run run = Run(how, Args(output));
                const QByteArray got = reader ? reader->Finish() : QByteArray();
                const std::string err = run.err.toStdString();

                // The exit status and what the user is told.
                EXPECT_EQ(run.code, outcome.ok ? 0 : 1) << err;
                EXPECT_TRUE(run.out.isEmpty());
                if (outcome.ok) {
                    EXPECT_EQ(err, "");
                } else {
                    EXPECT_NE(err.find(std::string(": ") + outcome.reason), std::string::npos) << err;
                }

                // The target is the kind of thing it was.
                const Node after = Look(target_path), dataAfter = Look(data);
                switch (target) {
                case Target::Link:
                case Target::Dangling:
                    ASSERT_TRUE(after.exists && S_ISLNK(after.st.st_mode)) << "the link was replaced";
                    break;
                case Target::Fifo: EXPECT_TRUE(after.exists && S_ISFIFO(after.st.st_mode)); break;
                case Target::Device:
                    EXPECT_TRUE(after.exists && S_ISCHR(after.st.st_mode));
                    EXPECT_EQ(after.st.st_rdev, before.st.st_rdev);
                    break;
                case Target::Directory: EXPECT_TRUE(after.exists && S_ISDIR(after.st.st_mode)); break;
                default: break;
                }

                // The content: the new, whole, or the old, untouched.
                const bool hasData = target != Target::Fifo && target != Target::Device && target != Target::Directory;
                if (target == Target::Fifo) {
                    EXPECT_TRUE(got == expected) << "the FIFO's reader got " << got.size() << " bytes";
                }
                if (hasData && outcome.ok) {
                    EXPECT_TRUE(Read(data) == expected) << "not the new content";
                }
                if (hasData && !outcome.ok && !outcome.inPlace) {
                    if (dataBefore.exists) {
                        EXPECT_EQ(Read(data), OLD);
                    } else {
                        EXPECT_FALSE(dataAfter.exists) << "a file was made although the write failed";
                    }
                }
                // An existing file keeps its owner and permissions; it is replaced by a new file, or
                // written where it is only where it could not be replaced.
                if (hasData && dataBefore.exists) {
                    ASSERT_TRUE(dataAfter.exists);
                    EXPECT_EQ(dataAfter.st.st_uid, dataBefore.st.st_uid);
                    EXPECT_EQ(dataAfter.st.st_gid, dataBefore.st.st_gid);
                    EXPECT_EQ(dataAfter.st.st_mode, dataBefore.st.st_mode);
                    if (outcome.ok) {
                        EXPECT_EQ(dataAfter.st.st_ino == dataBefore.st.st_ino, outcome.inPlace)
                            << (outcome.inPlace ? "replaced where it should have been written in place"
                                                : "written in place where it could be replaced whole");
                    }
                }

                // Nothing is left beside the target: no temporary file, nothing else made.
                std::set<std::string> expectedEntries = entries;
                if (outcome.ok && hasData && !dataBefore.exists) expectedEntries.insert(data.substr(folderPath.size() + 1));
                EXPECT_EQ(Entries(folderPath), expectedEntries);

                // The state folder keeps a copy only where a write in place failed midway: the old
                // content, named in the message.
                const std::string copies = state + "/qobrista";
                const std::set<std::string> kept = Entries(copies);
                if (!outcome.ok && outcome.inPlace) {
                    ASSERT_EQ(kept.size(), 1u) << err;
                    const std::string copy = copies + "/" + *kept.begin();
                    EXPECT_EQ(Read(copy), OLD);
                    EXPECT_NE(err.find("kept in " + copy), std::string::npos) << err;
                } else {
                    EXPECT_TRUE(kept.empty()) << *kept.begin();
                }
            }
    if (!skipped.empty()) std::cout << "[  NOTE    ] not run on this machine:" << skipped << std::endl;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliSaveTargets,
    ::testing::Values(
        Writer{"Convert", "qob", {"convert", "INPUT"}}, Writer{"Text", "qob", {"text", "HELLO"}},
        Writer{"Render", "png", {"render", "INPUT"}},
        Writer{"ExportGif", "gif", {"export", "INPUT", "--format", "gif"}},
        Writer{"ExportC", "h", {"export", "INPUT", "--format", "c", "--name", "anim"}},
        Writer{"ExportBin", "bin", {"export", "INPUT", "--format", "bin", "--module", "1", "--full"}},
        Writer{"Import", "qob", {"import", "PICTURE"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A save killed at any moment of its write: where a temporary file takes the target's place, the
// target is the old file or the new one, never a mix; where the target is written in place, it is
// the new file, or the old content is in the copy in the state folder.
struct CliSaveKilled : CliTest {};

TEST_F(CliSaveKilled, LeavesTheOldFileOrTheNewOneOrTheCopy) {
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    // A GIF long enough to be written over a while: its bytes go out as its pictures are made.
    Set_Type(1);
    Set_Modules(8);
    Random_Frames(200, 11);
    const std::string input = Path("input.qob");
    ASSERT_NO_FATAL_FAILURE(Save_Project(input));
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    const QStringList args = {"export", QString::fromStdString(input), "--format", "gif", "--no-fades", "-o"};
    QElapsedTimer whole;
    whole.start();
    const Cli_Run reference = Run_Cli(args + QStringList{QPath("reference.gif")});
    const int took = static_cast<int>(whole.elapsed()); // more than the write alone takes
    ASSERT_EQ(reference.code, 0) << reference.err.toStdString();
    const QByteArray expected = Read(Path("reference.gif"));

    const passwd* pw = ::getpwnam("nobody");
    const bool canDrop = pw && !QStandardPaths::findExecutable("setpriv").isEmpty();
    std::mt19937 pick(5);
    for (const bool inPlace : {false, true}) {
        if (inPlace && !canDrop) {
            std::cout << "[  NOTE    ] no user nobody or no setpriv: the write in place was not killed" << std::endl;
            continue;
        }
        SCOPED_TRACE(inPlace ? "written in place (a folder the user cannot write)" : "through a temporary file");
        QString anyUserCli; // a copy of qobrista-cli that the unprivileged user can run
        if (inPlace) {
            std::string error;
            const std::string programs = ProgramsForAnyUser({"qobrista-cli"}, &error);
            ASSERT_NE(programs, "") << error;
            anyUserCli = QString::fromStdString(programs + "/qobrista-cli");
        }
        const std::string folder = Path(inPlace ? "locked" : "plain"), state = Path(inPlace ? "state-locked" : "state");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0); // root's: the unprivileged user cannot write it
        ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
        if (inPlace) {
            ASSERT_EQ(::chown(state.c_str(), pw->pw_uid, pw->pw_gid), 0);
        }
        const std::string target = folder + "/anim.gif", copies = state + "/qobrista";
        // Where the write shows first: the temporary file beside the target, or the copy.
        const std::string watched = inPlace ? copies : folder;

        int midway = 0, whole = 0; // kills that hit the write before it was done; writes done
        for (int round = 0; round < 14; ++round) {
            SCOPED_TRACE(round);
            ASSERT_NO_FATAL_FAILURE(Write(target, OLD));
            if (inPlace) {
                ASSERT_EQ(::chown(target.c_str(), pw->pw_uid, pw->pw_gid), 0);
            }
            for (const std::string& name : Entries(copies)) ::unlink((copies + "/" + name).c_str());
            const std::set<std::string> quiet = Entries(watched);

            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_STATE_HOME", QString::fromStdString(state));
            process.setProcessEnvironment(env);
            QStringList command = args + QStringList{QString::fromStdString(target)};
            QString program = Cli_Path();
            if (inPlace) {
                command = QStringList{"--reuid=" + QString::number(pw->pw_uid), "--regid=" + QString::number(pw->pw_gid),
                                      "--clear-groups", "--", anyUserCli} +
                          command;
                program = "setpriv";
            }
            process.start(program, command);
            ASSERT_TRUE(process.waitForStarted(10000));
            // The kill falls at a random moment once the write has begun. The process is waited
            // for, not asked for its state: without an event loop QProcess learns of its end only
            // in a wait, so a program that has ended would look alive until the deadline.
            QElapsedTimer clock;
            clock.start();
            bool ended = false;
            while (Entries(watched) == quiet && clock.elapsed() < 60000)
                if ((ended = process.waitForFinished(1))) break;
            if (!ended) ended = process.waitForFinished(std::uniform_int_distribution<int>(1, took)(pick));
            const bool running = !ended;
            if (running) {
                process.kill();
                ASSERT_TRUE(process.waitForFinished(20000));
            }

            const QByteArray now = Read(target);
            const std::set<std::string> kept = Entries(copies);
            const bool copyHoldsOld = kept.size() == 1 && Read(copies + "/" + *kept.begin()) == OLD;
            if (inPlace) {
                EXPECT_TRUE(now == expected || copyHoldsOld) << "the old content is lost";
                if (now != expected) {
                    EXPECT_TRUE(running);
                }
            } else {
                EXPECT_TRUE(now == expected || now == OLD) << "a mix of " << now.size() << " bytes";
            }
            if (running && (inPlace ? copyHoldsOld : now == OLD)) ++midway;
            if (now == expected) ++whole;
            // What a killed program could not clean up: its temporary file.
            for (const std::string& name : Entries(folder))
                if (name != "anim.gif") ::unlink((folder + "/" + name).c_str());
        }
        EXPECT_GT(midway, 0) << "no kill fell inside the write; the test proved nothing";
        std::cout << "[  NOTE    ] " << (inPlace ? "in place" : "temporary file") << ": " << midway
                  << " of 14 kills fell inside the write, " << whole << " found it done" << std::endl;
    }
}
