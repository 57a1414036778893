// Load and Save through the menu with the file dialog answered: round trips, the bytes on disk,
// the name and header checks, short, long and damaged files, declined dialogs and failed saves.
#include "project/project_fixture.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

const std::pair<std::string, std::string> WRONG_FORMAT{"ERROR LOADING FILE!", "Wrong format!"};
const std::pair<std::string, std::string> WRONG_LENGTH{"ERROR READING FILE!", "Wrong file len!"};
const std::pair<std::string, std::string> CANT_WRITE{"ERROR WRITING FILE!", "Can't write file!"};
const std::pair<std::string, std::string> NOT_A_PROJECT_NAME{"ERROR LOADING FILE!", "Not a project file name (.qob)"};
using Messages = std::vector<std::pair<std::string, std::string>>;

int FramesOf(int type) { return type == 0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1; }

// ---- Round trips ----------------------------------------------------------------------------------

struct TripCase {
    int type, m;
};
class ProjectRoundTrip : public ProjectTest, public ::testing::WithParamInterface<TripCase> {};

TEST_P(ProjectRoundTrip, RestoresTypeModulesSettingsAndEveryFrame) {
    const auto [type, m] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Configure(type, m));
    frames::Stamp_Store(0);
    SetSettings(0x11, 0x82, 0xFF);
    const frames::State saved = frames::Take();
    const std::string path = SaveAs("anim.qob");
    ASSERT_TRUE(Popups().messages.empty());
    ASSERT_EQ(static_cast<long>(ReadBytes(path).size()), Project_File_Length(type + 1, m));

    // Something else in memory, under the other type and another module count.
    ASSERT_NO_FATAL_FAILURE(Configure(1 - type, m == 7 ? 0 : 7));
    frames::Stamp_Store(20000);
    const frames::State between = frames::Take();
    SetSettings(1, 2, 3);
    ASSERT_NO_FATAL_FAILURE(GoTo(5));
    Open(path);

    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(InForce(type, m));
    // Loading clears as many frames as the capacity in force before the file's type is applied.
    EXPECT_TRUE(Holds(saved, FramesOf(type), m, type == 1, FramesOf(1 - type), &between));
    const std::vector<int> settings = type == 1 ? std::vector<int>{0x11, 0x82, 0xFF} : std::vector<int>{1, 2, 3};
    EXPECT_EQ(Settings(), settings) << "version 1 files carry no settings";
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(Value(MAIN_FRAME), 0);
    EXPECT_TRUE(ShowsFrame(0));
}

INSTANTIATE_TEST_SUITE_P(Types, ProjectRoundTrip,
                         ::testing::Values(TripCase{0, 0}, TripCase{0, 2}, TripCase{0, 7}, TripCase{1, 0},
                                           TripCase{1, 2}, TripCase{1, 7}),
                         [](const auto& info) {
                             return "Type" + std::to_string(info.param.type) + "M" + std::to_string(info.param.m);
                         });

// ---- The bytes on disk ------------------------------------------------------------------------------

TEST_F(ProjectTest, SavedFileHoldsEachByteAtItsPlace) {
    const struct {
        int type, m;
        std::size_t length;
    } table[] = {{0, 0, 65536}, {0, 2, 191344}, {1, 0, 131080}, {1, 7, 977968}};
    for (const auto& t : table) {
        SCOPED_TRACE(::testing::Message() << "type " << t.type << " m " << t.m);
        ASSERT_NO_FATAL_FAILURE(Configure(t.type, t.m));
        frames::Stamp_Store(3 + t.m);
        // Distinct settings even on type 0, where they must not reach the file.
        SetSettings(0xAB, 0xCD, 0xEF);
        const Bytes file = ReadBytes(SaveAs("t" + std::to_string(t.type) + "m" + std::to_string(t.m) + ".qob"));
        ASSERT_EQ(file.size(), t.length);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 10), t.type == 0 ? "QOBrista10" : "QOBrista20");
        EXPECT_EQ(file[10], t.m);
        const int h = t.type == 0 ? 11 : 14, n = FramesOf(t.type), block = 3 * (t.m + 1);
        if (t.type == 1) {
            EXPECT_EQ(Bytes(file.begin() + 11, file.begin() + 14), (Bytes{0xAB, 0xCD, 0xEF}));
        }
        for (int f = 0; f < n; ++f)
            for (int r = 0; r < 8; ++r)
                for (int k = 0; k <= t.m; ++k)
                    for (int p = 0; p < 3; ++p)
                        ASSERT_EQ(file[h + 8 * block * f + block * r + 3 * k + p],
                                  ucWorkspace[f * FRAME_BYTES + r * ROW_BYTES + 3 * k + p])
                            << "frame " << f << " row " << r << " module " << k << " plane " << p;
        const std::size_t transitions = h + 8 * block * n;
        EXPECT_EQ(Bytes(file.begin() + transitions, file.begin() + transitions + n), Bytes(ucTransition, ucTransition + n));
        if (t.type == 1) {
            EXPECT_EQ(Bytes(file.begin() + transitions + n, file.end()), Bytes(ucPalette, ucPalette + n));
        }
    }
    EXPECT_TRUE(Popups().messages.empty());
}

