// GIF reading over giflib's record interface, so frames are decoded and composed one at a time:
// disposal (keep, background, previous), transparency, local and global colour tables, interlace.
#include "exchange/import_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Source {
    const QByteArray* bytes;
    int at = 0;
};

int Read_Bytes(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    const int n = std::max(0, std::min<int>(count, int(source->bytes->size()) - source->at));
    std::memcpy(out, source->bytes->constData() + source->at, std::size_t(n));
    source->at += n;
    return n;
}

struct Gif_Closer {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

std::string Reason(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "unknown giflib error";
}

// Row order of an interlaced image: every 8th row from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
std::vector<int> Row_Order(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static const int start[4] = {0, 4, 2, 1};
    static const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

int Gif_Read_Frames(const QByteArray& bytes, int maxSide, const std::function<bool(int, int)>& sizeOk,
                    const Gif_Frame_Sink& sink, std::string& error) {
    Source source{&bytes};
    int code = 0;
    // DGifOpen reads the header and the screen descriptor only: the size is known before decoding.
    std::unique_ptr<GifFileType, Gif_Closer> gif(DGifOpen(&source, Read_Bytes, &code));
    if (!gif) {
        error = code == D_GIF_ERR_NOT_GIF_FILE ? "not a GIF" : "not a readable GIF (" + Reason(code) + ")";
        return -1;
    }
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    if (width <= 0 || height <= 0) {
        error = "the GIF has no size";
        return -1;
    }
    if (width > maxSide || height > maxSide) {
        error = "the GIF is " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, larger than " + std::to_string(maxSide) + " x " + std::to_string(maxSide);
        return -1;
    }
    if (!sizeOk(width, height)) return -1;

    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QImage previous;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<GifPixelType> line;
    int frames = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            error = "the GIF is damaged (" + Reason(gif->Error) + ")";
            return -1;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int extCode = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &extCode, &ext) == GIF_ERROR) {
                error = "the GIF is damaged (" + Reason(gif->Error) + ")";
                return -1;
            }
            if (extCode == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    error = "the GIF is damaged (" + Reason(gif->Error) + ")";
                    return -1;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            error = "the GIF is damaged (" + Reason(gif->Error) + ")";
            return -1;
        }
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > maxSide || desc.Height > maxSide) {
            error = "a GIF frame is " + std::to_string(desc.Width) + " x " + std::to_string(desc.Height) +
                    " pixels, outside 1.." + std::to_string(maxSide) + " on a side";
            return -1;
        }
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0) {
            error = "a GIF frame has no colour table";
            return -1;
        }
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) previous = canvas.copy();

        line.assign(std::size_t(desc.Width), 0);
        for (int y : Row_Order(desc.Height, desc.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
                error = "the GIF is damaged (" + Reason(gif->Error) + ")";
                return -1;
            }
            const int cy = desc.Top + y;
            if (cy < 0 || cy >= height) continue;
            auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
            for (int x = 0; x < desc.Width; ++x) {
                const int cx = desc.Left + x;
                const int index = line[std::size_t(x)];
                if (cx < 0 || cx >= width || index == gcb.TransparentColor) continue;
                // An index past the table is drawn black, as viewers do.
                const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
                row[cx] = qRgb(c.Red, c.Green, c.Blue);
            }
        }
        ++frames;
        if (!sink(canvas, gcb.DelayTime)) return -1;

        // What this frame leaves behind for the next one.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            const QRect area = QRect(desc.Left, desc.Top, desc.Width, desc.Height).intersected(canvas.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(canvas.scanLine(y)) + area.left(), area.width(), QRgb(0));
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.isNull()) {
            canvas = previous;
        }
        // A graphic control block belongs to the one image after it.
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    return frames;
}
