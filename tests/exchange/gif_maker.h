// Test GIFs made with giflib's encoder: frames with their own position, colour table, transparency,
// disposal, delay and interlacing, so the reader's composition can be checked against known pictures.
#pragma once

#include <gif_lib.h>

#include <QByteArray>

#include <vector>

struct Gif_Test_Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned char> indexes; // width x height colour indexes, row by row
    std::vector<GifColorType> localColours; // empty: the global table
    int delayCs = 0;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlace = false;
    bool control = true; // write a graphic control block
};

namespace gif_maker {

inline int Append(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

// Colour tables must have a power-of-two size; unused entries are black.
inline ColorMapObject* Map(std::vector<GifColorType> colours) {
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    colours.resize(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    return GifMakeMapObject(size, colours.data());
}

} // namespace gif_maker

// The whole file; an empty array when giflib refuses something.
inline QByteArray Make_Gif(int width, int height, const std::vector<GifColorType>& global,
                           const std::vector<Gif_Test_Frame>& frames) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_maker::Append, &error);
    if (!gif) return {};
    EGifSetGifVersion(gif, true);
    ColorMapObject* globalMap = global.empty() ? nullptr : gif_maker::Map(global);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, globalMap) != GIF_ERROR;
    for (const Gif_Test_Frame& f : frames) {
        if (!ok) break;
        if (f.control) {
            GraphicsControlBlock gcb{f.disposal, false, f.delayCs, f.transparent};
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) != GIF_ERROR;
        }
        ColorMapObject* local = f.localColours.empty() ? nullptr : gif_maker::Map(f.localColours);
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local) != GIF_ERROR;
        if (local) GifFreeMapObject(local);
        // giflib takes the rows in file order: for an interlaced image, the four passes.
        std::vector<int> rows;
        if (f.interlace) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) rows.push_back(y);
        }
        for (int y : rows) {
            if (!ok) break;
            std::vector<GifPixelType> line(f.indexes.begin() + y * f.width, f.indexes.begin() + (y + 1) * f.width);
            ok = EGifPutLine(gif, line.data(), f.width) != GIF_ERROR;
        }
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    if (globalMap) GifFreeMapObject(globalMap);
    return ok ? out : QByteArray();
}

// A GIF of frames copies of one w x h picture (two colours in bands 512 pixels wide), made with
// giflib: the picture is encoded once and its records repeated, so even 600 frames of 4096 x 4096
// cost one encode. Empty when giflib refuses.
inline QByteArray Make_Repeated_Gif(int w, int h, int frames) {
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}};
    Gif_Test_Frame f;
    f.width = w;
    f.height = h;
    f.delayCs = 10;
    f.indexes.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.indexes[std::size_t(y) * std::size_t(w) + std::size_t(x)] = (x / 512) % 2;
    const QByteArray empty = Make_Gif(w, h, colours, {});
    const QByteArray one = Make_Gif(w, h, colours, {f});
    if (empty.isEmpty() || one.isEmpty()) return {};
    // Header and screen, then the one frame's records, then the trailer ';'.
    const qsizetype head = empty.size() - 1;
    const QByteArray block = one.mid(head, one.size() - empty.size());
    QByteArray out = empty.left(head);
    out.reserve(head + block.size() * frames + 1);
    for (int i = 0; i < frames; ++i)
        out += block;
    out += ';';
    return out;
}