TEST_F(ProjectTest, SaveRedrawsAndChangesNothingInMemory) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 2));
    frames::Stamp_Store(40);
    ASSERT_NO_FATAL_FAILURE(GoTo(12));
    PutPixel(12, 20, 3, 7); // into the store only: the screen shows it after a redraw
    ASSERT_FALSE(ShowsFrame(12));
    const Observed before = Observe();
    SaveAs("anim.qob");
    EXPECT_TRUE(SameAs(before));
    EXPECT_TRUE(ShowsFrame(12));
    EXPECT_TRUE(InForce(1, 2));
}

// ---- The name and the header ---------------------------------------------------------------------------

TEST_F(ProjectTest, NameMustContainQobAnywhereInAnyCase) {
    const struct {
        const char* name;
        bool loads;
    } table[] = {{"ANIM.QOB", true},    {"folder.qob/anim.bin", true}, {"my.QoBfile", true},
                 {"anim.dat", false},   {"qob/anim", false},           {"anim.qo b", false}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf(t.name)).section('/', 0, -2)));
        ASSERT_NO_FATAL_FAILURE(Configure(0, 3));
        frames::Stamp_Store(1);
        const frames::State saved = frames::Take();
        const std::string path = SaveAs(t.name); // Save does not look at the name
        frames::Stamp_Store(50);
        iModuleCount = 5; // differs from the control, so applying it again shows
        const frames::State before = frames::Take();
        Popups().messages.clear();
        Open(path);
        if (t.loads) {
            EXPECT_TRUE(Popups().messages.empty());
            EXPECT_TRUE(Holds(saved, FRAMES_TYPE_0, 3, false));
            EXPECT_TRUE(InForce(0, 3));
        } else {
            EXPECT_EQ(Popups().messages, Messages{NOT_A_PROJECT_NAME});
            EXPECT_TRUE(frames::Unchanged(before));
            EXPECT_TRUE(InForce(0, 5));
        }
    }
}

TEST_F(ProjectTest, MagicIsComparedWithoutRegardToCase) {
    const struct {
        int type;
        const char* magic;
    } table[] = {{0, "qobrista10"}, {0, "QOBRISTA10"}, {1, "qObRiStA20"}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.magic);
        ASSERT_NO_FATAL_FAILURE(Configure(t.type, 1));
        frames::Stamp_Store(9);
        const frames::State saved = frames::Take();
        const std::string path = SaveAs("anim.qob");
        Bytes file = ReadBytes(path);
        std::memcpy(file.data(), t.magic, 10);
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, file));
        ASSERT_NO_FATAL_FAILURE(Configure(1 - t.type, 1));
        Open(path);
        EXPECT_TRUE(Popups().messages.empty());
        EXPECT_TRUE(InForce(t.type, 1));
        EXPECT_TRUE(Holds(saved, FramesOf(t.type), 1, t.type == 1, FramesOf(1 - t.type), &saved));
    }
}

