// The services around the panels: the replaceable pop-up handler, files written through a
// temporary file, reading in pieces, formatting into fixed buffers and pattern search.
#include "ui_test_helpers.h"

#include <QDir>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Suites are named platform_* so that ctest -R platform selects them.
using platform_popups = UiTest;
using platform_files = UiTest;
using platform_text = UiTest;

TEST_F(platform_popups, QuestionsGoToTheInstalledHandler) {
    EXPECT_EQ(GetPopupHandler(), &Popups());
    EXPECT_EQ(MessagePopup("Title", "Something happened"), UI_OK);
    Popups().confirmAnswers = {false, true};
    EXPECT_EQ(ConfirmPopup("Save?", "Unsaved changes"), 0);
    EXPECT_EQ(ConfirmPopup("Again?", "Sure"), 1);
    EXPECT_EQ(Popups().messages, (std::vector<std::pair<std::string, std::string>>{{"Title", "Something happened"}}));
    ASSERT_EQ(Popups().confirms.size(), 2u);
    EXPECT_EQ(Popups().confirms[0].first, "Save?");

    // Another handler takes over completely until the recorder is put back.
    RecordingPopups other;
    other.confirmDefault = false;
    SetPopupHandler(&other);
    EXPECT_EQ(ConfirmPopup("Other", "x"), 0);
    MessagePopup("Other", "y");
    SetPopupHandler(&Popups());
    EXPECT_EQ(other.confirms.size(), 1u);
    EXPECT_EQ(other.messages.size(), 1u);
    EXPECT_EQ(Popups().confirms.size(), 2u);
    EXPECT_EQ(Popups().messages.size(), 1u);
}

TEST_F(platform_popups, FileSelectionFillsTheCallersBuffer) {
    Popups().fileAnswers = {{FILE_SELECT_NEW, "/tmp/new name.qob"}, {FILE_SELECT_CANCELLED, "/ignored"}};
    std::vector<char> path(UI_MAX_PATH, 'x');
    EXPECT_EQ(FileSelectPopup("/tmp", "anim.qob", "*.qob", "Save animation", FILE_SELECT_SAVE, 0, 1, 1, 1,
                              path.data()),
              FILE_SELECT_NEW);
    EXPECT_STREQ(path.data(), "/tmp/new name.qob");
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    const FileSelectRequest& r = Popups().fileRequests[0];
    EXPECT_EQ(r.directory, "/tmp");
    EXPECT_EQ(r.defaultName, "anim.qob");
    EXPECT_EQ(r.filter, "*.qob");
    EXPECT_EQ(r.title, "Save animation");
    EXPECT_EQ(r.buttonKind, FILE_SELECT_SAVE);
    EXPECT_TRUE(r.allowCancel);

    EXPECT_EQ(FileSelectPopup("", "", "*.qob", "Open", FILE_SELECT_LOAD, 0, 0, 0, 0, path.data()),
              FILE_SELECT_CANCELLED);
    EXPECT_STREQ(path.data(), "");
    EXPECT_FALSE(Popups().fileRequests[1].allowCancel);

    // A path that does not fit the buffer is refused, never cut: cut, it would name another file.
    // The longest that fits is handed out whole.
    std::fill(path.begin(), path.end(), 'x');
    Popups().fileAnswers = {{FILE_SELECT_EXISTING, std::string(UI_MAX_PATH, 'p')}};
    EXPECT_EQ(FileSelectPopup("", "", "", "", FILE_SELECT_LOAD, 0, 0, 1, 0, path.data()), FILE_SELECT_TOO_LONG);
    EXPECT_STREQ(path.data(), "");
    Popups().fileAnswers = {{FILE_SELECT_NEW, std::string(UI_MAX_PATH - 1, 'p')}};
    EXPECT_EQ(FileSelectPopup("", "", "", "", FILE_SELECT_SAVE, 0, 0, 1, 0, path.data()), FILE_SELECT_NEW);
    EXPECT_EQ(std::strlen(path.data()), UI_MAX_PATH - 1);
}

TEST_F(platform_files, WritesReplaceTheFileOnlyAtClose) {
    std::string dir = TempDir();
    std::string path = WriteText(dir, "anim.qob", "old content");
    int handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(CVI_WriteFile(handle, "new ", 4), 4);
    EXPECT_EQ(CVI_WriteFile(handle, "content!", 8), 8);
    EXPECT_EQ(ReadText(path), "old content");
    EXPECT_EQ(CVI_CloseFile(handle), 0);
    EXPECT_EQ(ReadText(path), "new content!");
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files), QStringList{"anim.qob"});
    EXPECT_EQ(CVI_CloseFile(handle), -1);
    EXPECT_EQ(CVI_WriteFile(handle, "x", 1), -1);

    // FILE_OPEN_AS_IS also writes the whole content anew.
    handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_OPEN_AS_IS, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(CVI_WriteFile(handle, "x", 1), 1);
    EXPECT_EQ(CVI_CloseFile(handle), 0);
    EXPECT_EQ(ReadText(path), "x");
}

