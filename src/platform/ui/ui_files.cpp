// Buffered file access by handle, on POSIX calls over byte paths. A regular file being written is
// replaced through a temporary file beside it; where that cannot be done, the old file is copied
// into the user's state folder first and then written in place. Nothing is reported as written
// that did not reach the file.
#include "platform/ui/ui.h"
#include "platform/ui/ui_private.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <signal.h>
#include <sys/file.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t BUFFER_BYTES = 64 * 1024;
// A read buffer's first fill: a file is often opened for a header of a few bytes followed by one
// large read, which should then go straight to the caller's memory rather than through the buffer.
constexpr std::size_t FIRST_FILL_BYTES = 4096;
constexpr int NOT_REGULAR = FILE_ERR_NOT_REGULAR;
constexpr int MAX_LINKS = 40; // as the kernel allows when it follows links itself

int g_error = 0;
std::string g_errorText;
std::string g_backup;
bool g_specialInPlace = false;

int Fail(int code) {
    g_error = code;
    g_errorText = code == NOT_REGULAR ? "Not a regular file" : std::strerror(code);
    return -1;
}

// How a file open for writing gets its content.
enum class Way {
    Read,
    Replace, // a temporary file beside the target, renamed over it at close
    InPlace, // the target itself, after a backup copy; its length is set at close
    Created, // a new target made directly, where no temporary file could be made; removed on failure
    Stream,  // a device or FIFO, written as it comes
};

struct OpenFile {
    int fd = -1;
    Way way = Way::Read;
    std::vector<char> buffer; // reading: bytes [pos, end) not yet handed out; writing: [0, end) not yet written
    std::size_t pos = 0;
    std::size_t end = 0;
    bool failed = false;
    off_t written = 0;   // bytes that reached fd
    std::string target;  // the file that gets the content, links followed
    std::string temp;    // Replace: the temporary file
    std::string backup;  // InPlace: the copy of the old file
    struct stat old {};  // Replace, InPlace: the target as it was
};

// Index handle - 1; closed files leave a null so that handles are not handed out twice.
std::vector<std::unique_ptr<OpenFile>>& Files() {
    static std::vector<std::unique_ptr<OpenFile>> files;
    return files;
}

OpenFile* FindFile(int handle) {
    auto& files = Files();
    if (handle <= 0 || static_cast<std::size_t>(handle) > files.size()) return nullptr;
    return files[static_cast<std::size_t>(handle - 1)].get();
}

int Keep(std::unique_ptr<OpenFile> file) {
    auto& files = Files();
    files.push_back(std::move(file));
    return static_cast<int>(files.size());
}

std::string Folder_Of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name_Of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write through path reaches: symbolic links followed to their last target, which may
// not exist yet (then it is made there, as the shell's `>` does). 0 or an errno value.
int Resolve_Links(std::string path, std::string& target) {
    for (int i = 0; i <= MAX_LINKS; ++i) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            target = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return 0;
        }
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) >= link.size()) return ENAMETOOLONG; // changed while read
        const std::string to(link.data(), static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : Folder_Of(path) + "/" + to;
        if (path.size() >= UI_MAX_FILE_PATH) return ENAMETOOLONG;
    }
    return ELOOP;
}

std::string Random_Tag() {
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tag(6, 'x');
    for (char& c : tag)
        c = letters[random() % (sizeof letters - 1)];
    return tag;
}

// A new file with a fresh name made of prefix, a random tag and suffix, opened read-write; the
// mode is what a new file gets (umask and default ACLs apply). fd, or -1 with errno set.
int Make_Unique(const std::string& prefix, const std::string& suffix, int mode, std::string& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = prefix + Random_Tag() + suffix;
        const int fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Make_Unique for a temporary file, which holds a lock (flock) on itself while its writer runs, so
// that a later save can tell one a killed save left behind from one being written. A file that a
// cleaner removed or locked between its making and the lock is given up and another one made.
int Make_Locked_Temp(const std::string& prefix, const std::string& suffix, int mode, std::string& made) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = Make_Unique(prefix, suffix, mode, made);
        if (fd < 0) return fd;
        struct stat held {};
        struct stat named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(made.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool Is_Tag(const std::string& text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(),
                                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes, in folder, the regular files named prefix + a six-letter tag + suffix that no running
// writer holds locked: what saves of the same target killed in mid-write left. Nothing else.
void Remove_Unlocked(const std::string& folder, const std::string& prefix, const std::string& suffix,
                     const std::function<bool(const std::string& middle)>& matches) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const int at = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            !matches(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size())))
            continue;
        const int fd = openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            unlinkat(at, name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

// Short names keep within the 255 bytes a folder entry may have, whatever the target is called.
std::string Short_Name(const std::string& name, std::size_t most) {
    return name.size() <= most ? name : name.substr(0, most);
}

bool Write_All(int fd, const char* bytes, std::size_t count, off_t& written, int& error) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) { // nothing taken and no reason given (a device): it would never end
            error = EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
        written += n;
    }
    return true;
}

