// File names that are not UTF-8: qobrista-cli reads and writes exactly the files its command line
// names, in every form of an option, and the editor's file dialog refuses a name it cannot show.
#include "cli/cli_fixture.h"

#include "platform/ui/ui_qt.h"
#include "support/module_sim.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>

namespace {

// QProcess hands its arguments over as UTF-8 (QFile::encodeName), which cannot carry these bytes;
// the programs are started with execv here instead.
Cli_Run Run_Bytes(const std::string& program, const std::vector<std::string>& args) {
    Cli_Run run;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < end) {
        if (::poll(fds, 2, 200) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buf, n);
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0) {
        ADD_FAILURE() << program << " did not finish";
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Cli() {
    return BinDir() + "/qobrista-cli";
}

std::string Read_Bytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return "(cannot open)";
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

bool Write_Bytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

// Removes a folder and everything in it by their bytes (Qt's removal cannot name these files);
// never across a mount point.
void Remove_Tree(const std::string& dir) {
    ::nftw(
        dir.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path) == 0 ? 0 : 0; },
        16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// The names in a folder, as bytes.
std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

const std::string LATIN = "lat\xe9.qob"; // "latin" in Latin-1: the e-acute is the single byte 0xE9

struct CliByteNames : CliTest {
    std::string work; // a folder of its own, so that every name in it is known

    void SetUp() override {
        CliTest::SetUp();
        work = Path("names");
        ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    }
    void TearDown() override { Remove_Tree(work); }
    // A type 1 project of two modules with a lit pixel, under the name LATIN in work.
    std::string Latin_File() {
        Set_Type(1);
        Set_Modules(2);
        Frame_Set_Pixel(ucWorkspace, 9, 2, 5);
        Save_Project(Path("plain.qob"));
        const std::string file = work + "/" + LATIN;
        EXPECT_TRUE(Write_Bytes(file, Read_Bytes(Path("plain.qob"))));
        return file;
    }
};

TEST_F(CliByteNames, InfoReadsAFileWhoseNameIsNotUtf8) {
    const std::string file = Latin_File();
    const Cli_Run latin = Run_Bytes(Cli(), {"info", file});
    ASSERT_EQ(latin.code, 0) << latin.err.toStdString();
    EXPECT_TRUE(latin.err.isEmpty()) << latin.err.toStdString();
    const Cli_Run plain = Run_Bytes(Cli(), {"info", Path("plain.qob")});
    ASSERT_EQ(plain.code, 0);
    EXPECT_EQ(latin.out, plain.out);
    EXPECT_TRUE(latin.out.contains("version: 2 (hardware type 1)")) << latin.out.toStdString();
    EXPECT_TRUE(latin.out.contains("modules: 2"));
}

// -oX, -o X, --output=X and --output X: each writes the file of exactly those bytes, and no other.
TEST_F(CliByteNames, ConvertWritesExactlyTheNameGivenInEveryForm) {
    const std::string file = Latin_File();
    const std::string expected = Read_Bytes(file);
    const struct {
        const char* form;
        std::string name; // in work
    } cases[] = {
        {"-oX", "a\xe9-joined.qob"},
        {"-o X", "b\xff\xfe-apart.qob"},
        {"--output=X", "c\xe9\x80-equals.qob"},
        {"--output X", "d\xc3-long.qob"},
    };
    std::set<std::string> names{LATIN};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const std::string out = work + "/" + c.name;
        std::vector<std::string> args{"convert", file, "--type", "1"};
        const std::string form = c.form;
        if (form == "-oX") args.push_back("-o" + out);
        if (form == "-o X") args.insert(args.end(), {"-o", out});
        if (form == "--output=X") args.push_back("--output=" + out);
        if (form == "--output X") args.insert(args.end(), {"--output", out});
        const Cli_Run run = Run_Bytes(Cli(), args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        names.insert(c.name);
        EXPECT_EQ(Names(work), names) << "a file of another name was written";
        // Same type in and out: the file comes back byte for byte.
        EXPECT_EQ(Read_Bytes(out), expected);
    }
    // And the other way: type 0, read back by info under its own name.
    const std::string type0 = work + "/t0-\xe9.qob";
    ASSERT_EQ(Run_Bytes(Cli(), {"convert", file, "-o", type0}).code, 0);
    const Cli_Run info = Run_Bytes(Cli(), {"info", type0});
    EXPECT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("version: 1 (hardware type 0)")) << info.out.toStdString();
}

// A text argument that is no UTF-8 is refused as such, naming the byte where it breaks, as a usage
// error; nothing is written.
TEST_F(CliByteNames, TextThatIsNotUtf8IsRefusedAtItsFirstBadByte) {
    const struct {
        std::string text;
        int at;
    } cases[] = {
        {"ab\xff" "cd", 3}, {"\x80", 1}, {"ok\xc3", 3}, {"\xc3\xa4\xe2\x82", 3}, {"a\xed\xa0\x80", 2}, {"\xc0\xaf", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const std::string out = work + "/t.qob";
        const Cli_Run run = Run_Bytes(Cli(), {"text", c.text, "-o", out});
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("the text is not valid UTF-8 at byte " + QByteArray::number(c.at) + "\n"))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("longer")) << run.err.toStdString();
        EXPECT_EQ(Names(work), std::set<std::string>{}) << "nothing is written";
    }
    // Valid UTF-8 of every length still goes through.
    const Cli_Run fine = Run_Bytes(Cli(), {"text", "a\xc3\xa4\xe2\x82\xac", "-o", work + "/fine.qob"});
    EXPECT_EQ(fine.code, 0) << fine.err.toStdString();
}