// A file refused for its header keeps the work that was open: the animation, the current frame and
// palette number, the hardware type, the module count, the settings and the undo snapshot. The file
// before it was a good one, so a header cut short cannot be completed from what that one left in
// the transfer buffer.
TEST_F(ProjectTest, RefusedHeaderKeepsTheWorkThatWasOpen) {
    ASSERT_NO_FATAL_FAILURE(Configure(0, 4));
    frames::Stamp_Store(3);
    const std::string good = SaveAs("good.qob");
    const Bytes image = ReadBytes(good);
    const struct {
        const char* what;
        void (*damage)(Bytes&);
    } table[] = {
        {"wrong magic", [](Bytes& b) { std::memcpy(b.data(), "QOBrista30", 10); }},
        {"zero byte in the magic", [](Bytes& b) { b[4] = 0; }},
        {"empty file", [](Bytes& b) { b.clear(); }},
        {"cut inside the magic", [](Bytes& b) { b.resize(4); }},
        {"module byte 8", [](Bytes& b) { b[10] = 8; }},
        {"module byte 255", [](Bytes& b) { b[10] = 255; }},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.what);
        Bytes bad = image;
        t.damage(bad);
        const std::string path = PathOf("bad.qob");
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, bad));
        Open(good);
        ASSERT_TRUE(InForce(0, 4));

        // The work: type 1 with seven modules, drawn, with an undo snapshot of its own.
        ASSERT_NO_FATAL_FAILURE(Configure(1, 6));
        frames::Stamp_Store(77);
        SetSettings(1, 2, 3);
        ASSERT_NO_FATAL_FAILURE(GoTo(40));
        Click(MAIN_CLEAR_FRAME); // takes the snapshot, then empties frame 40
        ucPalette[40] = 9;
        ASSERT_NO_FATAL_FAILURE(GoTo(41));
        ASSERT_NO_FATAL_FAILURE(GoTo(40));
        ASSERT_EQ(iPaletteNum, 9);
        const frames::State before = frames::Take();
        Popups().messages.clear();
        Open(path);

        EXPECT_EQ(Popups().messages, Messages{WRONG_FORMAT});
        EXPECT_TRUE(frames::Unchanged(before));
        EXPECT_TRUE(InForce(1, 6));
        EXPECT_EQ(Settings(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(iFrame, 40);
        EXPECT_EQ(Value(MAIN_FRAME), 40);
        EXPECT_EQ(iPaletteNum, 9);
        EXPECT_TRUE(ShowsFrame(40));

        // Undo still brings back the frame the snapshot took, not an empty one.
        Click(MAIN_UNDO);
        EXPECT_TRUE(frames::Same(frames::Store(40), frames::Pattern(77 + 40)));
    }
}

TEST_F(ProjectTest, BytesAfterTheLayoutAreIgnored) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Configure(type, 2));
        frames::Stamp_Store(5);
        SetSettings(4, 5, 6);
        const frames::State saved = frames::Take();
        const std::string path = SaveAs("anim.qob");
        Bytes file = ReadBytes(path);
        file.insert(file.end(), 3000, 0xFF);
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, file));
        ASSERT_NO_FATAL_FAILURE(Configure(1 - type, 7));
        SetSettings(0, 0, 0);
        Popups().messages.clear();
        Open(path);
        EXPECT_TRUE(Popups().messages.empty());
        EXPECT_TRUE(InForce(type, 2));
        EXPECT_TRUE(Holds(saved, FramesOf(type), 2, type == 1, FramesOf(1 - type), &saved));
        if (type == 1) {
            EXPECT_EQ(Settings(), (std::vector<int>{4, 5, 6}));
        }
    }
}

