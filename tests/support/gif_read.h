// Test support: a GIF decoded with giflib into the pictures a viewer shows, frame by frame, with
// each frame's delay, rectangle and transparency, and the loop count.
#pragma once

#include <gif_lib.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Turns the bytes of a GIF into the full pictures a viewer would show. giflib pulls the bytes
// through a read callback that moves a cursor, and the whole file is read before any picture is
// composed. The frames are then painted in file order on one shared canvas. Each is drawn over
// what the earlier ones left, copied out as its picture and only then disposed of, so that order
// decides what the next frame starts from. On failure ok stays false and error holds the reason,
// so test ok before using frames.
struct Gif_Read {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int loops = -1; // the NETSCAPE2.0 loop count; -1 when the file has none
    struct Frame {
        QImage picture; // what the viewer shows once this frame is drawn (Format_RGB32)
        int delayCs = 0;
        QRect rect;
        int transparent = -1;
        int disposal = 0;
        int colours = 0; // entries of the colour table used
    };
    std::vector<Frame> frames;

    long long Total_Cs() const {
        long long total = 0;
        for (const Frame& f : frames) total += f.delayCs;
        return total;
    }
};

namespace gif_read_detail {
// Borrows the caller's bytes; at is the index of the next unread one. Both must outlive the giflib
// handle that points here.
struct Source {
    const QByteArray* bytes;
    int at;
};
// Hands over at most what is left: of 10 bytes, with at 8 and length 4, it copies 2, and the next
// call returns 0. giflib takes a short count as a failed read, so a truncated file ends in an
// error.
inline int Read(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    const int n = std::min(length, static_cast<int>(s->bytes->size()) - s->at);
    if (n <= 0) return 0;
    std::memcpy(out, s->bytes->constData() + s->at, static_cast<std::size_t>(n));
    s->at += n;
    return n;
}
} // namespace gif_read_detail

inline Gif_Read Gif_Decode(const QByteArray& bytes) {
    Gif_Read result;
    gif_read_detail::Source source{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, gif_read_detail::Read, &error);
    if (!gif) {
        // GifErrorString gives null for a code it does not know, and a std::string cannot be made
        // from null.
        result.error = GifErrorString(error) ? GifErrorString(error) : "cannot open";
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The text is fetched before the close, which frees gif.
        result.error = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "cannot read";
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    canvas.fill(0);
    auto findLoop = [&](int count, const ExtensionBlock* blocks) {
        // The count is in the block after the name, so the search stops one short of the end. Its
        // low byte comes first: bytes 1, 44, 1 give 44 + 256 = 300 loops.
        for (int i = 0; i + 1 < count; ++i)
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount >= 3)
                result.loops = blocks[i + 1].Bytes[1] | blocks[i + 1].Bytes[2] << 8;
    };
    findLoop(gif->ExtensionBlockCount, gif->ExtensionBlocks);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // giflib hangs extensions on the image that follows them and leaves on the file only those
        // after the last image, so both places are searched.
        findLoop(image.ExtensionBlockCount, image.ExtensionBlocks);
        Gif_Read::Frame frame;
        GraphicsControlBlock gcb;
        // Without a control block the defaults stay: delay 0, and transparent -1, which no pixel
        // index can equal.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            frame.delayCs = gcb.DelayTime;
            frame.transparent = gcb.TransparentColor;
            frame.disposal = gcb.DisposalMode;
        }
        const GifImageDesc& d = image.ImageDesc;
        frame.rect = QRect(d.Left, d.Top, d.Width, d.Height);
        // A frame's own colour table takes precedence over the file's.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) {
            result.error = "a frame without colours";
            DGifCloseFile(gif, &error);
            return result;
        }
        frame.colours = map->ColorCount;
        // Taken before painting, for a frame that asks for the previous picture to be put back.
        const QImage before = canvas;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == frame.transparent) continue;
                const int cx = d.Left + x;
                const int cy = d.Top + y;
                // A frame may reach past the canvas, or use an index its table lacks; such pixels
                // are skipped.
                if (cx >= canvas.width() || cy >= canvas.height() || index >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[index];
                canvas.setPixel(cx, cy, qRgb(c.Red, c.Green, c.Blue));
            }
        frame.picture = canvas;
        // Clears the frame's own rectangle, cut to the canvas, and not the whole picture.
        if (frame.disposal == DISPOSE_BACKGROUND) {
            for (int y = d.Top; y < d.Top + d.Height && y < canvas.height(); ++y)
                for (int x = d.Left; x < d.Left + d.Width && x < canvas.width(); ++x) canvas.setPixel(x, y, 0);
        } else if (frame.disposal == DISPOSE_PREVIOUS) {
            canvas = before;
        }
        result.frames.push_back(frame);
    }
    DGifCloseFile(gif, &error);
    result.ok = true;
    return result;
}

inline Gif_Read Gif_Decode_File(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Gif_Read result;
        result.error = "cannot open " + path;
        return result;
    }
    return Gif_Decode(file.readAll());
}

// The colour (0xRRGGBB) of the LED of column x, row y of a picture at scale pixels per LED.
inline int Gif_Led(const QImage& picture, int x, int y, int scale) {
    // Samples the middle of the LED, away from its edges: at scale 16, column 2 reads x = 40. The
    // mask drops the alpha byte.
    return static_cast<int>(picture.pixel(x * scale + scale / 2, y * scale + scale / 2) & 0xFFFFFF);
}