TEST_F(platform_files, AFailedWriteLeavesTheOldFile) {
    std::string dir = TempDir();
    std::string path = WriteText(dir, "anim.qob", "precious");
    // A file size limit makes the system refuse the bytes, as a full disk would.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok);

    int handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    ASSERT_GT(handle, 0);
    std::vector<char> block(1024, 'z');
    for (int i = 0; i < 64; ++i) CVI_WriteFile(handle, block.data(), static_cast<long>(block.size()));
    const int closed = CVI_CloseFile(handle);

    limit.Lift();
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(ReadText(path), "precious");
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files), QStringList{"anim.qob"});
}

TEST_F(platform_files, ReadingInPiecesAndBadHandles) {
    std::string dir = TempDir();
    std::string path = WriteText(dir, "data.bin", std::string("0123456789", 10));
    int handle = CVI_OpenFile(path.c_str(), FILE_READ, FILE_OPEN_AS_IS, 0);
    ASSERT_GT(handle, 0);
    char buffer[8] = {};
    EXPECT_EQ(CVI_ReadFile(handle, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(CVI_ReadFile(handle, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    EXPECT_EQ(CVI_ReadFile(handle, buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(CVI_ReadFile(handle, buffer, 4), 0);
    EXPECT_EQ(CVI_WriteFile(handle, "x", 1), -1);
    EXPECT_EQ(CVI_CloseFile(handle), 0);
    EXPECT_EQ(CVI_ReadFile(handle, buffer, 4), -1);

    int second = CVI_OpenFile(path.c_str(), FILE_READ, FILE_OPEN_AS_IS, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, handle);
    CVI_CloseFile(second);

    EXPECT_EQ(CVI_OpenFile((dir + "/missing.bin").c_str(), FILE_READ, 0, 0), -1);
    EXPECT_EQ(CVI_OpenFile(dir.c_str(), FILE_READ, 0, 0), -1);
    EXPECT_EQ(CVI_OpenFile(dir.c_str(), FILE_WRITE, 0, 0), -1);
    EXPECT_EQ(CVI_OpenFile((dir + "/no/such/folder.bin").c_str(), FILE_WRITE, 0, 0), -1);
    EXPECT_EQ(CVI_ReadFile(0, buffer, 1), -1);
    EXPECT_EQ(CVI_ReadFile(12345, buffer, 1), -1);
    EXPECT_EQ(CVI_CloseFile(-4), -1);
}

// The regular-file check says what a read of the file would say, without opening it: a FIFO would
// hold a read up until someone writes into it.
TEST_F(platform_files, TheRegularFileCheckGivesTheReasonAReadWouldGive) {
    const std::string dir = TempDir();
    const std::string fifo = dir + "/pipe.qob";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        bool regular;
        const char* reason;
    } cases[] = {{WriteText(dir, "a.qob", "x"), true, ""},
                 {dir + "/missing.qob", false, "No such file or directory"},
                 {dir, false, "Is a directory"},
                 {fifo, false, "Not a regular file"},
                 {"", false, "No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsRegularFile(c.path.c_str()), c.regular);
        EXPECT_EQ(GetFileErrorText(), c.reason);
        const int handle = CVI_OpenFile(c.path.c_str(), FILE_READ, FILE_OPEN_AS_IS, 0);
        EXPECT_EQ(handle > 0, c.regular);
        EXPECT_EQ(GetFileErrorText(), c.reason) << "as a read says";
        if (handle > 0) CVI_CloseFile(handle);
    }
}

TEST_F(platform_text, FmtFormatsTruncatesAndAllowsTheTargetAsArgument) {
    char buffer[32];
    EXPECT_EQ(FmtN(buffer, sizeof buffer, "%d-%x-%s", 12, 255, "ok"), 8);
    EXPECT_STREQ(buffer, "12-ff-ok");
    EXPECT_EQ(FmtN(buffer, sizeof buffer, "%s<%s", "plain"), 5);
    EXPECT_STREQ(buffer, "plain");
    EXPECT_EQ(FmtN(buffer, sizeof buffer, "%s<frame %d", 3), 7);
    EXPECT_STREQ(buffer, "frame 3");

    std::strcpy(buffer, "ab");
    EXPECT_EQ(FmtN(buffer, sizeof buffer, "%s<%s%s", buffer, "cd"), 4);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(FmtN(buffer, sizeof buffer, "%s|%s", "x", buffer), 6);
    EXPECT_STREQ(buffer, "x|abcd");

    char small[5];
    std::memset(small, 'q', sizeof small);
    EXPECT_EQ(FmtN(small, sizeof small, "%s", "abcdefgh"), 4);
    EXPECT_STREQ(small, "abcd");
    char eight[8];
    EXPECT_EQ(Fmt(eight, "%s<%d%d", 1234, 56789), 7);
    EXPECT_STREQ(eight, "1234567");

    // A big target is formatted through a buffer of its own size.
    std::vector<char> big(2000);
    std::string long1(1500, 'l');
    EXPECT_EQ(FmtN(big.data(), big.size(), "%s!", long1.c_str()), 1501);
    EXPECT_EQ(std::string(big.data()), long1 + "!");
}

TEST_F(platform_text, FindPatternSearchesTheGivenRange) {
    const char text[] = "Hello World, hello world";
    const struct {
        const char* what;
        const char* buffer;
        int start, count;
        const char* pattern;
        int caseSensitive, fromRight;
        int expected;
    } cases[] = {
        {"ignoring case", text, 0, -1, "WORLD", 0, 0, 6},
        {"with case", text, 0, -1, "WORLD", 1, 0, -1},
        {"with case, found", text, 0, -1, "world", 1, 0, 19},
        {"last occurrence", text, 0, -1, "hello", 0, 1, 13},
        {"last occurrence with case", text, 0, -1, "Hello", 1, 1, 0},
        {"from a start", text, 1, -1, "hello", 0, 0, 13},
        {"within count", text, 0, 11, "world", 0, 0, 6},
        {"pattern crossing the end of count", text, 0, 10, "world", 0, 0, -1},
        {"count stops before", text, 14, 5, "world", 0, 0, -1},
        {"absent", text, 0, -1, "planet", 0, 0, -1},
        {"up to the zero byte", "abc\0xyz", 0, -1, "xyz", 1, 0, -1},
        {"past a zero byte with a count", "abc\0xyz", 0, 7, "xyz", 1, 0, 4},
        {"longer than the buffer", "ab", 0, -1, "abc", 0, 0, -1},
        {"empty pattern", text, 3, -1, "", 0, 0, 3},
        {"negative start", text, -1, -1, "H", 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPattern(c.buffer, c.start, c.count, c.pattern, c.caseSensitive, c.fromRight), c.expected)
            << c.what;
}

// Where no temporary file can be made beside a file (here a read-only mount of its folder, the
// file itself mounted writable), the file is written where it is after a copy in the state folder:
// the copy goes once the new content is whole; a write given up puts the old content back; a write
// that fails midway keeps the copy and names it.
TEST_F(platform_files, AFileThatCannotBeReplacedIsWrittenInPlaceAfterACopy) {
    const std::string dir = TempDir();
    const std::string folder = dir + "/real", at = dir + "/seen";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteText(folder, "anim.gif", "old content");
    const ReadOnlyFolderMount mount(folder, at, "anim.gif");
    if (!mount.error.empty()) GTEST_SKIP() << "needs a read-only bind mount: " << mount.error;
    const std::string path = at + "/anim.gif";
    const std::string copies = UserStateFolder();
    auto copies_now = [&] { return QDir(QString::fromStdString(copies)).entryList(QDir::Files); };
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const std::string big(200000, 'n'); // past the run-time's buffer: the bytes reach the file

    // Given up after bytes reached the file: the old content is written back, the copy goes.
    int handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    ASSERT_GT(handle, 0) << GetFileErrorText();
    ASSERT_EQ(copies_now().size(), 1) << "the copy is made before the file is touched";
    EXPECT_EQ(CVI_WriteFile(handle, big.data(), static_cast<long>(big.size())), static_cast<long>(big.size()));
    EXPECT_NE(ReadText(path), "old content");
    EXPECT_EQ(AbandonFile(handle), 0);
    EXPECT_EQ(ReadText(path), "old content");
    EXPECT_TRUE(copies_now().isEmpty());

    // A failure midway (the disk refusing to grow the file) keeps the copy and names it.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok);
    handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    const long wrote = handle > 0 ? CVI_WriteFile(handle, big.data(), static_cast<long>(big.size())) : 0;
    const int closed = handle > 0 ? CVI_CloseFile(handle) : 0;
    limit.Lift();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(wrote, -1);
    EXPECT_EQ(closed, -1);
    ASSERT_EQ(copies_now().size(), 1);
    const std::string copy = copies + "/" + copies_now()[0].toStdString();
    EXPECT_EQ(GetFileBackupPath(), copy);
    EXPECT_EQ(ReadText(copy), "old content");
    EXPECT_EQ(GetFileFailureText(), "File too large (the old file is kept in " + copy + ")");
    ASSERT_EQ(unlink(copy.c_str()), 0);

    // Done: the new content in the same file, its owner and permissions as they were, the copy gone.
    handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(CVI_WriteFile(handle, "new", 3), 3);
    EXPECT_EQ(CVI_CloseFile(handle), 0);
    EXPECT_EQ(ReadText(path), "new");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_TRUE(copies_now().isEmpty());
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), QStringList{"anim.gif"});
}
