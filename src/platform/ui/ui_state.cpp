// Advisory lock files and replacing a file without waiting for the disk.
#include "platform/ui/ui_private.h"

#include <QLockFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Index handle - 1; released locks leave a null so that handles are not handed out twice.
std::vector<std::unique_ptr<QLockFile>>& Locks() {
    static std::vector<std::unique_ptr<QLockFile>> locks;
    return locks;
}

} // namespace

// Why a lock file cannot be made in folder: QLockFile tells only a kind of failure, so a small file
// is made and written there the same way, and the call that fails gives the system's reason.
int Probe_Folder(const std::string& folder) {
    std::string probe = folder + "/.probe.XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    const char bytes[64] = {};
    int error = 0;
    if (::write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        error = errno != 0 ? errno : ENOSPC;
    if (::close(fd) != 0 && error == 0) error = errno;
    ::unlink(probe.c_str());
    return error;
}

int TryLockFile(const char* path) {
    if (!path || !*path) return -1;
    auto lock = std::make_unique<QLockFile>(QString::fromUtf8(path));
    // A running editor may hold its lock for days; only a dead holder makes a lock stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) return -1;
        const std::string folder = ui_private::FolderOf(path);
        const int error = Probe_Folder(folder);
        ui_private::SetFileError(error != 0 ? error : EIO);
        return -2;
    }
    auto& locks = Locks();
    locks.push_back(std::move(lock));
    return static_cast<int>(locks.size());
}

int UnlockFile(int handle) {
    auto& locks = Locks();
    if (handle <= 0 || static_cast<std::size_t>(handle) > locks.size() || !locks[handle - 1]) return -1;
    locks[static_cast<std::size_t>(handle - 1)].reset(); // unlocks and removes the file
    return 0;
}

int ReplaceFileQuickly(const char* path, const void* data, long length, long long modifiedNs) {
    if (!path || !*path || length < 0 || (!data && length > 0)) {
        ui_private::SetFileError(EINVAL);
        return -1;
    }
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        ui_private::SetFileError(errno);
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    long written = 0;
    int error = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, bytes + written, static_cast<std::size_t>(length - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += n;
    }
    if (error == 0 && modifiedNs >= 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(modifiedNs / 1000000000LL),
                                                     static_cast<long>(modifiedNs % 1000000000LL)}};
        ::futimens(fd, times); // a time the file system cannot keep leaves the time of the write
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        ui_private::SetFileError(error);
        return -1;
    }
    return 0;
}
