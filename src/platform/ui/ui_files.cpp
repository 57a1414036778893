// Buffered file access by handle, on POSIX calls over byte paths. Files written through it are
// replaced only when all went well.
#include "platform/ui/ui_private.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct OpenFile {
    std::unique_ptr<QFile> file; // over fd: reading the file, or writing the temporary one
    std::string temp;            // writing: the temporary file beside the target
    std::string target;          // writing: the file it replaces at close, links followed
    bool failed = false;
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

std::string Folder_Of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write through path reaches: symbolic links followed to their last target, which need
// not exist yet. false for a loop of links.
bool Follow_Links(std::string path, std::string& target) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return false;
        const std::string to(link.data(), static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : Folder_Of(path) + "/" + to;
    }
    return false;
}

// A new, empty file beside target with the mode given; fd, or -1.
int Make_Temp(const std::string& target, mode_t mode, std::string& temp) {
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string name = target.substr(target.rfind('/') + 1).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tag(6, 'x');
        for (char& c : tag)
            c = letters[random() % (sizeof letters - 1)];
        temp = Folder_Of(target) + "/." + name + "." + tag + ".tmp";
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

int CVI_OpenFile(const char* path, int mode, int, int) {
    if (!path || !*path) return -1;
    // The path is bytes, opened as they are: a name need not be UTF-8.
    auto file = std::make_unique<OpenFile>();
    int fd = -1;
    if (mode == FILE_READ) {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(fd);
            return -1;
        }
    } else if (mode == FILE_WRITE) {
        // Written beside the target and renamed over it at close, so a failure keeps the old file;
        // the new file takes the old one's permissions.
        if (!Follow_Links(path, file->target)) return -1;
        struct stat st {};
        const bool exists = ::stat(file->target.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) return -1;
        fd = Make_Temp(file->target, 0666, file->temp);
        if (fd >= 0 && exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
            ::close(fd);
            ::unlink(file->temp.c_str());
            return -1;
        }
    } else {
        return -1;
    }
    if (fd < 0) return -1;
    file->file = std::make_unique<QFile>();
    const QIODevice::OpenMode how = mode == FILE_READ ? QIODevice::ReadOnly : QIODevice::WriteOnly;
    if (!file->file->open(fd, how, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (!file->temp.empty()) ::unlink(file->temp.c_str());
        return -1;
    }
    auto& files = Files();
    files.push_back(std::move(file));
    return static_cast<int>(files.size());
}

long CVI_ReadFile(int handle, void* buffer, long count) {
    OpenFile* f = FindFile(handle);
    if (!f || !f->temp.empty() || count < 0 || (!buffer && count > 0)) return -1;
    qint64 n = f->file->read(static_cast<char*>(buffer), count);
    return n < 0 ? -1 : static_cast<long>(n);
}

long CVI_WriteFile(int handle, const void* buffer, long count) {
    OpenFile* f = FindFile(handle);
    if (!f || f->temp.empty() || count < 0 || (!buffer && count > 0)) return -1;
    if (f->failed) return -1;
    qint64 n = f->file->write(static_cast<const char*>(buffer), count);
    if (n != count) {
        f->failed = true;
        return -1;
    }
    return static_cast<long>(n);
}

int CVI_CloseFile(int handle) {
    OpenFile* f = FindFile(handle);
    if (!f) return -1;
    int result = 0;
    if (!f->temp.empty()) {
        // The last buffered bytes must reach the disk before the new file takes the old one's place.
        const bool written = !f->failed && f->file->flush() && ::fsync(int(f->file->handle())) == 0;
        f->file->close();
        if (!written || ::rename(f->temp.c_str(), f->target.c_str()) != 0) {
            ::unlink(f->temp.c_str());
            result = -1;
        }
    } else {
        f->file->close();
    }
    Files()[static_cast<std::size_t>(handle - 1)].reset();
    return result;
}