TEST_F(CliByteNames, PicturesAndExportsGoToTheNameGiven) {
    const std::string file = Latin_File();
    const std::string png = work + "/p\xe9.png";
    const std::string gif = work + "/g\xe9.gif";
    const std::string header = work + "/h\xe9.h";
    ASSERT_EQ(Run_Bytes(Cli(), {"render", file, "-o" + png}).code, 0);
    ASSERT_EQ(Run_Bytes(Cli(), {"export", file, "--format", "gif", "--count", "1", "--output=" + gif}).code, 0);
    ASSERT_EQ(Run_Bytes(Cli(), {"export", file, "--format=c", "--count=1", "-o", header}).code, 0);
    EXPECT_EQ(Names(work), (std::set<std::string>{LATIN, "p\xe9.png", "g\xe9.gif", "h\xe9.h"}));
    EXPECT_EQ(Read_Bytes(png).rfind("\x89PNG", 0), 0u);
    EXPECT_EQ(Read_Bytes(gif).rfind("GIF89a", 0), 0u);
    // The arrays take their prefix from the file's name, its byte 0xE9 left out.
    EXPECT_NE(Read_Bytes(header).find("h_module_1"), std::string::npos);
}

TEST_F(CliByteNames, AMissingFileIsNotMistakenForAnother) {
    Latin_File();
    // The name Qt would make of the bytes (U+FFFD for 0xE9) is another file; it must not be read.
    const std::string replaced = work + "/lat\xef\xbf\xbd.qob";
    const Cli_Run run = Run_Bytes(Cli(), {"info", replaced});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("cannot read the file")) << run.err.toStdString();
    EXPECT_EQ(Run_Bytes(Cli(), {"info", work + "/lat\xe8.qob"}).code, 1);
}

// A bind mount seen only by this test process and the programs it starts: a mount namespace of
// its own, so nothing is left on the machine even when the test dies.
struct Bind_Mount {
    std::string target;
    bool mounted = false;
    Bind_Mount(const std::string& source, const std::string& where) : target(where) {
        mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mkdir(where.c_str(), 0755) == 0 &&
                  ::mount(source.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~Bind_Mount() {
        if (mounted) ::umount2(target.c_str(), MNT_DETACH);
    }
};

// A serial port named by bytes: a link of such a name to the simulator's terminal, and the
// terminal itself under a folder of such a name (the terminals' folder mounted there), where the
// device's own name is not UTF-8 either.
TEST_F(CliByteNames, AProgramPortNamedByBytesIsTheOneOpened) {
    Module_Sim sim;
    const std::string pts = sim.Start({"--type", "1"}).toStdString();
    ASSERT_FALSE(pts.empty()) << "no path printed";
    Set_Type(1);
    Frame_Set_Pixel(ucWorkspace, 1, 1, 3);
    ucTransition[2] = END_MARKER;
    Save_Project(Path("p.qob"));

    std::vector<std::string> ports{work + "/link\xe9"};
    ASSERT_EQ(::symlink(pts.c_str(), ports[0].c_str()), 0);
    const std::string folder = pts.substr(0, pts.rfind('/'));
    const Bind_Mount terminals(folder, work + "/pts\xe9");
    if (terminals.mounted) ports.push_back(terminals.target + pts.substr(pts.rfind('/')));
    for (const std::string& port : ports) {
        SCOPED_TRACE(port);
        const Cli_Run run = Run_Bytes(Cli(), {"program", Path("p.qob"), "--module", "1", "--port", port});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("module 1 programmed")) << run.err.toStdString();
    }
    sim.Kill();
    if (!terminals.mounted)
        GTEST_SKIP() << "the terminal under a folder not named in UTF-8 needs a bind mount (CAP_SYS_ADMIN)";
}

// The editor's own dialog gives a QString; a name Qt shows with U+FFFD is not handed on as another.
TEST_F(CliByteNames, TheFileDialogRefusesANameItCannotRepresent) {
    Latin_File();
    const std::string real = "real\xef\xbf\xbd.qob"; // a real U+FFFD, in UTF-8
    ASSERT_TRUE(Write_Bytes(work + "/" + real, "x"));
    const std::string badFolder = work + "/caf\xe9";
    ASSERT_EQ(::mkdir(badFolder.c_str(), 0755), 0);
    ASSERT_TRUE(Write_Bytes(badFolder + "/in.qob", "x"));

    const QString latinShown = QFile::decodeName(QByteArray::fromStdString(work + "/" + LATIN));
    ASSERT_TRUE(latinShown.contains(QChar::ReplacementCharacter));
    const struct {
        QString chosen;
        bool save;
        bool ok;
    } cases[] = {
        {latinShown, false, false},
        {latinShown, true, false}, // picked in a save dialog: it would write a new, other file
        {QFile::decodeName(QByteArray::fromStdString(badFolder + "/in.qob")), false, false},
        {QFile::decodeName(QByteArray::fromStdString(badFolder + "/new.qob")), true, false},
        {QString::fromStdString(work + "/" + real), false, true},
        {QString::fromStdString(work + "/new\xef\xbf\xbd.qob"), true, true},   // typed, saved as typed
        {QString::fromStdString(work + "/new\xef\xbf\xbd.qob"), false, false}, // no such file to open
        {QString::fromStdString(Path("plain.qob")), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString() + (c.save ? " (save)" : " (load)"));
        std::string bytes;
        EXPECT_EQ(DialogPathBytes(c.chosen, c.save, bytes), c.ok);
        if (c.ok) {
            EXPECT_EQ(bytes, c.chosen.toStdString());
        }
    }
}

} // namespace