// A short file loads the bytes it holds, each in its place; everything past the end stays cleared.
TEST_F(ProjectTest, ShortFileKeepsWhatWasReadAndReportsTheLength) {
    const long v1 = Project_File_Length(1, 2), v2 = Project_File_Length(2, 7);
    const struct {
        int type, m;
        long cut;
    } table[] = {
        {0, 2, 10},                       // magic only: the file's type, no module count
        {0, 2, 11},                       // header only
        {0, 2, 11 + 72 * 5 + 9 * 3 + 4},  // inside a row block of frame 5
        {0, 2, 11 + 72 * 2621 + 100},     // inside the transition bytes
        {0, 2, v1 - 1},
        {1, 7, 12},                       // first setting only
        {1, 7, 14 + 192 * 3 + 30},
        {1, 7, 14 + 192 * 5041 + 5041 + 7}, // inside the palette numbers
        {1, 7, v2 - 1},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(::testing::Message() << "type " << t.type << " cut at " << t.cut);
        ASSERT_NO_FATAL_FAILURE(Configure(t.type, t.m));
        frames::Stamp_Store(11);
        SetSettings(0x21, 0x32, 0x43);
        const frames::State saved = frames::Take();
        const std::string path = SaveAs("short.qob");
        Bytes file = ReadBytes(path);
        file.resize(static_cast<std::size_t>(t.cut));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, file));

        ASSERT_NO_FATAL_FAILURE(Configure(1, 5));
        frames::Stamp_Store(900);
        SetSettings(1, 2, 3);
        iPaletteNum = 9;
        Popups().messages.clear();
        Open(path);

        EXPECT_EQ(Popups().messages, Messages{WRONG_LENGTH});
        EXPECT_TRUE(InForce(t.type, t.cut > 10 ? t.m : 5));
        const int h = t.type == 0 ? 11 : 14, n = FramesOf(t.type), block = 3 * (t.m + 1);
        bool same = true;
        for (int f = 0; f < n && same; ++f) {
            for (int i = 0; i < FRAME_BYTES; ++i) {
                const int r = i / ROW_BYTES, j = i % ROW_BYTES;
                const bool read = j < block && h + 8L * block * f + block * r + j < t.cut;
                const unsigned char expected = read ? saved.ws[f * FRAME_BYTES + i] : 0;
                if (ucWorkspace[f * FRAME_BYTES + i] != expected) {
                    ADD_FAILURE() << "frame " << f << " row " << r << " byte " << j;
                    same = false;
                    break;
                }
            }
            const long transition = h + 8L * block * n + f;
            if (ucTransition[f] != (transition < t.cut ? saved.tr[f] : 0)) {
                ADD_FAILURE() << "transition of frame " << f;
                same = false;
            }
            const unsigned char palette = t.type == 1 && transition + n < t.cut ? saved.pal[f] : 0;
            if (ucPalette[f] != palette) {
                ADD_FAILURE() << "palette of frame " << f << " is " << int(ucPalette[f]);
                same = false;
            }
        }
        for (int f = n; f < STORE_FRAMES; ++f)
                ASSERT_TRUE(frames::Same(frames::Store(f), frames::Empty(0))) << "frame " << f;
        const std::vector<int> settings = Settings();
        const int savedSettings[3] = {0x21, 0x32, 0x43}, earlier[3] = {1, 2, 3};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(settings[i], t.type == 1 && 11 + i < t.cut ? savedSettings[i] : earlier[i]) << "setting " << i;
    }
}

// A file that ends right after its magic has no frame records: with eight modules in use, whose
// records Load reads straight into the store, none is copied from anywhere (the sanitizer build
// once saw a copy from a null source here), and the frames are cleared as for any short file.
TEST_F(ProjectTest, AFileOfItsMagicAloneLoadsWhileEightModulesAreInUse) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Configure(type, 7));
        frames::Stamp_Store(31);
        const std::string path = TempDir() + "/magic.qob";
        const std::string magic = type == 0 ? "QOBrista10" : "QOBrista20";
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, Bytes(magic.begin(), magic.end())));
        Popups().messages.clear();
        Open(path);
        EXPECT_EQ(Popups().messages, Messages{WRONG_LENGTH});
        EXPECT_TRUE(InForce(type, 7));
        for (int f = 0; f < FramesOf(type); ++f)
            ASSERT_TRUE(frames::Same(frames::Store(f), frames::Empty(0))) << "frame " << f;
    }
}

TEST_F(ProjectTest, Version2FileUnderType0ClearsTheSmallerCapacityThenReadsAllFrames) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 1));
    frames::Stamp_Store(0);
    const frames::State saved = frames::Take();
    const std::string path = SaveAs("anim.qob");
    ASSERT_NO_FATAL_FAILURE(UseType(0));
    frames::Stamp_Store(500);
    const frames::State earlier = frames::Take();
    Open(path);
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(InForce(1, 1));
    // Modules 2..7 of frames 2621 on were not cleared and are not in the file: they keep their bytes.
    EXPECT_TRUE(Holds(saved, FRAMES_TYPE_1, 1, true, FRAMES_TYPE_0, &earlier));
}

TEST_F(ProjectTest, LoadingMakesFrameZeroAndPaletteZeroCurrent) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Configure(type, 1));
        frames::Stamp_Store(0);
        ucPalette[0] = 0;
        const std::string path = SaveAs("anim.qob");
        ASSERT_NO_FATAL_FAILURE(UseType(1));
        ucPalette[300] = 12;
        ASSERT_NO_FATAL_FAILURE(GoTo(300));
        ASSERT_EQ(iPaletteNum, 12);
        Open(path);
        EXPECT_EQ(iFrame, 0);
        EXPECT_EQ(Value(MAIN_FRAME), 0);
        EXPECT_EQ(iPaletteNum, 0);
    }
}

