// Advisory lock files and replacing a file without waiting for the disk.
#include "platform/ui/ui_private.h"

#include <QLockFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

int TryLockFile(const char* path) {
    if (!path || !*path) return -1;
    auto lock = std::make_unique<QLockFile>(QString::fromUtf8(path));
    // A running editor may hold its lock for days; only a dead holder makes a lock stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return -1;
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

int ReplaceFileQuickly(const char* path, const void* data, long length) {
    if (!path || !*path || length < 0 || (!data && length > 0)) return -1;
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) return -1;
    const char* bytes = static_cast<const char*>(data);
    long written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, bytes + written, static_cast<std::size_t>(length - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    const bool closed = ::close(fd) == 0;
    if (written != length || !closed || ::rename(temporary.c_str(), path) != 0) {
        ::unlink(temporary.c_str());
        return -1;
    }
    return 0;
}
