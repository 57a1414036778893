// The GIF writer over giflib. The file handle writes the header, the loop extension, each frame's
// graphic control extension and the trailer; a frame encoder's own handle encodes each frame into
// memory (the smaller of two ways of storing it), and those bytes are copied into the file after
// the frame's control extension. Encoding and writing are apart, so that frames can be encoded on
// several threads and still be written in order.
#include "exchange/gif_writer.h"

#include <gif_lib.h>

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr QRgb OPAQUE = 0xFF000000u;

} // namespace

// The colours of one frame and their indices: a small open-addressed table.
class Gif_Colour_Table {
  public:
    void Clear() {
        count = 0;
        std::fill(std::begin(keys), std::end(keys), 0u);
    }
    // Index of colour, added when new; -1 once more than 256 colours would be needed.
    int Index(QRgb colour) {
        colour |= OPAQUE; // 0 marks an empty slot
        unsigned slot = (colour * 2654435761u) >> 23; // 9 bits
        for (;;) {
            if (keys[slot] == colour) return values[slot];
            if (keys[slot] == 0) {
                if (count == 256) return -1;
                keys[slot] = colour;
                values[slot] = static_cast<unsigned char>(count);
                colours[count] = colour;
                return count++;
            }
            slot = (slot + 1) & 511;
        }
    }
    // Index of colour, or -1 when the table does not hold it.
    int Find(QRgb colour) const {
        colour |= OPAQUE;
        unsigned slot = (colour * 2654435761u) >> 23;
        for (;;) {
            if (keys[slot] == colour) return values[slot];
            if (keys[slot] == 0) return -1;
            slot = (slot + 1) & 511;
        }
    }
    int Count() const { return count; }
    QRgb Colour(int i) const { return colours[i]; }
    // Puts colour at index i of a table that is only read by colour (Make_Map).
    void Set(int i, QRgb colour) {
        colours[i] = colour;
        count = std::max(count, i + 1);
    }

  private:
    QRgb keys[512] = {};
    unsigned char values[512] = {};
    QRgb colours[256] = {};
    int count = 0;
};

namespace {

// Bits of a colour table that holds n entries (giflib's tables are powers of two, at least 2).
int Table_Bits(int n) {
    int bits = 1;
    while ((1 << bits) < n) ++bits;
    return bits;
}

ColorMapObject* Make_Map(const Gif_Colour_Table& table, int entries) {
    ColorMapObject* map = GifMakeMapObject(1 << Table_Bits(entries), nullptr);
    if (!map) return nullptr;
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < table.Count() ? table.Colour(i) : 0;
        map->Colors[i].Red = static_cast<GifByteType>(qRed(c));
        map->Colors[i].Green = static_cast<GifByteType>(qGreen(c));
        map->Colors[i].Blue = static_cast<GifByteType>(qBlue(c));
    }
    return map;
}