ssize_t Read_Some(int fd, char* bytes, std::size_t count) {
    for (;;) {
        const ssize_t n = read(fd, bytes, count);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Copies everything of from (from its offset 0) to the start of to. 0 or an errno value.
int Copy_Content(int from, int to, off_t& written) {
    std::vector<char> chunk(BUFFER_BYTES);
    off_t at = 0;
    for (;;) {
        ssize_t n;
        do
            n = pread(from, chunk.data(), chunk.size(), at);
        while (n < 0 && errno == EINTR);
        if (n < 0) return errno;
        if (n == 0) return 0;
        at += n;
        int error = 0;
        if (!Write_All(to, chunk.data(), static_cast<std::size_t>(n), written, error)) return error;
    }
}

// A backup's name: the target's file name, the time, the writer's process id, a key of the target's
// whole path and a random tag: "anim.qob.20240503-142205.4711.0123456789ab-Xy12Ab.bak". The key
// tells a later save of the same file its copies; the process id, whether their writer still runs.
std::string Backup_Prefix(const std::string& target) { return Short_Name(Name_Of(target), 160) + "."; }
constexpr std::size_t STAMP_CHARS = 15; // "20240503-142205"
constexpr std::size_t KEY_CHARS = 12;
std::string Target_Key(const std::string& target) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(target), QCryptographicHash::Sha256);
    return hash.toHex().left(static_cast<qsizetype>(KEY_CHARS)).toStdString();
}

// The parts of a backup name after the target's name and its dot: stamp, writer, key; false for any
// other name.
bool Backup_Parts(const std::string& rest, long& writer, std::string& key) {
    // "<stamp>.<pid>.<key>-<tag>.bak"
    const std::string suffix = ".bak";
    if (rest.size() < STAMP_CHARS + 3 + KEY_CHARS + 8 + suffix.size() ||
        rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string body = rest.substr(0, rest.size() - suffix.size());
    if (body[STAMP_CHARS] != '.' || body[STAMP_CHARS - 7] != '-' || body[body.size() - 7] != '-' ||
        !Is_Tag(body.substr(body.size() - 6)))
        return false;
    for (std::size_t i = 0; i < STAMP_CHARS; ++i)
        if (i != STAMP_CHARS - 7 && !std::isdigit(static_cast<unsigned char>(body[i]))) return false;
    const std::string middle = body.substr(STAMP_CHARS + 1, body.size() - 7 - STAMP_CHARS - 1); // <pid>.<key>
    const std::size_t dot = middle.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 10 || middle.size() - dot - 1 != KEY_CHARS)
        return false;
    const std::string pid = middle.substr(0, dot);
    key = middle.substr(dot + 1);
    if (!std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    writer = std::stol(pid);
    return writer > 0;
}

bool Running(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// After a save of target has succeeded: the copies of the old file that earlier saves of it kept in
// the state folder, whose writer no longer runs, are no longer the newest content anyone has.
void Remove_Stale_Backups(const std::string& target) {
    const std::string folder = UserStateFolder();
    const std::string prefix = Backup_Prefix(target), key = Target_Key(target);
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        long writer = 0;
        std::string theirs;
        if (name.compare(0, prefix.size(), prefix) != 0 ||
            !Backup_Parts(name.substr(prefix.size()), writer, theirs) || theirs != key || Running(writer))
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(dir), name.c_str(), 0);
    }
    closedir(dir);
}