// ---- Declined dialogs and failures ---------------------------------------------------------------------

TEST_F(ProjectTest, DeclinedDialogChangesNothingAndSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 3));
    frames::Stamp_Store(0);
    const std::string good = SaveAs("good.qob");
    ASSERT_NO_FATAL_FAILURE(Configure(0, 2));
    frames::Stamp_Store(60);
    const struct {
        const char* what;
        int item, answer;
        std::string path;
    } table[] = {
        {"load cancelled", MENU_OPEN, FILE_SELECT_CANCELLED, good},
        {"load of a new name", MENU_OPEN, FILE_SELECT_NEW, good},
        {"save cancelled", MENU_SAVE, FILE_SELECT_CANCELLED, PathOf("new.qob")},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.what);
        const Observed before = Observe();
        const QStringList files = QDir(QString::fromStdString(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        Popups().fileAnswers.emplace_back(t.answer, t.path);
        Trigger(t.item);
        EXPECT_TRUE(SameAs(before));
        EXPECT_TRUE(InForce(0, 2));
        EXPECT_TRUE(Popups().messages.empty());
        EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
    }
    ASSERT_EQ(Popups().fileRequests.size(), std::size(table) + 1);
    const FileSelectRequest& load = Popups().fileRequests[1];
    EXPECT_EQ(load.title, "Load qobrista file");
    EXPECT_EQ(load.buttonKind, FILE_SELECT_LOAD);
    const FileSelectRequest& save = Popups().fileRequests.back();
    EXPECT_EQ(save.title, "Save qobrista file");
    EXPECT_EQ(save.buttonKind, FILE_SELECT_SAVE);
    for (const FileSelectRequest& r : {load, save}) {
        EXPECT_EQ(r.directory, "");
        EXPECT_EQ(r.defaultName, "*.qob");
        EXPECT_EQ(r.filter, "*.qob");
        EXPECT_TRUE(r.allowCancel);
    }
}

// Watches a FIFO while the editor works: if the editor ever opens it for reading (and so would wait
// for a writer), this end connects, which counts as a fault and lets the editor go on.
class FifoWatch {
  public:
    explicit FifoWatch(const std::string& path) : path_(path), thread_([this] { Run(); }) {}
    ~FifoWatch() { Stop(); }
    bool Stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return opened_;
    }

  private:
    void Run() {
        while (!done_) {
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string path_;
    std::atomic<bool> done_{false}, opened_{false};
    std::thread thread_;
};

// Open names the reason whenever it does nothing, and the work that was open stays.
TEST_F(ProjectTest, OpenSaysWhyItDidNothing) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 3));
    frames::Stamp_Store(8);
    const std::string fifo = PathOf("pipe.qob");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf("folder.qob"))));
    const std::string other = SaveAs("anim.dat"); // a project, but not by its name
    std::string tooLong = dir;
    while (tooLong.size() < UI_MAX_PATH) tooLong += "/" + std::string(200, 'd');
    tooLong += ".qob";
    const struct {
        const char* what;
        std::string path;
        std::string text;
    } table[] = {
        {"missing file", PathOf("missing.qob"), "Can't open file: No such file or directory"},
        {"folder", PathOf("folder.qob"), "Can't open file: Is a directory"},
        {"FIFO", fifo, "Can't open file: Not a regular file"},
        {"device", "/dev/null", "Can't open file: Not a regular file"},
        {"path longer than the path buffer", tooLong, "Can't open file: File name too long"},
        {"name without .qob", other, "Not a project file name (.qob)"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.what);
        ASSERT_NO_FATAL_FAILURE(GoTo(33));
        const Observed before = Observe();
        Popups().messages.clear();
        FifoWatch watch(fifo);
        Open(t.path);
        EXPECT_FALSE(watch.Stop()) << "the editor opened the FIFO and waited on it";
        EXPECT_EQ(Popups().messages, (Messages{{"ERROR LOADING FILE!", t.text}}));
        EXPECT_TRUE(frames::Unchanged(before.state));
        EXPECT_TRUE(InForce(1, 3));
        EXPECT_EQ(iFrame, 33);
    }
}

