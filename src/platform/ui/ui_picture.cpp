// Pictures shown by canvases. A picture is a PNG beside the panel resource; the build may leave its
// pixels beside it already decoded (the PNG's name with ".pixels" added), so that start-up copies
// them instead of decoding; an installed tree keeps that copy in DecodedPictureFolder(). The PNG
// stays the only source: the decoded copy is used only while it names the PNG's exact size and
// bytes, and the PNG is decoded whenever it does not.
//
// Decoded copy, all numbers in the machine's byte order (the build's, and checked by a marker):
//   8 bytes "QOBPIXEL", uint32 0x01020304, uint32 QImage format, uint32 width, uint32 height,
//   uint32 bytes per line, uint32 0, uint64 length of the PNG, uint64 FNV-1a hash of the PNG's bytes,
//   then height lines of bytes-per-line bytes.
#include "platform/ui/ui_private.h"
#include "platform/ui/ui_qt.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <cstdint>
#include <cstring>

// The installed folder for the architecture's data, relative to the executable's folder.
#ifndef QOBRISTA_ARCH_DATA_RELATIVE
#define QOBRISTA_ARCH_DATA_RELATIVE "../lib/qobrista"
#endif

namespace {

constexpr char kMagic[8] = {'Q', 'O', 'B', 'P', 'I', 'X', 'E', 'L'};
constexpr std::uint32_t kOrder = 0x01020304u;

struct Header {
    char magic[8];
    std::uint32_t order, format, width, height, bytesPerLine, reserved;
    std::uint64_t pngLength, pngHash;
};
static_assert(sizeof(Header) == 48, "the header has no padding");

std::uint64_t Fnv1a(const QByteArray& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

QString DecodedName(const QString& picture) { return picture + QStringLiteral(".pixels"); }

// The decoded copy's places, in order: beside the PNG (the build folder), then the installed
// folder for the architecture's data.
QStringList DecodedCandidates(const QString& picture) {
    return {DecodedName(picture),
            QDir(QString::fromStdString(DecodedPictureFolder())).filePath(DecodedName(QFileInfo(picture).fileName()))};
}

// The copy's pixels when its header names the PNG's exact bytes and its size is whole; else null.
QImage ReadDecoded(const QString& name, const QByteArray& bytes) {
    QFile decoded(name);
    if (!decoded.open(QIODevice::ReadOnly)) return {};
    Header h{};
    if (decoded.read(reinterpret_cast<char*>(&h), sizeof h) == sizeof h && std::memcmp(h.magic, kMagic, 8) == 0 &&
        h.order == kOrder && h.pngLength == static_cast<std::uint64_t>(bytes.size()) && h.pngHash == Fnv1a(bytes) &&
        h.format > QImage::Format_Invalid && h.format < QImage::NImageFormats && h.width > 0 && h.height > 0 &&
        h.width <= 32768 && h.height <= 32768 && h.bytesPerLine >= h.width && h.bytesPerLine <= 8u * 32768u) {
        QImage image(static_cast<int>(h.width), static_cast<int>(h.height), static_cast<QImage::Format>(h.format));
        const qint64 line = static_cast<qint64>(h.bytesPerLine);
        bool whole = !image.isNull() && image.bytesPerLine() >= line && decoded.size() == qint64(sizeof h) + line * h.height;
        for (int y = 0; whole && y < image.height(); ++y)
            whole = decoded.read(reinterpret_cast<char*>(image.scanLine(y)), line) == line;
        if (whole) return image;
    }
    return {};
}

} // namespace

namespace ui_private {

QImage ReadPicture(const QString& path) {
    QFile png(path);
    if (!png.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = png.readAll();
    for (const QString& name : DecodedCandidates(path)) {
        QImage image = ReadDecoded(name, bytes);
        if (!image.isNull()) return image;
    }
    return QImage::fromData(bytes);
}

// The picture over the canvas image at its top-left corner. An opaque picture is its own pixels
// there, so its lines are copied; one with transparency is painted over the background.
void DrawPicture(QImage& canvas, const QImage& picture) {
    const int w = std::min(canvas.width(), picture.width()), h = std::min(canvas.height(), picture.height());
    bool opaque = picture.format() == QImage::Format_RGB32;
    if (!opaque && picture.format() == QImage::Format_ARGB32) {
        opaque = true;
        for (int y = 0; y < h && opaque; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < w && opaque; ++x) opaque = qAlpha(line[x]) == 255;
        }
    }
    if (!opaque) {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
        return;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(canvas.scanLine(y), picture.constScanLine(y), static_cast<std::size_t>(w) * 4);
}

} // namespace ui_private

std::string DecodedPictureFolder() {
    return QDir::cleanPath(QDir(ui_private::ExecutableDir()).filePath(QStringLiteral(QOBRISTA_ARCH_DATA_RELATIVE)))
        .toStdString();
}

bool WriteDecodedPicture(const char* picture) {
    const QString path = QString::fromUtf8(picture ? picture : "");
    QFile png(path);
    if (!png.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = png.readAll();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return false;
    Header h{};
    std::memcpy(h.magic, kMagic, 8);
    h.order = kOrder;
    h.format = static_cast<std::uint32_t>(image.format());
    h.width = static_cast<std::uint32_t>(image.width());
    h.height = static_cast<std::uint32_t>(image.height());
    h.bytesPerLine = static_cast<std::uint32_t>(image.bytesPerLine());
    h.pngLength = static_cast<std::uint64_t>(bytes.size());
    h.pngHash = Fnv1a(bytes);
    QSaveFile out(DecodedName(path));
    if (!out.open(QIODevice::WriteOnly)) return false;
    bool ok = out.write(reinterpret_cast<const char*>(&h), sizeof h) == qint64(sizeof h);
    for (int y = 0; ok && y < image.height(); ++y)
        ok = out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine()) == image.bytesPerLine();
    return ok && out.commit();
}