// Copies the target into the state folder, durably, before it is written in place. The copy's
// name keeps the target's name, the time and a random tag, so no earlier copy is ever replaced.
bool Make_Backup(const std::string& target, std::string& backup) {
    auto fail = [&](const std::string& why) {
        g_error = FILE_ERR_BACKUP;
        g_errorText = "No backup copy of the old file could be made (" + why + ")";
        return false;
    };
    std::string why;
    if (!MakeUserStateFolder(&why)) return fail(why);
    const int source = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (source < 0) return fail(target + ": " + std::strerror(errno));
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string prefix = UserStateFolder() + "/" + Backup_Prefix(target) + stamp + "." +
                               std::to_string(static_cast<long>(getpid())) + "." + Target_Key(target) + "-";
    const int copy = Make_Unique(prefix, ".bak", 0600, backup);
    if (copy < 0) {
        const int error = errno;
        close(source);
        return fail(prefix + "*.bak: " + std::strerror(error));
    }
    off_t written = 0;
    int error = Copy_Content(source, copy, written);
    if (error == 0 && fdatasync(copy) != 0) error = errno;
    close(source);
    if (close(copy) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(backup.c_str());
        return fail(backup + ": " + std::strerror(error));
    }
    return true;
}

// Opens the existing regular target for writing in place, after its backup copy. The content is
// overwritten from the start and cut to its new length at close, so a full disk can still take a
// file no longer than the old one.
int Open_In_Place(OpenFile& file) {
    if (!Make_Backup(file.target, file.backup)) return -1;
    // Non-blocking and looked at again, for the case that a FIFO took the file's place.
    file.fd = open(file.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    int error = file.fd < 0 ? errno : 0;
    if (error == 0 && (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))) error = NOT_REGULAR;
    if (error != 0) {
        if (file.fd >= 0) close(file.fd);
        file.fd = -1;
        unlink(file.backup.c_str());
        file.backup.clear();
        return Fail(error);
    }
    fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    file.way = Way::InPlace;
    return 0;
}