// Watches a FIFO for a writer: if the editor ever opens it to write (and so would wait for a
// reader), this end takes the bytes, which counts as a fault and lets the editor go on.
class FifoWriteWatch {
  public:
    explicit FifoWriteWatch(const std::string& path) : path_(path), thread_([this] { Run(); }) {}
    ~FifoWriteWatch() { Stop(); }
    bool Stop() {
        if (thread_.joinable()) {
            done_ = true;
            // Lets the reader go, once it waits (a write end opens only while a reader waits).
            while (!finished_) {
                const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            thread_.join();
        }
        return opened_;
    }

  private:
    void Run() {
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (!done_) opened_ = true;
            char chunk[4096];
            while (read(fd, chunk, sizeof chunk) > 0) {
            }
            close(fd);
        }
        finished_ = true;
    }
    std::string path_;
    std::atomic<bool> done_{false}, opened_{false}, finished_{false};
    std::thread thread_;
};

// Save and the exports of the File menu write regular files only: a device, a FIFO (even through a
// link) or a folder is refused with the reason, never opened or replaced, and a path longer than
// the path buffer is refused before anything is touched.
TEST_F(ProjectTest, TheEditorWritesOnlyRegularFilesAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(Configure(0, 0));
    frames::Stamp_Store(4);
    ucTransition[1] = END_MARKER; // something for the GIF to show
    const std::string fifo = PathOf("pipe.out"), link = PathOf("link.out"), device = PathOf("null.out"),
                      folder = PathOf("folder.out");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; // /dev/null's numbers
    std::string tooLong = dir;
    while (tooLong.size() < UI_MAX_PATH) tooLong += "/" + std::string(200, 'd');

    const std::string notRegular = "Can't write file: Not a regular file (only regular files are saved)";
    const struct {
        const char* what;
        std::string path;
        std::string saveText; // Save and the module image
        std::string gifText;
    } targets[] = {
        {"FIFO", fifo, notRegular, "cannot write " + fifo + ": Not a regular file."},
        {"link to a FIFO", link, notRegular, "cannot write " + link + ": Not a regular file."},
        {"character device", device, notRegular, "cannot write " + device + ": Not a regular file."},
        {"folder", folder, "Can't write file!", "cannot write " + folder + ": Is a directory."},
        {"path longer than the path buffer", tooLong, "Can't write file: File name too long", "File name too long."},
    };
    const struct {
        const char* what;
        int item;
        const char* title;
    } writers[] = {
        {"Save", MENU_SAVE, "ERROR WRITING FILE!"},
        {"Export GIF", MENU_EXPORT_GIF, "Export GIF"},
        {"Export module image", MENU_EXPORT_MODULE_IMAGE, "ERROR WRITING FILE!"},
    };
    for (const auto& w : writers)
        for (const auto& t : targets) {
            if (t.path == device && !haveDevice) continue;
            SCOPED_TRACE(std::string(w.what) + " onto a " + t.what);
            const frames::State before = frames::Take();
            Popups().messages.clear();
            Popups().fileAnswers.emplace_back(FILE_SELECT_EXISTING, t.path);
            FifoWriteWatch watch(fifo);
            Trigger(w.item);
            EXPECT_FALSE(watch.Stop()) << "the editor opened the FIFO to write and would have waited";
            const std::string text = w.item == MENU_EXPORT_GIF ? "Cannot export the GIF: " + t.gifText : t.saveText;
            EXPECT_EQ(Popups().messages, (Messages{{w.title, text}}));
            EXPECT_TRUE(frames::Unchanged(before));
            struct stat st {};
            ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            ASSERT_EQ(lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            ASSERT_EQ(lstat(folder.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            if (haveDevice) {
                ASSERT_EQ(lstat(device.c_str(), &st), 0);
                EXPECT_TRUE(S_ISCHR(st.st_mode));
            }
            EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                                  QDir::NoDotAndDotDot)
                          .size(),
                      haveDevice ? 4 : 3)
                << "a file was left beside the targets";
        }
    if (!haveDevice) std::cout << "[  NOTE    ] no mknod here: the character device was not tried" << std::endl;
}

// A size limit makes the system refuse the bytes, as a full disk would.
TEST_F(ProjectTest, FailedWriteShowsTheMessageAndKeepsTheOldFile) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 7));
    frames::Stamp_Store(2);
    const std::string path = PathOf("anim.qob");
    ASSERT_NO_FATAL_FAILURE(WriteBytes(path, Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    const frames::State before = frames::Take();

    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok);
    SaveAs("anim.qob", FILE_SELECT_EXISTING);
    limit.Lift();

    EXPECT_EQ(Popups().messages, Messages{CANT_WRITE});
    EXPECT_EQ(ReadBytes(path), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files), QStringList{"anim.qob"});
    EXPECT_TRUE(frames::Unchanged(before));
}