// Rows of a large rectangle on which the two ways of storing it are compared: bands spread over
// its height; none (the whole rectangle) when it is small enough to work out exactly.
struct Rows_Sample {
    std::vector<int> rows;
};
Rows_Sample Sample_Rows(int width, int height) {
    constexpr std::size_t EXACT = 24 * 1024; // pixels worked out whole
    constexpr int BANDS = 8;
    Rows_Sample sample;
    if (static_cast<std::size_t>(width) * height <= EXACT) return sample;
    const int perBand = std::max(1, static_cast<int>(EXACT / BANDS / width));
    for (int b = 0; b < BANDS; ++b) {
        const int top = static_cast<int>((static_cast<long long>(2 * b + 1) * height) / (2 * BANDS));
        for (int y = top; y < top + perBand && y < height; ++y)
            if (sample.rows.empty() || y > sample.rows.back()) sample.rows.push_back(y);
    }
    return sample;
}

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle in which a and b differ; empty when they are equal.
Rect Difference(const QImage& a, const QImage& b) {
    const int w = a.width();
    const int h = a.height();
    const std::size_t rowBytes = sizeof(QRgb) * static_cast<std::size_t>(w);
    auto row = [](const QImage& image, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    int top = 0;
    while (top < h && std::memcmp(row(a, top), row(b, top), rowBytes) == 0) ++top;
    if (top == h) return {};
    int bottom = h - 1;
    while (std::memcmp(row(a, bottom), row(b, bottom), rowBytes) == 0) --bottom;
    int left = w;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* p = row(a, y);
        const QRgb* q = row(b, y);
        int x = 0;
        while (x < left && p[x] == q[x]) ++x;
        left = std::min(left, x);
        x = w - 1;
        while (x > right && p[x] == q[x]) --x;
        right = std::max(right, x);
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

std::size_t Gif_Lzw_Bytes(const unsigned char* pixels, std::size_t count, int tableBits) {
    // giflib's compressor: codes start one bit wider than the table's index (at least 2 bits),
    // grow when the next code no longer fits, and a clear code resets the table when code 4095
    // would be reached. Only the lengths of the codes are added up here.
    constexpr int MAX_CODE = 4095;
    const int bits = std::max(2, tableBits);
    const int symbols = 1 << bits;
    const int clearCode = symbols;
    const int eofCode = clearCode + 1;
    // child[code * symbols + pixel]: the code of string(code) + pixel, valid when its stamp is
    // the current one, so a clear costs nothing.
    static thread_local std::vector<std::uint32_t> child;
    static thread_local std::uint32_t stamp = 0;
    const std::size_t cells = static_cast<std::size_t>(MAX_CODE + 1) * symbols;
    if (child.size() < cells) {
        child.assign(cells, 0);
        stamp = 0;
    }
    auto clear = [&] {
        if (++stamp == (1u << 20)) {
            std::fill(child.begin(), child.end(), 0u);
            stamp = 1;
        }
    };
    clear();
    std::uint64_t total = 0;
    int running = eofCode + 1;
    int runningBits = bits + 1;
    int maxCode1 = 1 << runningBits;
    auto output = [&](int code) {
        total += static_cast<std::uint64_t>(runningBits);
        if (running >= maxCode1 && code <= MAX_CODE) maxCode1 = 1 << ++runningBits;
    };
    output(clearCode);
    if (count > 0) {
        const unsigned mask = static_cast<unsigned>(symbols - 1);
        int current = pixels[0] & mask;
        for (std::size_t i = 1; i < count; ++i) {
            const unsigned pixel = pixels[i] & mask;
            std::uint32_t& slot = child[static_cast<std::size_t>(current) * symbols + pixel];
            if ((slot >> 12) == stamp) {
                current = static_cast<int>(slot & 0xFFF);
                continue;
            }
            output(current);
            if (running >= MAX_CODE) {
                output(clearCode);
                running = eofCode + 1;
                runningBits = bits + 1;
                maxCode1 = 1 << runningBits;
                clear();
            } else {
                slot = (stamp << 12) | static_cast<std::uint32_t>(running++);
            }
            current = static_cast<int>(pixel);
        }
        output(current);
    }
    output(eofCode);
    const std::uint64_t data = (total + 7) / 8;
    // Code size byte, the data in sub-blocks of up to 255 bytes each with its length, terminator.
    return static_cast<std::size_t>(1 + data + (data + 254) / 255 + 1);
}

namespace {

std::string Giflib_Error(const char* what, int code) {
    const char* text = GifErrorString(code);
    return std::string(what) + ": " + (text ? text : "giflib error " + std::to_string(code));
}

enum class Screen_Result { WRITTEN, NO_MEMORY, GIFLIB_FAILED };

// The screen descriptor, with the one colour table of the whole GIF where there is one (and its
// spare transparent entry); without it every frame carries the colours it needs, and giflib takes
// the code size from the screen's table.
Screen_Result Put_Screen(GifFileType* gif, int w, int h, const Gif_Colour_Table* global, int transparent) {
    ColorMapObject* globalMap = nullptr;
    if (global) {
        globalMap = Make_Map(*global, global->Count() + (transparent >= 0 ? 1 : 0));
        if (!globalMap) return Screen_Result::NO_MEMORY;
    }
    const int bits = globalMap ? globalMap->BitsPerPixel : 8;
    const bool described = EGifPutScreenDesc(gif, w, h, bits, 0, globalMap) != GIF_ERROR;
    if (globalMap) GifFreeMapObject(globalMap);
    return described ? Screen_Result::WRITTEN : Screen_Result::GIFLIB_FAILED;
}

} // namespace

Gif_Frame_Encoder::Gif_Frame_Encoder() = default;

Gif_Frame_Encoder::~Gif_Frame_Encoder() {
    int code = 0;
    if (scratch) EGifCloseFile(scratch, &code);
}

int Gif_Frame_Encoder::Output(GifFileType* gif, const unsigned char* data, int length) {
    auto* self = static_cast<Gif_Frame_Encoder*>(gif->UserData);
    self->buffer.insert(self->buffer.end(), data, data + length);
    return length;
}

bool Gif_Frame_Encoder::Open(int w, int h, std::shared_ptr<const Gif_Colour_Table> table, int tableTransparent,
                             std::string& error) {
    int code = 0;
    if (scratch) EGifCloseFile(scratch, &code);
    scratch = EGifOpen(this, &Gif_Frame_Encoder::Output, &code);
    if (!scratch) {
        error = Giflib_Error("cannot start the GIF", code);
        return false;
    }
    width = w;
    height = h;
    global = std::move(table);
    globalTransparent = global ? tableTransparent : -1;
    EGifSetGifVersion(scratch, true);
    switch (Put_Screen(scratch, w, h, global.get(), globalTransparent)) {
    case Screen_Result::WRITTEN: break;
    case Screen_Result::NO_MEMORY: error = "out of memory"; return false;
    case Screen_Result::GIFLIB_FAILED: error = Giflib_Error("cannot write the GIF header", scratch->Error); return false;
    }
    buffer.clear();
    return true;
}

bool Gif_Frame_Encoder::Encode(const QImage* before, const QImage& picture, Gif_Encoded_Frame& out,
                               std::string& error) {
    if (!scratch) {
        error = "the GIF was not started";
        return false;
    }
    const bool first = before == nullptr;
    const QImage& shown = first ? picture : *before;
    const Rect rect = first ? Rect{0, 0, width, height} : Difference(picture, shown);
    out.bytes.clear();
    out.transparent = -1;
    // With one colour table a frame that changes nothing repeats the top left pixel in its colour.
    out.keepPixel = global ? std::max(0, global->Find(picture.pixel(0, 0))) : 0;
    if (rect.width == 0) {
        // The same picture again: a frame that changes nothing.
        out.transparent = global ? -1 : 0;
        return true;
    }
    if (global) return Encode_Global(before, picture, rect.left, rect.top, rect.width, rect.height, out, error);

    auto rowOf = [](const QImage& image, int y, int left) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y)) + left;
    };
    const std::size_t pixels = static_cast<std::size_t>(rect.width) * rect.height;
    indices.resize(2 * pixels);
    unsigned char* opaque = indices.data();
    unsigned char* keyed = indices.data() + pixels;
    if (!all) all = std::make_unique<Gif_Colour_Table>();
    if (!changed) changed = std::make_unique<Gif_Colour_Table>();
    all->Clear();
    changed->Clear();

    // Opaque: every pixel of the rectangle in its colour, looked up once per run of one colour.
    for (int y = 0; y < rect.height; ++y) {
        const QRgb* p = rowOf(picture, rect.top + y, rect.left);
        unsigned char* o = opaque + static_cast<std::size_t>(y) * rect.width;
        int x = 0;
        while (x < rect.width) {
            const QRgb c = p[x];
            const int index = all->Index(c);
            if (index < 0) {
                error = "a picture has more than 256 colours";
                return false;
            }
            const unsigned char i = static_cast<unsigned char>(index);
            do o[x++] = i;
            while (x < rect.width && p[x] == c);
        }
    }

    // Keyed: the changed pixels in colours of their own table, the unchanged ones transparent.
    constexpr unsigned char UNCHANGED = 0xFF;
    std::size_t unchanged = 0;
    int keyedColours = 0;
    if (!first) {
        int remap[256];
        std::fill(std::begin(remap), std::end(remap), -1);
        for (int y = 0; y < rect.height; ++y) {
            const QRgb* p = rowOf(picture, rect.top + y, rect.left);
            const QRgb* q = rowOf(shown, rect.top + y, rect.left);
            const unsigned char* o = opaque + static_cast<std::size_t>(y) * rect.width;
            unsigned char* k = keyed + static_cast<std::size_t>(y) * rect.width;
            for (int x = 0; x < rect.width; ++x) {
                if (p[x] == q[x]) {
                    k[x] = UNCHANGED;
                    ++unchanged;
                    continue;
                }
                int& to = remap[o[x]];
                if (to < 0) to = keyedColours++;
                k[x] = static_cast<unsigned char>(to);
            }
        }
        if (unchanged > 0 && keyedColours < 256) {
            changed->Clear();
            for (int i = 0; i < all->Count(); ++i)
                if (remap[i] >= 0) changed->Set(remap[i], all->Colour(i));
            for (std::size_t i = 0; i < pixels; ++i)
                if (keyed[i] == UNCHANGED) keyed[i] = static_cast<unsigned char>(keyedColours);
        }
    }

    // The smaller of the two as giflib will write it, worked out on the whole rectangle or, for
    // large ones, on bands of rows spread over it.
    const int opaqueBits = Table_Bits(all->Count());
    bool useKeyed = false;
    const int transparent = keyedColours;
    if (!first && unchanged > 0 && keyedColours < 256) {
        const int keyedBits = Table_Bits(keyedColours + 1);
        const Rows_Sample sample = Sample_Rows(rect.width, rect.height);
        auto estimate = [&](const unsigned char* data, int bits) {
            if (sample.rows.empty()) return static_cast<double>(Gif_Lzw_Bytes(data, pixels, bits));
            sampled.clear();
            for (int y : sample.rows)
                sampled.insert(sampled.end(), data + static_cast<std::size_t>(y) * rect.width,
                               data + static_cast<std::size_t>(y + 1) * rect.width);
            return static_cast<double>(Gif_Lzw_Bytes(sampled.data(), sampled.size(), bits)) * rect.height /
                   static_cast<double>(sample.rows.size());
        };
        const double opaqueSize = 3.0 * (1 << opaqueBits) + estimate(opaque, opaqueBits);
        const double keyedSize = 3.0 * (1 << keyedBits) + estimate(keyed, keyedBits);
        useKeyed = keyedSize < opaqueSize;
    }

    ColorMapObject* map = useKeyed ? Make_Map(*changed, transparent + 1) : Make_Map(*all, all->Count());
    if (!map) {
        error = "out of memory";
        return false;
    }
    const unsigned char* data = useKeyed ? keyed : opaque;
    buffer.clear();
    bool ok = EGifPutImageDesc(scratch, rect.left, rect.top, rect.width, rect.height, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    // giflib masks the line in place; these buffers are ours to spoil.
    for (int y = 0; ok && y < rect.height; ++y)
        ok = EGifPutLine(scratch, const_cast<unsigned char*>(data) + static_cast<std::size_t>(y) * rect.width,
                         rect.width) != GIF_ERROR;
    if (!ok) {
        error = Giflib_Error("cannot encode a GIF frame", scratch->Error);
        return false;
    }
    out.bytes.swap(buffer);
    out.transparent = useKeyed ? transparent : -1;
    return true;
}

