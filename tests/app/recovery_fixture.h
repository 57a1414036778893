// Shared by the recovery tests: the state folder of the test process, files in it, recovery file
// images made by the editor's own layout code, and waiting on the event loop.
#pragma once

#include "document/store.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "project/recovery.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace recovery_test {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

inline std::string State_Folder() { return UserStateFolder(); }

// A state home of one test alone, so that tests run in one process find no files of another;
// the one before comes back at the end.
class Own_State_Home {
  public:
    Own_State_Home() : before_(qgetenv("XDG_STATE_HOME")) { qputenv("XDG_STATE_HOME", home_.path().toUtf8()); }
    ~Own_State_Home() { qputenv("XDG_STATE_HOME", before_); }
    Own_State_Home(const Own_State_Home&) = delete;
    Own_State_Home& operator=(const Own_State_Home&) = delete;
    bool Valid() const { return home_.isValid(); }

  private:
    QByteArray before_;
    QTemporaryDir home_;
};

inline std::string In_State(const std::string& name) { return State_Folder() + "/" + name; }

// The names in a folder, sorted; an absent folder has none.
inline QStringList Names(const std::string& folder) {
    return QDir(Q(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The names, sorted and joined by spaces: readable in a failure.
inline std::string Listing(const std::string& folder) { return Names(folder).join(' ').toStdString(); }
inline std::string Sorted(QStringList names) {
    names.sort();
    return names.join(' ').toStdString();
}

inline QByteArray Read(const std::string& path) {
    QFile file(Q(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The project image a recovery file holds: its bytes without the trailer that gives the content's
// time (a file without one, as is).
inline QByteArray Held(const std::string& path) {
    const QByteArray bytes = Read(path);
    const long size = static_cast<long>(bytes.size());
    if (size < RECOVERY_TRAILER_BYTES || !bytes.sliced(size - RECOVERY_TRAILER_BYTES).startsWith(RECOVERY_TRAILER_MAGIC))
        return bytes;
    return bytes.left(size - RECOVERY_TRAILER_BYTES);
}

// The content's time a recovery file's trailer gives; 0 without one.
inline long long Content_Ns(const std::string& path) {
    const QByteArray bytes = Read(path);
    return Recovery_Judge(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<long>(bytes.size()))
        .contentNs;
}

inline bool Exists(const std::string& path) { return QFileInfo::exists(Q(path)); }

inline void Write(const std::string& path, const QByteArray& bytes, const QDateTime& modified = QDateTime()) {
    QFile file(Q(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size());
    if (modified.isValid()) {
        // Written out first: bytes still buffered would reach the file at close, with the time then.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// What a save would write now.
inline QByteArray Current_Image() {
    static unsigned char image[1000000];
    const long length = Project_Pack_Current(image);
    return length > 0 ? QByteArray(reinterpret_cast<const char*>(image), static_cast<int>(length)) : QByteArray();
}

// A file image with the given pixels lit (colour 7), from empty frames of the layout code.
struct Drawn {
    int frame;
    int column;
    int row;
    unsigned char colour = 7;
};
inline QByteArray Image_Of(int version, int moduleCount, const std::vector<Drawn>& pixels,
                           const unsigned char settings[3] = nullptr, int paletteFor0 = 0) {
    static unsigned char workspace[STORE_FRAMES * FRAME_BYTES];
    static unsigned char transition[STORE_FRAMES];
    static unsigned char palette[STORE_FRAMES];
    std::fill(std::begin(workspace), std::end(workspace), 0);
    std::fill(std::begin(transition), std::end(transition), 0);
    std::fill(std::begin(palette), std::end(palette), 0);
    palette[0] = static_cast<unsigned char>(paletteFor0);
    for (const Drawn& d : pixels) Frame_Set_Pixel(workspace + d.frame * FRAME_BYTES, d.column, d.row, d.colour);
    const unsigned char none[3] = {};
    QByteArray image(static_cast<int>(Project_File_Length(version, moduleCount)), '\0');
    Project_Pack(reinterpret_cast<unsigned char*>(image.data()), version, moduleCount, workspace, transition, palette,
                 settings ? settings : none);
    return image;
}

// Runs the event loop until done() holds or ms have passed; the time it took, or -1.
inline qint64 Wait_Until(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return -1;
        QTest::qWait(5);
    }
    return clock.elapsed();
}

} // namespace recovery_test