// Paths run longer than 259 characters; a path cut there would name another file, which exists here.
// The dialog's buffer holds 259 characters: such a path is used whole, and one character more is
// refused outright, since cut to the buffer it would name another file (here: the shorter one).
TEST_F(ProjectTest, LongPathsAreUsedWholeOrRefused) {
    std::string folder = dir;
    while (folder.size() < 259 - 20) folder += "/" + std::string(std::min<std::size_t>(200, 259 - 21 - folder.size()), 'd');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string shortPath = folder + "/" + std::string(259 - folder.size() - 1 - 4, 'a') + ".qob";
    ASSERT_EQ(shortPath.size(), UI_MAX_PATH - 1);
    const std::string longPath = shortPath.substr(0, shortPath.size() - 4) + "a.qob";

    ASSERT_NO_FATAL_FAILURE(Configure(0, 1));
    frames::Stamp_Store(100);
    const frames::State saved = frames::Take();
    Popups().fileAnswers.emplace_back(FILE_SELECT_NEW, shortPath);
    Trigger(MENU_SAVE);
    EXPECT_TRUE(Popups().messages.empty());
    const Bytes shortFile = ReadBytes(shortPath);
    EXPECT_EQ(static_cast<long>(shortFile.size()), Project_File_Length(1, 1));

    frames::Stamp_Store(200);
    Popups().fileAnswers.emplace_back(FILE_SELECT_NEW, longPath);
    Trigger(MENU_SAVE);
    EXPECT_EQ(Popups().messages, (Messages{{"ERROR WRITING FILE!", "Can't write file: File name too long"}}));
    EXPECT_EQ(ReadBytes(shortPath), shortFile);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(longPath)));

    Popups().messages.clear();
    Open(shortPath);
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(Holds(saved, FRAMES_TYPE_0, 1, false));
}

// ---- Loading and the other buffers -------------------------------------------------------------------------

TEST_F(ProjectTest, FramesCopiedBeforeLoadingPasteIntoTheLoadedAnimation) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 1));
    frames::Stamp_Store(5000);
    const frames::State loaded = frames::Take();
    const std::string path = SaveAs("other.qob");
    frames::Stamp_Store(0);
    ASSERT_NO_FATAL_FAILURE(GoTo(10));
    ASSERT_NO_FATAL_FAILURE(Type(MAIN_COPY_COUNT, 3));
    Click(MAIN_COPY);
    Open(path);
    ASSERT_NO_FATAL_FAILURE(GoTo(100));
    Click(MAIN_PASTE);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frames::Same(frames::Store(100 + i), frames::Pattern(10 + i))) << i;
    for (int f : {99, 103}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ucTransition[f], loaded.tr[f]);
        EXPECT_EQ(std::memcmp(ucWorkspace + f * FRAME_BYTES, loaded.ws.data() + f * FRAME_BYTES, 6), 0);
    }
}

TEST_F(ProjectTest, UndoRightAfterLoadingGivesTheAnimationBackWhole) {
    ASSERT_NO_FATAL_FAILURE(Configure(1, 1));
    frames::Stamp_Store(0);
    const std::string path = SaveAs("anim.qob");
    frames::Stamp_Store(700);
    ASSERT_NO_FATAL_FAILURE(GoTo(7));
    Click(MAIN_CLEAR_FRAME);
    std::vector<frames::Content> before;
    for (int f = 0; f < FRAMES_TYPE_1; ++f) before.push_back(frames::Store(f));
    Open(path); // takes the snapshot of the animation it replaces
    Click(MAIN_UNDO);
    for (int f = 0; f < FRAMES_TYPE_1; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), before[static_cast<std::size_t>(f)])) << "frame " << f;
    EXPECT_EQ(iFrame, 7);
}

} // namespace