bool Gif_Frame_Encoder::Encode_Global(const QImage* before, const QImage& picture, int left, int top, int w,
                                      int h, Gif_Encoded_Frame& out, std::string& error) {
    const bool first = before == nullptr;
    const Rect rect{left, top, w, h};
    // Every pixel of the rectangle by its index in the one table; with a spare entry, the unchanged
    // ones may be transparent instead, whichever giflib writes smaller.
    const std::size_t pixels = static_cast<std::size_t>(rect.width) * rect.height;
    indices.resize(2 * pixels);
    unsigned char* opaque = indices.data();
    unsigned char* keyed = indices.data() + pixels;
    std::size_t unchanged = 0;
    const bool keying = !first && globalTransparent >= 0;
    for (int y = 0; y < rect.height; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(picture.constScanLine(rect.top + y)) + rect.left;
        const QRgb* q =
            first ? nullptr : reinterpret_cast<const QRgb*>(before->constScanLine(rect.top + y)) + rect.left;
        unsigned char* o = opaque + static_cast<std::size_t>(y) * rect.width;
        unsigned char* k = keyed + static_cast<std::size_t>(y) * rect.width;
        for (int x = 0; x < rect.width; ++x) {
            const int index = global->Find(p[x]);
            if (index < 0) {
                error = "a picture has a colour outside the GIF's colour table";
                return false;
            }
            o[x] = static_cast<unsigned char>(index);
            if (keying) {
                const bool same = p[x] == q[x];
                unchanged += same ? 1 : 0;
                k[x] = same ? static_cast<unsigned char>(globalTransparent) : o[x];
            }
        }
    }
    const int bits = Table_Bits(global->Count() + (globalTransparent >= 0 ? 1 : 0));
    bool useKeyed = false;
    if (keying && unchanged > 0) {
        const Rows_Sample sample = Sample_Rows(rect.width, rect.height);
        auto estimate = [&](const unsigned char* data) {
            if (sample.rows.empty()) return static_cast<double>(Gif_Lzw_Bytes(data, pixels, bits));
            sampled.clear();
            for (int y : sample.rows)
                sampled.insert(sampled.end(), data + static_cast<std::size_t>(y) * rect.width,
                               data + static_cast<std::size_t>(y + 1) * rect.width);
            return static_cast<double>(Gif_Lzw_Bytes(sampled.data(), sampled.size(), bits)) * rect.height /
                   static_cast<double>(sample.rows.size());
        };
        useKeyed = estimate(keyed) < estimate(opaque);
    }
    const unsigned char* data = useKeyed ? keyed : opaque;
    buffer.clear();
    bool ok =
        EGifPutImageDesc(scratch, rect.left, rect.top, rect.width, rect.height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < rect.height; ++y)
        ok = EGifPutLine(scratch, const_cast<unsigned char*>(data) + static_cast<std::size_t>(y) * rect.width,
                         rect.width) != GIF_ERROR;
    if (!ok) {
        error = Giflib_Error("cannot encode a GIF frame", scratch->Error);
        return false;
    }
    out.bytes.swap(buffer);
    out.transparent = useKeyed ? globalTransparent : -1;
    return true;
}

