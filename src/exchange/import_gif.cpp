// GIF reading over giflib's record interface, so frames are decoded and composed one at a time
// straight from the device: disposal (keep, background, previous), transparency, local and global
// colour tables, interlace. The scan walks the same records but hands the compressed pictures to
// DGifGetCode, which passes their sub-blocks over without decoding them.
#include "exchange/import_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

int Read_Bytes(GifFileType* gif, GifByteType* out, int count) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 n = device->read(reinterpret_cast<char*>(out), count);
    return n < 0 ? 0 : int(n);
}

struct Gif_Closer {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using Gif_Handle = std::unique_ptr<GifFileType, Gif_Closer>;

std::string Reason(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "unknown giflib error";
}

std::string Side_Text(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// A failed giflib call: memory it could not get, or a damaged file.
Gif_Result Damaged(int code, std::string& error) {
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM) {
        error = "the GIF's records";
        return Gif_Result::No_Memory;
    }
    error = "the GIF is damaged (" + Reason(code) + ")";
    return Gif_Result::Failed;
}

// Opens the GIF on device from its start and checks the screen: header and screen descriptor only.
Gif_Result Open(QIODevice& device, int maxSide, Gif_Handle& gif, std::string& error) {
    if (!device.seek(0)) {
        error = "the input cannot be read again from its start";
        return Gif_Result::Failed;
    }
    int code = 0;
    gif.reset(DGifOpen(&device, Read_Bytes, &code));
    if (!gif) {
        if (code == D_GIF_ERR_NOT_ENOUGH_MEM) return Damaged(code, error);
        error = code == D_GIF_ERR_NOT_GIF_FILE ? "not a GIF" : "not a readable GIF (" + Reason(code) + ")";
        return Gif_Result::Failed;
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0) {
        error = "the GIF has no size";
        return Gif_Result::Failed;
    }
    if (gif->SWidth > maxSide || gif->SHeight > maxSide) {
        error = "the GIF is " + Side_Text(gif->SWidth, gif->SHeight) + " pixels, larger than " +
                Side_Text(maxSide, maxSide);
        return Gif_Result::Failed;
    }
    return Gif_Result::Done;
}

bool Frame_Fits(const GifImageDesc& desc, int maxSide, std::string& error) {
    if (desc.Width > 0 && desc.Height > 0 && desc.Width <= maxSide && desc.Height <= maxSide) return true;
    error = "a GIF frame is " + Side_Text(desc.Width, desc.Height) + " pixels, outside 1.." +
            std::to_string(maxSide) + " on a side";
    return false;
}

// Reads an extension's sub-blocks to its end; the first one is handed to first.
template <typename First> Gif_Result Read_Extension(GifFileType* gif, std::string& error, First first) {
    int extCode = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &extCode, &ext) == GIF_ERROR) return Damaged(gif->Error, error);
    first(extCode, ext);
    while (ext)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return Damaged(gif->Error, error);
    return Gif_Result::Done;
}

// Giflib keeps a record of every image descriptor it has read (SavedImages, with a copy of its
// colour table) even when the pictures are read line by line; nothing here needs them.
void Forget_Saved_Images(GifFileType* gif) {
    if (!gif->SavedImages) return;
    for (int i = 0; i < gif->ImageCount; ++i) {
        if (gif->SavedImages[i].ImageDesc.ColorMap) GifFreeMapObject(gif->SavedImages[i].ImageDesc.ColorMap);
        GifFreeExtensions(&gif->SavedImages[i].ExtensionBlockCount, &gif->SavedImages[i].ExtensionBlocks);
    }
    std::free(gif->SavedImages);
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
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

std::string Mebibytes_Text(long long bytes) {
    return std::to_string((bytes + (1LL << 20) - 1) >> 20) + " MB";
}

Gif_Result Gif_Scan(QIODevice& device, int maxSide, long long maxFrames, Gif_Summary& summary,
                    std::string& error) {
    summary = Gif_Summary();
    Gif_Handle gif;
    if (const Gif_Result r = Open(device, maxSide, gif, error); r != Gif_Result::Done) return r;
    summary.width = gif->SWidth;
    summary.height = gif->SHeight;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return Damaged(gif->Error, error);
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (const Gif_Result r = Read_Extension(gif.get(), error, [](int, GifByteType*) {});
                r != Gif_Result::Done)
                return r;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Damaged(gif->Error, error);
        Forget_Saved_Images(gif.get());
        if (!Frame_Fits(gif->Image, maxSide, error)) return Gif_Result::Failed;
        if (summary.frames == maxFrames) {
            summary.framesCut = true;
            break;
        }
        ++summary.frames;
        summary.pixels += (long long)gif->Image.Width * gif->Image.Height;
        // The compressed picture, sub-block by sub-block, undecoded.
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) return Damaged(gif->Error, error);
        while (block)
            if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return Damaged(gif->Error, error);
    }
    return Gif_Result::Done;
}

Gif_Result Gif_Read_Frames(QIODevice& device, int maxSide, const std::function<bool(int, int)>& sizeOk,
                           const Gif_Frame_Sink& sink, int& frames, std::string& error) {
    frames = 0;
    Gif_Handle gif;
    if (const Gif_Result r = Open(device, maxSide, gif, error); r != Gif_Result::Done) return r;
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    if (!sizeOk(width, height)) return Gif_Result::Stopped;

    // The one picture held: the screen as composed so far. A failed allocation leaves it null.
    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull()) {
        error = "a GIF screen of " + Side_Text(width, height) + " pixels (" +
                Mebibytes_Text(4LL * width * height) + ")";
        return Gif_Result::No_Memory;
    }
    canvas.fill(Qt::transparent);
    QImage previous; // what a "restore to previous" frame covers, as it was before it
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<GifPixelType> line;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return Damaged(gif->Error, error);
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            const Gif_Result r = Read_Extension(gif.get(), error, [&gcb](int extCode, GifByteType* ext) {
                if (extCode == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                    DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            });
            if (r != Gif_Result::Done) return r;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Damaged(gif->Error, error);
        Forget_Saved_Images(gif.get());
        const GifImageDesc& desc = gif->Image;
        if (!Frame_Fits(desc, maxSide, error)) return Gif_Result::Failed;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0) {
            error = "a GIF frame has no colour table";
            return Gif_Result::Failed;
        }
        const QRect area = QRect(desc.Left, desc.Top, desc.Width, desc.Height).intersected(canvas.rect());
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            previous = area.isEmpty() ? QImage() : canvas.copy(area);
            if (!area.isEmpty() && previous.isNull()) {
                error = "a GIF frame's background of " + Side_Text(area.width(), area.height()) + " pixels";
                return Gif_Result::No_Memory;
            }
        }

        try {
            line.assign(std::size_t(desc.Width), 0);
        } catch (const std::bad_alloc&) {
            error = "a GIF line of " + std::to_string(desc.Width) + " pixels";
            return Gif_Result::No_Memory;
        }
        for (int y : Row_Order(desc.Height, desc.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
                return Damaged(gif->Error, error);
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
        if (!sink(canvas, gcb.DelayTime)) return Gif_Result::Stopped;

        // What this frame leaves behind for the next one.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(canvas.scanLine(y)) + area.left(), area.width(), QRgb(0));
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.isNull()) {
            for (int y = 0; y < previous.height(); ++y)
                std::memcpy(reinterpret_cast<QRgb*>(canvas.scanLine(area.top() + y)) + area.left(),
                            previous.constScanLine(y), std::size_t(area.width()) * sizeof(QRgb));
            previous = QImage();
        }
        // A graphic control block belongs to the one image after it.
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    return Gif_Result::Done;
}
