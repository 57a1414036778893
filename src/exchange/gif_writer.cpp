// GIF89a writing: colour tables, the looping extension, and LZW-compressed image data in sub-blocks.
#include "exchange/gif_writer.h"

#include <QHash>

#include <cstdint>

namespace {

constexpr int MAX_CODES = 4096; // 12-bit LZW codes

void Put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first and cuts them into sub-blocks.
struct Code_Writer {
    QByteArray& out;
    QByteArray block;
    std::uint32_t bits = 0;
    int count = 0;

    void put(int code, int width) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            byte(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    void byte(char b) {
        block.append(b);
        if (block.size() == 255) flushBlock();
    }
    void flushBlock() {
        if (block.isEmpty()) return;
        out.append(static_cast<char>(block.size()));
        out.append(block);
        block.clear();
    }
    void finish() {
        if (count > 0) byte(static_cast<char>(bits & 0xFF));
        bits = 0;
        count = 0;
        flushBlock();
        out.append('\0');
    }
};

void Lzw(QByteArray& out, const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int endOfInfo = clear + 1;
    out.append(static_cast<char>(minCodeSize));
    Code_Writer writer{out, {}};

    // (prefix code << 8 | next index) -> code of that string
    QHash<std::uint32_t, int> table;
    int width = minCodeSize + 1;
    int next = clear + 2;
    writer.put(clear, width);

    int prefix = indices.empty() ? 0 : indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | indices[i];
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        writer.put(prefix, width);
        const int code = next++;
        table.insert(key, code);
        // The decoder learns each code one step later, so the width grows once a code needs it.
        if (code >= (1 << width) && width < 12) ++width;
        if (code == MAX_CODES - 1) {
            writer.put(clear, width);
            table.clear();
            width = minCodeSize + 1;
            next = clear + 2;
        }
        prefix = indices[i];
    }
    if (!indices.empty()) writer.put(prefix, width);
    writer.put(endOfInfo, width);
    writer.finish();
}

} // namespace

QByteArray Gif_Encode(const std::vector<Gif_Frame>& frames, std::string& error) {
    if (frames.empty() || frames[0].image.isNull()) {
        error = "no frames to write";
        return {};
    }
    const int width = frames[0].image.width();
    const int height = frames[0].image.height();
    if (width > 0xFFFF || height > 0xFFFF) {
        error = "the picture is too large for a GIF";
        return {};
    }

    QByteArray out("GIF89a");
    Put16(out, width);
    Put16(out, height);
    out.append('\0'); // no global colour table: each frame brings its own
    out.append('\0'); // background colour index
    out.append('\0'); // square pixels
    // Loop for ever.
    out.append("\x21\xFF\x0B"
               "NETSCAPE2.0"
               "\x03\x01",
               16);
    Put16(out, 0);
    out.append('\0');

    for (const Gif_Frame& frame : frames) {
        const QImage image = frame.image.convertToFormat(QImage::Format_RGB32);
        if (image.width() != width || image.height() != height) {
            error = "frames of different sizes";
            return {};
        }
        QHash<QRgb, int> colourIndex;
        std::vector<QRgb> colours;
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb rgb = line[x] & 0xFFFFFF;
                auto it = colourIndex.find(rgb);
                if (it == colourIndex.end()) {
                    if (colours.size() == 256) {
                        error = "a frame has more than 256 colours";
                        return {};
                    }
                    it = colourIndex.insert(rgb, static_cast<int>(colours.size()));
                    colours.push_back(rgb);
                }
                indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(it.value());
            }
        }
        int tableBits = 1; // the table holds 2^tableBits entries
        while ((1u << tableBits) < colours.size())
            ++tableBits;

        // Graphic control: keep the frame in place, then the delay.
        out.append("\x21\xF9\x04\x04", 4);
        Put16(out, frame.delayCs < 0 ? 0 : (frame.delayCs > 0xFFFF ? 0xFFFF : frame.delayCs));
        out.append('\0');
        out.append('\0');

        out.append('\x2C');
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.append(static_cast<char>(0x80 | (tableBits - 1))); // local colour table, not interlaced
        for (int i = 0; i < (1 << tableBits); ++i) {
            const QRgb rgb = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)] : 0;
            out.append(static_cast<char>(qRed(rgb)));
            out.append(static_cast<char>(qGreen(rgb)));
            out.append(static_cast<char>(qBlue(rgb)));
        }
        Lzw(out, indices, tableBits < 2 ? 2 : tableBits);
    }
    out.append('\x3B');
    return out;
}