int Gif_Writer::Output(GifFileType* gif, const unsigned char* data, int length) {
    auto* self = static_cast<Gif_Writer*>(gif->UserData);
    if (self->writeFailed) return 0;
    const qint64 n = self->device->write(reinterpret_cast<const char*>(data), length);
    if (n != length) {
        self->writeFailed = true;
        return 0;
    }
    self->written += length;
    return length;
}

Gif_Writer::Gif_Writer() = default;

Gif_Writer::~Gif_Writer() {
    int code = 0;
    if (file) {
        // Nothing more reaches the file: an unfinished GIF is the caller's to discard.
        writeFailed = true;
        EGifCloseFile(file, &code);
    }
}

bool Gif_Writer::Fail(const char* what, int code, std::string& error) {
    if (writeFailed) {
        error = "cannot write the GIF" + (device && !device->errorString().isEmpty()
                                               ? ": " + device->errorString().toStdString()
                                               : std::string());
    } else {
        error = Giflib_Error(what, code);
    }
    return false;
}

bool Gif_Writer::Start(QIODevice& out, int w, int h, const Gif_Writer_Options& options, std::string& error) {
    device = &out;
    width = w;
    height = h;
    if (w < 1 || h < 1 || w > 65535 || h > 65535) {
        error = "a GIF picture must be 1 to 65535 pixels wide and high";
        return false;
    }
    int code = 0;
    file = EGifOpen(this, &Gif_Writer::Output, &code);
    if (!file) return Fail("cannot start the GIF", code, error);
    EGifSetGifVersion(file, true);
    global.reset();
    globalTransparent = -1;
    if (!options.globalColours.empty()) {
        // One table for the whole GIF; a spare entry, where there is room, keeps the transparent
        // frames that are smaller than opaque ones.
        auto table = std::make_shared<Gif_Colour_Table>();
        table->Clear();
        for (QRgb c : options.globalColours)
            if (table->Index(c) < 0) {
                error = "the animation has more than " + std::to_string(GIF_MAX_COLOURS) +
                        " colours, more than one colour table holds";
                return false;
            }
        global = table;
        if (global->Count() < GIF_MAX_COLOURS) globalTransparent = global->Count();
    }
    switch (Put_Screen(file, w, h, global.get(), globalTransparent)) {
    case Screen_Result::WRITTEN: break;
    case Screen_Result::NO_MEMORY: error = "out of memory"; return false;
    case Screen_Result::GIFLIB_FAILED: return Fail("cannot write the GIF header", file->Error, error);
    }
    if (!Open_Encoder(encoder, error)) return false;

    // The application extension that makes viewers loop; a GIF played once has none, since viewers
    // read its count as the repeats after the first play.
    if (options.plays != 1) {
        const int loops = options.plays == 0 ? 0 : std::clamp(options.plays - 1, 1, GIF_MAX_PLAYS - 1);
        const unsigned char loop[3] = {1, static_cast<unsigned char>(loops & 0xFF),
                                       static_cast<unsigned char>((loops >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(file, 11, "NETSCAPE2.0") == GIF_ERROR ||
            EGifPutExtensionBlock(file, 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(file) == GIF_ERROR)
            return Fail("cannot write the GIF loop count", file->Error, error);
    }
    shown = QImage();
    hasPending = false;
    counts = {};
    return true;
}

bool Gif_Writer::Open_Encoder(Gif_Frame_Encoder& e, std::string& error) const {
    return e.Open(width, height, global, globalTransparent, error);
}

bool Gif_Writer::Add(const QImage& input, int delayOfPreviousCs, std::string& error) {
    if (!file) {
        error = "the GIF was not started";
        return false;
    }
    if (input.width() != width || input.height() != height) {
        error = "every picture of a GIF must have the size of the first";
        return false;
    }
    if (hasPending && !Write_Frame(delayOfPreviousCs, error)) return false;
    const QImage picture =
        input.format() == QImage::Format_RGB32 ? input : input.convertToFormat(QImage::Format_RGB32);
    if (!encoder.Encode(shown.isNull() ? nullptr : &shown, picture, pending, error)) return false;
    hasPending = true;
    if (!pending.bytes.empty()) shown = picture;
    return true;
}

bool Gif_Writer::Add_Encoded(Gif_Encoded_Frame&& frame, int delayOfPreviousCs, std::string& error) {
    if (!file) {
        error = "the GIF was not started";
        return false;
    }
    if (hasPending && !Write_Frame(delayOfPreviousCs, error)) return false;
    pending = std::move(frame);
    hasPending = true;
    return true;
}

bool Gif_Writer::Write_Frame(int delayCs, std::string& error) {
    const int first = std::clamp(delayCs, 0, GIF_MAX_DELAY_CS);
    GraphicsControlBlock gcb;
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = first;
    gcb.TransparentColor = pending.transparent >= 0 ? pending.transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t n = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension) == GIF_ERROR)
        return Fail("cannot write a GIF frame", file->Error, error);
    if (pending.bytes.empty()) {
        // A picture equal to the one before: one transparent pixel keeps it on screen.
        hasPending = false;
        if (!Write_Keep_Frame(-1, error)) return false;
    } else {
        if (Output(file, pending.bytes.data(), static_cast<int>(pending.bytes.size())) !=
            static_cast<int>(pending.bytes.size()))
            return Fail("cannot write a GIF frame", E_GIF_ERR_WRITE_FAILED, error);
        ++counts.frames;
        if (pending.transparent >= 0) ++counts.transparent;
    }
    hasPending = false;
    // A delay longer than one frame can carry goes on in frames that change nothing.
    for (int rest = std::max(0, delayCs - first); rest > 0; rest -= GIF_MAX_DELAY_CS)
        if (!Write_Keep_Frame(std::min(rest, GIF_MAX_DELAY_CS), error)) return false;
    return true;
}

bool Gif_Writer::Write_Keep_Frame(int delayCs, std::string& error) {
    if (global) {
        // With one table for the whole GIF, the top left pixel again in its own colour.
        if (delayCs >= 0) {
            GraphicsControlBlock gcb;
            gcb.DisposalMode = DISPOSE_DO_NOT;
            gcb.UserInputFlag = false;
            gcb.DelayTime = delayCs;
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const std::size_t n = EGifGCBToExtension(&gcb, extension);
            if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension) == GIF_ERROR)
                return Fail("cannot write a GIF frame", file->Error, error);
        }
        GifPixelType pixel = static_cast<GifPixelType>(pending.keepPixel);
        if (EGifPutImageDesc(file, 0, 0, 1, 1, false, nullptr) == GIF_ERROR ||
            EGifPutLine(file, &pixel, 1) == GIF_ERROR)
            return Fail("cannot write a GIF frame", file->Error, error);
        ++counts.frames;
        return true;
    }
    if (delayCs >= 0) {
        GraphicsControlBlock gcb;
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delayCs;
        gcb.TransparentColor = 0;
        GifByteType extension[4];
        const std::size_t n = EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension) == GIF_ERROR)
            return Fail("cannot write a GIF frame", file->Error, error);
    }
    ColorMapObject* map = GifMakeMapObject(2, nullptr);
    if (!map) {
        error = "out of memory";
        return false;
    }
    std::memset(map->Colors, 0, sizeof(GifColorType) * 2);
    bool ok = EGifPutImageDesc(file, 0, 0, 1, 1, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    GifPixelType pixel = 0;
    ok = ok && EGifPutLine(file, &pixel, 1) != GIF_ERROR;
    if (!ok) return Fail("cannot write a GIF frame", file->Error, error);
    ++counts.frames;
    ++counts.transparent;
    return true;
}

bool Gif_Writer::Finish(int delayCs, std::string& error) {
    if (!file) {
        error = "the GIF was not started";
        return false;
    }
    if (!hasPending) {
        error = "a GIF needs at least one picture";
        return false;
    }
    if (!Write_Frame(delayCs, error)) return false;
    int code = 0;
    const int closed = EGifCloseFile(file, &code);
    file = nullptr;
    if (closed == GIF_ERROR || writeFailed) return Fail("cannot finish the GIF", code, error);
    return true;
}