// Gives the temporary file the old file's owner and permissions; false when the owner cannot be
// given back (another user's file), so that the rename would change it.
bool Take_Over_Owner_And_Mode(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: changing the owner clears the set-id bits.
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// Why path is not read, judged before it is opened: 0 when it may be. A device or FIFO is not even
// opened unless special files are read in place: opening one can block (a FIFO waits for a writer)
// or act on the device.
int Read_Refusal(const char* path, bool specialInPlace, bool& special) {
    struct stat st {};
    if (stat(path, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    special = !S_ISREG(st.st_mode);
    return special && !specialInPlace ? NOT_REGULAR : 0;
}

int Open_Read(const char* path) {
    bool special = false;
    if (const int refused = Read_Refusal(path, g_specialInPlace, special); refused != 0) return Fail(refused);
    struct stat st {};
    auto file = std::make_unique<OpenFile>();
    // Non-blocking for the case that a FIFO took the file's place since the look above.
    file->fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | (special ? 0 : O_NONBLOCK));
    if (file->fd < 0) return Fail(errno);
    if (fstat(file->fd, &st) != 0 || S_ISDIR(st.st_mode) || (!S_ISREG(st.st_mode) && !g_specialInPlace)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : NOT_REGULAR;
        close(file->fd);
        return Fail(error);
    }
    if (!special) fcntl(file->fd, F_SETFL, fcntl(file->fd, F_GETFL) & ~O_NONBLOCK);
    file->way = Way::Read;
    return Keep(std::move(file));
}

int Open_Write(const char* path) {
    auto file = std::make_unique<OpenFile>();
    if (const int error = Resolve_Links(path, file->target); error != 0) return Fail(error);
    const std::string& target = file->target;
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return Fail(errno);

    if (exists && S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // Never replaced: a device or FIFO is written where it is, or refused.
        if (!g_specialInPlace) return Fail(NOT_REGULAR);
        file->fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (file->fd < 0) return Fail(errno);
        file->way = Way::Stream;
        return Keep(std::move(file));
    }
    // A file the user may not write stays as it is, although its folder would let it be replaced.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);

    const std::string tempPrefix = Folder_Of(target) + "/." + Short_Name(Name_Of(target), 200) + ".";
    // Temporary files of earlier saves of this target that were killed in mid-write (each as large
    // as the file) go first, by their exact pattern and only when no running writer holds them.
    Remove_Unlocked(Folder_Of(target), "." + Short_Name(Name_Of(target), 200) + ".", ".tmp", Is_Tag);
    file->fd = Make_Locked_Temp(tempPrefix, ".tmp", 0666, file->temp);
    if (file->fd >= 0 && exists && !Take_Over_Owner_And_Mode(file->fd, st)) {
        close(file->fd);
        unlink(file->temp.c_str());
        file->fd = -1;
    }
    if (file->fd >= 0) {
        file->way = Way::Replace;
        file->old = st;
        return Keep(std::move(file));
    }
    file->temp.clear();
    if (exists) {
        file->old = st;
        if (Open_In_Place(*file) < 0) return -1;
        return Keep(std::move(file));
    }
    // A new file where no temporary one can be made (a name near the length limit): made directly.
    file->fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (file->fd < 0) return Fail(errno);
    file->way = Way::Created;
    return Keep(std::move(file));
}

bool Flush(OpenFile& f) {
    if (f.failed || f.end == 0) return !f.failed;
    int error = 0;
    const bool ok = Write_All(f.fd, f.buffer.data(), f.end, f.written, error);
    f.end = 0;
    if (!ok) {
        f.failed = true;
        Fail(error);
    }
    return ok;
}

// Ends an in-place write: the content cut to its length and synced, the backup removed; on a
// failure the backup is kept (if the target was touched) and named.
int Finish_In_Place(int fd, const std::string& backup, off_t length, bool failed, bool touched) {
    int error = 0;
    if (!failed) {
        if (ftruncate(fd, length) != 0) error = errno;
        else if (fdatasync(fd) != 0) error = errno;
    }
    if (close(fd) != 0 && !failed && error == 0) error = errno;
    if (error != 0) Fail(error);
    if (failed || error != 0) {
        if (touched || error != 0) g_backup = backup;
        else unlink(backup.c_str());
        return -1;
    }
    unlink(backup.c_str());
    return 0;
}

} // namespace

int CVI_OpenFile(const char* path, int mode, int, int) {
    g_error = 0;
    g_errorText.clear();
    if (!path || !*path) return Fail(ENOENT);
    // A path longer than the system takes is refused, never cut.
    if (std::strlen(path) >= UI_MAX_FILE_PATH) return Fail(ENAMETOOLONG);
    if (mode == FILE_READ) return Open_Read(path);
    if (mode == FILE_WRITE) {
        g_backup.clear();
        return Open_Write(path);
    }
    return Fail(EINVAL);
}

long CVI_ReadFile(int handle, void* buffer, long count) {
    OpenFile* f = FindFile(handle);
    if (!f || f->way != Way::Read || count < 0 || (!buffer && count > 0)) return -1;
    char* out = static_cast<char*>(buffer);
    long total = 0;
    while (total < count) {
        if (f->pos < f->end) {
            const std::size_t n = std::min(f->end - f->pos, static_cast<std::size_t>(count - total));
            std::memcpy(out + total, f->buffer.data() + f->pos, n);
            f->pos += n;
            total += static_cast<long>(n);
            continue;
        }
        const std::size_t want = static_cast<std::size_t>(count - total);
        // Large reads go straight into the caller's memory; small ones through the buffer, which
        // takes a page first and BUFFER_BYTES from then on.
        const bool direct = want >= BUFFER_BYTES;
        const std::size_t fill = f->buffer.empty() ? FIRST_FILL_BYTES : BUFFER_BYTES;
        if (!direct && f->buffer.size() < fill) f->buffer.resize(fill);
        const ssize_t n = direct ? Read_Some(f->fd, out + total, want) : Read_Some(f->fd, f->buffer.data(), fill);
        if (n < 0) {
            Fail(errno);
            return total > 0 ? total : -1;
        }
        if (n == 0) break;
        if (direct) {
            total += static_cast<long>(n);
        } else {
            f->pos = 0;
            f->end = static_cast<std::size_t>(n);
        }
    }
    return total;
}

long CVI_WriteFile(int handle, const void* buffer, long count) {
    OpenFile* f = FindFile(handle);
    if (!f || f->way == Way::Read || count < 0 || (!buffer && count > 0)) return -1;
    if (f->failed) return -1;
    const auto n = static_cast<std::size_t>(count);
    if (f->buffer.empty()) f->buffer.resize(BUFFER_BYTES);
    if (f->end + n > BUFFER_BYTES && !Flush(*f)) return -1;
    if (n >= BUFFER_BYTES) {
        int error = 0;
        if (!Write_All(f->fd, static_cast<const char*>(buffer), n, f->written, error)) {
            f->failed = true;
            Fail(error);
            return -1;
        }
    } else {
        std::memcpy(f->buffer.data() + f->end, buffer, n);
        f->end += n;
    }
    return count;
}

int CVI_CloseFile(int handle) {
    OpenFile* f = FindFile(handle);
    if (!f) return -1;
    std::unique_ptr<OpenFile> file = std::move(Files()[static_cast<std::size_t>(handle - 1)]);
    if (file->way == Way::Read) return close(file->fd) == 0 ? 0 : -1;
    Flush(*file);

    switch (file->way) {
    case Way::Read: break;
    case Way::Stream: {
        const bool closed = close(file->fd) == 0;
        if (!closed && !file->failed) Fail(errno);
        return file->failed || !closed ? -1 : 0;
    }
    case Way::Created: {
        int error = 0;
        if (!file->failed && fdatasync(file->fd) != 0) error = errno;
        if (close(file->fd) != 0 && error == 0) error = errno;
        if (file->failed || error != 0) {
            if (error != 0) Fail(error);
            unlink(file->target.c_str());
            return -1;
        }
        return 0;
    }
    case Way::InPlace: {
        const int result =
            Finish_In_Place(file->fd, file->backup, file->written, file->failed, file->written > 0);
        if (result == 0) Remove_Stale_Backups(file->target);
        return result;
    }
    case Way::Replace: {
        int error = 0;
        if (!file->failed && fdatasync(file->fd) != 0) error = errno;
        if (file->failed || error != 0) {
            if (error != 0) Fail(error);
            close(file->fd);
            unlink(file->temp.c_str());
            return -1;
        }
        if (rename(file->temp.c_str(), file->target.c_str()) == 0) {
            // The content is on disk already; a late error here changes nothing of it.
            close(file->fd);
            Remove_Stale_Backups(file->target);
            return 0;
        }
        // The rename was refused: the complete temporary file is copied over the target instead.
        const int temp = file->fd;
        if (Open_In_Place(*file) < 0) {
            close(temp);
            unlink(file->temp.c_str());
            return -1;
        }
        off_t written = 0;
        const int copyError = Copy_Content(temp, file->fd, written);
        close(temp);
        unlink(file->temp.c_str());
        if (copyError != 0) Fail(copyError);
        const int result = Finish_In_Place(file->fd, file->backup, written, copyError != 0, written > 0);
        if (result == 0) Remove_Stale_Backups(file->target);
        return result;
    }
    }
    return -1;
}

int AbandonFile(int handle) {
    OpenFile* f = FindFile(handle);
    if (!f || f->way == Way::Read) return CVI_CloseFile(handle);
    std::unique_ptr<OpenFile> file = std::move(Files()[static_cast<std::size_t>(handle - 1)]);
    // What is still buffered never goes out.
    file->end = 0;
    switch (file->way) {
    case Way::Read:
    case Way::Stream: close(file->fd); return 0;
    case Way::Created:
        close(file->fd);
        unlink(file->target.c_str());
        return 0;
    case Way::Replace:
        close(file->fd);
        unlink(file->temp.c_str());
        return 0;
    case Way::InPlace: {
        if (file->written == 0) {
            close(file->fd);
            unlink(file->backup.c_str());
            return 0;
        }
        // The target was written over: the copy puts the old content back, from its start.
        const int copy = open(file->backup.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        off_t length = 0;
        int error = copy < 0 ? errno : lseek(file->fd, 0, SEEK_SET) != 0 ? errno : Copy_Content(copy, file->fd, length);
        if (copy >= 0) close(copy);
        if (error != 0) {
            Fail(error);
            return Finish_In_Place(file->fd, file->backup, 0, true, true);
        }
        return Finish_In_Place(file->fd, file->backup, length, false, true);
    }
    }
    return -1;
}

int GetFileError() { return g_error; }

std::string GetFileErrorText() { return g_errorText; }

std::string FileNameTooLongText() { return std::strerror(ENAMETOOLONG); }

bool IsRegularFile(const char* path) {
    g_error = 0;
    g_errorText.clear();
    bool special = false;
    const int refused = !path || !*path ? ENOENT : Read_Refusal(path, false, special);
    if (refused != 0) Fail(refused);
    return refused == 0;
}

std::string GetFileBackupPath() { return g_backup; }

std::string ui_private::FolderOf(const std::string& path) { return Folder_Of(path); }

void ui_private::SetFileError(int code) {
    g_backup.clear();
    Fail(code);
}

std::string GetFileFailureText() {
    std::string text = g_errorText;
    if (!g_backup.empty()) text += (text.empty() ? "" : " ") + std::string("(the old file is kept in ") + g_backup + ")";
    return text;
}

void SetSpecialFilesInPlace(bool inPlace) { g_specialInPlace = inPlace; }

long BackupFileWriter(const std::string& name) {
    // The target's name ends at a dot that the parts after it follow; names may hold dots themselves.
    for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
        long writer = 0;
        std::string key;
        if (dot > 0 && Backup_Parts(name.substr(dot + 1), writer, key)) return writer;
    }
    return 0;
}
