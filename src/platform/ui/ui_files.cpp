// Buffered file access by handle. Files written through it are replaced only when all went well.
#include "platform/ui/ui_private.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace {

struct OpenFile {
    std::unique_ptr<QFile> reader;
    std::unique_ptr<QSaveFile> writer;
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

} // namespace

int CVI_OpenFile(const char* path, int mode, int, int) {
    if (!path || !*path) return -1;
    const QString name = QString::fromUtf8(path);
    if (QFileInfo(name).isDir()) return -1;
    auto file = std::make_unique<OpenFile>();
    if (mode == FILE_READ) {
        file->reader = std::make_unique<QFile>(name);
        if (!file->reader->open(QIODevice::ReadOnly)) return -1;
    } else if (mode == FILE_WRITE) {
        // Written beside the target and renamed over it at close, so a failure keeps the old file.
        file->writer = std::make_unique<QSaveFile>(name);
        if (!file->writer->open(QIODevice::WriteOnly)) return -1;
    } else {
        return -1;
    }
    auto& files = Files();
    files.push_back(std::move(file));
    return static_cast<int>(files.size());
}

long CVI_ReadFile(int handle, void* buffer, long count) {
    OpenFile* f = FindFile(handle);
    if (!f || !f->reader || count < 0 || (!buffer && count > 0)) return -1;
    qint64 n = f->reader->read(static_cast<char*>(buffer), count);
    return n < 0 ? -1 : static_cast<long>(n);
}

long CVI_WriteFile(int handle, const void* buffer, long count) {
    OpenFile* f = FindFile(handle);
    if (!f || !f->writer || count < 0 || (!buffer && count > 0)) return -1;
    if (f->failed) return -1;
    qint64 n = f->writer->write(static_cast<const char*>(buffer), count);
    if (n != count) {
        f->failed = true;
        f->writer->cancelWriting();
        return -1;
    }
    return static_cast<long>(n);
}

int CVI_CloseFile(int handle) {
    OpenFile* f = FindFile(handle);
    if (!f) return -1;
    int result = 0;
    if (f->writer) {
        // commit() flushes the last buffered bytes; an error there also leaves the old file.
        if (f->failed || !f->writer->commit()) result = -1;
    } else {
        f->reader->close();
    }
    Files()[static_cast<std::size_t>(handle - 1)].reset();
    return result;
}
