// Picture import: the layout of a picture over frames, LED colours read at the LED centres (or
// from the picture scaled to one pixel per LED), the nearest pen colour, GIF delays as holds.
#include "exchange/picture_import.h"

#include "document/store.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "exchange/gif_export.h"
#include "exchange/import_gif.h"
#include "wiring/shell_state.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <limits>

namespace {

std::string Size_Text(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// "16 x 8, 32 x 16, 48 x 24, ..." for a frame (or strip unit) of unitWidth x 8 pixels.
std::string Multiples(int unitWidth) {
    return Size_Text(unitWidth, 8) + ", " + Size_Text(2 * unitWidth, 16) + ", " + Size_Text(3 * unitWidth, 24) +
           ", ...";
}

// The largest channel of a (premultiplied) pixel: its colour over black.
int Brightness(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

// A gain of exactly 1.0 hands the pixel back with its alpha; any other gain returns an opaque
// colour, which makes no difference to Nearest_Pen because it reads red, green and blue alone.
// Channels saturate instead of wrapping: 100 at gain 3 is 300 and becomes 255.
QRgb Gained(QRgb pixel, double gain) {
    if (gain == 1.0) return pixel;
    auto channel = [gain](int v) { return std::min(255, static_cast<int>(std::lround(v * gain))); };
    return qRgb(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)));
}

} // namespace

// Exact sizes are tried first, then fit, then the refusal, so fit never blurs a picture that
// already matches. layout is written only when the result is true and error only when it is false.
bool Import_Plan(int width, int height, int modules, bool strip, bool fit, Import_Layout& layout,
                 std::string& error) {
    // Pixels per LED judged by the height alone: 128 gives 16, 8 gives 1, and 12 gives 0. Zero
    // rules out the exact layouts below, which test it before they divide by it.
    const int scale = (height > 0 && height % 8 == 0) ? height / 8 : 0;
    if (strip) {
        const int n = modules > 0 ? modules : 1;
        // The scale test has to come first, since it keeps the divisor of % from being zero. A
        // width of 0 would pass the remainder test, hence the separate check. With 2 modules, 96 x
        // 16 has scale 2, a frame is 32 pixels wide and the strip holds 3 frames.
        if (scale > 0 && width % (8 * scale * n) == 0 && width > 0) {
            layout = {n, scale, width / (8 * scale * n)};
            return true;
        }
        if (fit) {
            // Height to 8 pixels, the width to the nearest whole number of frames.
            const double frames = double(width) * 8.0 / height / (8.0 * n);
            // Scale 0 tells Import_Frames_Of to average areas instead of reading LED centres. A
            // 100 x 20 strip for one module becomes 40 x 8, which is 5 frames; a picture narrower
            // than half a frame still gives one.
            layout = {n, 0, std::max(1, int(std::lround(frames)))};
            return true;
        }
        error = "the picture is " + Size_Text(width, height) + " pixels; a strip is frames of " + std::to_string(n) +
                " module(s) side by side, each " + Multiples(8 * n);
        return false;
    }
    if (modules > 0) {
        // Without strip the width must be exactly one frame: 4 modules at scale 2 need 64 x 16,
        // and 128 x 16 is not taken as two frames.
        if (scale > 0 && width == 8 * scale * modules) {
            layout = {modules, scale, 1};
            return true;
        }
        if (fit) {
            layout = {modules, 0, 1};
            return true;
        }
        error = "the picture is " + Size_Text(width, height) + " pixels; a frame of " + std::to_string(modules) +
                " module(s) is " + Multiples(8 * modules);
        return false;
    }
    // The count comes from the width in units of one module: 256 x 128 has scale 16, a module is
    // 128 pixels wide, so the chain is 2 modules. The lower bound rejects a width of 0, which the
    // remainder test lets through.
    if (scale > 0 && width % (8 * scale) == 0 && width / (8 * scale) >= 1 && width / (8 * scale) <= 8) {
        layout = {width / (8 * scale), scale, 1};
        return true;
    }
    if (fit) {
        // One module is square, so width over height is the module count: 300 x 100 gives 3. A
        // very wide picture stops at 8 modules and is squeezed, a tall one at 1.
        const int n = std::clamp(int(std::lround(double(width) / height)), 1, 8);
        layout = {n, 0, 1};
        return true;
    }
    error = "the picture is " + Size_Text(width, height) + " pixels; a frame of N modules (1 to 8) is " +
            Size_Text(8, 8) + " to " + Size_Text(64, 8) + " (8N x 8), or k times that on both sides (the " +
            "editor's renders are 128N x 128)";
    return false;
}

// Compares squared distances, which order the pens as the true distances would without a square
// root. The largest possible is 3 x 255 x 255 = 195075, well within a long. Alpha is ignored, so
// callers pass colours already laid over black.
unsigned char Nearest_Pen(QRgb colour, const int colours[8]) {
    long best = std::numeric_limits<long>::max();
    unsigned char pen = 0;
    for (int c = 0; c < 8; ++c) {
        const long dr = qRed(colour) - ((colours[c] >> 16) & 0xFF);
        const long dg = qGreen(colour) - ((colours[c] >> 8) & 0xFF);
        const long db = qBlue(colour) - (colours[c] & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        // Strictly less keeps the lower pen when two are equally near; a palette with the same
        // colour twice therefore uses the first of them.
        if (d < best) {
            best = d;
            pen = static_cast<unsigned char>(c);
        }
    }
    return pen;
}

// Tries each hold in turn and stops short of END_MARKER, because that value in a transition byte
// ends the animation. With 20 ms ticks and a 100 ms delay, holds 0, 1 and 2 last 20, 80 and 140
// ms, so the gaps are 80, 20 and 40 and hold 1 wins. A zero or negative delay gives hold 0.
int Hold_For_Delay(int delayMs, int tickMs) {
    int best = 0;
    long bestGap = std::numeric_limits<long>::max();
    for (int h = 0; h < END_MARKER; ++h) {
        const long gap = std::labs(long(3 * h + 1) * tickMs - delayMs);
        if (gap < bestGap) {
            bestGap = gap;
            best = h;
        }
    }
    return best;
}

int Gif_Delay_Ms(int delayCs) {
    return 10 * (delayCs <= 1 ? 10 : delayCs);
}

// Works on running totals, so frames must be passed in playing order through one Hold_Carry. Three
// delays of 100 ms at 20 ms ticks ask for 100, then 200 - 80 = 120, then 300 - 220 = 80 ms; the
// holds are 1, 2 and 1, lasting 80, 140 and 80 ms, and both totals meet at 300.
int Hold_Carry::Next(int delayMs, int tickMs) {
    gifMs += delayMs;
    // At 20 ms ticks the longest hold lasts 187 x 20 = 3740 ms. A first delay of 5000 ms is cut to
    // that, and the missing 1260 ms are dropped by moving heldMs up to gifMs.
    const long long longest = static_cast<long long>(3 * (END_MARKER - 1) + 1) * tickMs;
    const long long wanted = gifMs - heldMs;
    // The clamp makes the narrowing to int harmless for ordinary ticks without changing the
    // choice: anything from longest upwards picks the longest hold, and anything below zero picks
    // hold 0. wanted goes negative when earlier frames were held longer than the GIF showed them.
    const int hold =
        Hold_For_Delay(static_cast<int>(std::clamp<long long>(wanted, -longest, 2 * longest)), tickMs);
    heldMs += static_cast<long long>(3 * hold + 1) * tickMs;
    // What no hold can show is not made up by the frames after it.
    if (wanted > longest) heldMs = gifMs;
    return hold;
}

// Walks the chunk headers without decoding or checking CRCs. The bytes may be just the start of a
// file, as Import_Read passes them; if they run out before acTL is found the answer is 0.
int Png_Animation_Frames(const QByteArray& bytes) {
    static const char SIGNATURE[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), SIGNATURE, 8) != 0) return 0;
    auto be32 = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
        // PNG numbers are stored high byte first. The lambda does no bounds check, so each use
        // follows a test that four bytes are there.
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    // Chunks: length, type, data, CRC. An animated PNG names its frames in acTL before any IDAT.
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = be32(at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND") return 0;
        if (type == "acTL") {
            // The frame count is the first field of the chunk's data, at offset 8 after length and
            // type, so it needs the bytes up to at + 12.
            if (length < 8 || at + 12 > bytes.size()) return 0;
            const std::uint32_t frames = be32(at + 8);
            // A single frame counts as no animation. The cap keeps an absurd count from turning
            // negative as an int.
            return frames > 1 ? static_cast<int>(std::min<std::uint32_t>(frames, 1u << 30)) : 0;
        }
        if (length > static_cast<std::uint32_t>(bytes.size())) return 0;
        // Besides its data a chunk has 4 bytes each of length, type and CRC. The first header is
        // at 8, so an IHDR with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + static_cast<qsizetype>(length);
    }
    return 0;
}

namespace {

// The colour of pixel (x, y) over black (premultiplied), read straight from the picture's own format:
// no conversion of the whole picture, which Qt may hand to a thread pool.
QRgb Premultiplied_At(const QImage& image, int x, int y) {
    // The scan lines are indexed directly, so x and y must lie inside the picture. The named
    // formats avoid the slower pixelColor, which still serves any other format.
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    case QImage::Format_ARGB32:
        return qPremultiply(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
    case QImage::Format_RGB32:
        // The top byte of an RGB32 pixel carries no alpha, so it is forced to opaque.
        return 0xFF000000u | reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    case QImage::Format_Indexed8: {
        const int index = image.constScanLine(y)[x];
        // An index beyond the colour table, which a damaged picture can hold, reads as black
        // instead of reaching past the table.
        return index < image.colorCount() ? qPremultiply(image.color(index)) : qRgb(0, 0, 0);
    }
    default:
        return qPremultiply(image.pixelColor(x, y).rgba()); // unpremultiplied by Qt, one pixel at a time
    }
}

// The mean colour (over black) of the pixels in [x0, x1) x [y0, y1).
QRgb Mean_Over(const QImage& image, int x0, int x1, int y0, int y1) {
    // Summing premultiplied channels weights each pixel by its alpha, so a transparent pixel
    // darkens the mean and its hidden colour does not leak in.
    std::uint64_t a = 0, r = 0, g = 0, b = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const QRgb p = Premultiplied_At(image, x, y);
            a += qAlpha(p);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    const std::uint64_t n = std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0);
    // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3, where
    // plain division gives 2. The area must not be empty, which the caller ensures by giving at
    // least one pixel each way.
    return qRgba(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n), int((a + n / 2) / n));
}

} // namespace

// The layout must come from Import_Plan for this picture's own size. With a scale above zero the
// sample points are not checked against the picture, and a layout planned for a larger one would
// read outside it.
std::vector<Import_Frame> Import_Frames_Of(const QImage& picture, const Import_Layout& layout,
                                           const int colours[8], double gain, QRgb* brightest) {
    const int frameWidth = 8 * layout.modules;
    const int outWidth = frameWidth * layout.frames;
    std::vector<Import_Frame> frames(static_cast<std::size_t>(layout.frames));
    for (int f = 0; f < layout.frames; ++f) {
        Import_Frame& frame = frames[static_cast<std::size_t>(f)];
        frame.pens.resize(static_cast<std::size_t>(frameWidth * 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                // The LED's column counted across the whole strip: in frames 16 wide, column 3 of
                // frame 2 is column 35.
                const int ox = f * frameWidth + x;
                QRgb pixel = 0;
                if (layout.scale > 0) {
                    // Premultiplied pixels are the colours over black: a transparent pixel is an LED that is
                    // off.
                    pixel = Premultiplied_At(picture, layout.scale * ox + layout.scale / 2,
                                             layout.scale * y + layout.scale / 2);
                } else {
                    // Scaled to fit: each LED the mean of the pixels its share of the picture covers (the
                    // nearest pixel where the picture is smaller than the chain).
                    const int w = picture.width(), h = picture.height();
                    // Each share ends where the next begins, so no pixel is counted twice when
                    // shrinking: 100 pixels over 8 LEDs give LED 1 the columns 12 to 24. With 4
                    // pixels over 8 LEDs, LEDs 0 and 1 both get column 0, because max widens an
                    // empty share to one pixel. The product is taken in 64 bits so that a long
                    // strip cannot overflow it.
                    const int x0 = int(std::int64_t(ox) * w / outWidth);
                    const int x1 = std::max(x0 + 1, int(std::int64_t(ox + 1) * w / outWidth));
                    const int y0 = y * h / 8;
                    const int y1 = std::max(y0 + 1, (y + 1) * h / 8);
                    pixel = Mean_Over(picture, x0, std::min(x1, w), y0, std::min(y1, h));
                }
                // Measured before the gain, since Import_Gain_Hint applies its own trial gains to
                // this pixel.
                if (brightest && Brightness(pixel) > Brightness(*brightest)) *brightest = pixel;
                frame.pens[static_cast<std::size_t>(y * frameWidth + x)] = Nearest_Pen(Gained(pixel, gain), colours);
            }
    }
    return frames;
}

bool Import_Decode(const QByteArray& bytes, const Import_Request& request, Import_Animation& out,
                   std::string& error, bool* wrongSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Import_Status status = Import_Read(buffer, request, out, error);
    if (wrongSize) *wrongSize = status == Import_Status::Wrong_Size;
    // For No_Memory, Import_Read leaves just the name of what did not fit, and the sentence is
    // completed here. The other failures already carry a whole message.
    if (status == Import_Status::No_Memory) error = "not enough memory for " + error;
    return status == Import_Status::Done;
}

// Size and cost are checked before pixels are decoded, on both the GIF path and the one through
// QImageReader. A refusal or cancel partway can leave frames in out, so its contents count only
// with Done.
Import_Status Import_Read(QIODevice& device, const Import_Request& request, Import_Animation& out,
                          std::string& error, const Import_Progress& progress) {
    out = Import_Animation();
    Import_Layout layout;
    // Shared by both paths. It reads the layout that plan fills in, so plan must have succeeded
    // first. Capacity is checked before any frame of the picture is stored, and all frames of one
    // strip picture get the same hold.
    auto add = [&](const QImage& picture, int hold) {
        std::vector<Import_Frame> frames =
            Import_Frames_Of(picture, layout, request.colours, request.gain, &out.brightest);
        if (out.frames.size() + frames.size() > static_cast<std::size_t>(request.capacity)) {
            error = "more frames than the " + std::to_string(request.capacity) + " the animation holds";
            return false;
        }
        for (Import_Frame& frame : frames) {
            frame.hold = hold;
            if (!out.lit)
                out.lit =
                    std::any_of(frame.pens.begin(), frame.pens.end(), [](unsigned char p) { return p != 0; });
            out.frames.push_back(std::move(frame));
        }
        return true;
    };
    auto plan = [&](int w, int h) {
        return Import_Plan(w, h, request.modules, request.strip, request.fit, layout, error);
    };

    try {
        char signature[6] = {};
        // peek leaves the device at its start for the scan. Fewer than six bytes cannot be a GIF
        // and go on to the picture reader, which turns them down if it cannot read them.
        const bool gif =
            device.seek(0) && device.peek(signature, 6) == 6 &&
            (std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0);
        if (gif) {
            // The blocks first: what the frames would cost is known before any of them is decoded.
            Gif_Summary summary;
            // Frames are counted well past any capacity, so the refusal can say how many there are.
            constexpr long long SCAN_FRAMES = 1LL << 20;
            switch (Gif_Scan(device, IMPORT_MAX_SIDE, SCAN_FRAMES, summary, error)) {
            case Gif_Result::Done:
                break;
            case Gif_Result::No_Memory:
                return Import_Status::No_Memory;
            default:
                return Import_Status::Refused;
            }
            if (!plan(summary.width, summary.height)) return Import_Status::Wrong_Size;
            if (summary.frames == 0) {
                error = "the GIF holds no frames";
                return Import_Status::Refused;
            }
            // With strip, each GIF frame is itself a row of frames: 50 pictures of 3 frames take
            // 150 places of the capacity.
            const long long frames = summary.frames * layout.frames;
            if (summary.framesCut || frames > request.capacity) {
                error = "the GIF has " +
                        (summary.framesCut ? "more than " + std::to_string(summary.frames)
                                           : std::to_string(summary.frames)) +
                        " frames" +
                        (layout.frames > 1 ? " of " + std::to_string(layout.frames) + " frames each" : "") +
                        ", more frames than the " + std::to_string(request.capacity) + " the animation holds";
                return Import_Status::Refused;
            }
            // Scaled to fit, every frame's whole screen is read.
            const long long screens = summary.frames * summary.width * summary.height;
            // The larger figure counts, because averaging visits the full screen even where a GIF
            // frame changes a small part of it. 200 frames of 4096 x 4096 make 3355443200 pixels
            // and are refused; 128 of them hit the limit exactly and pass.
            const long long pixels =
                request.fit && layout.scale == 0 ? std::max(summary.pixels, screens) : summary.pixels;
            if (pixels > IMPORT_MAX_PIXELS) {
                error = "the GIF's " + std::to_string(summary.frames) + " frames (" +
                        Size_Text(summary.width, summary.height) + " pixels a screen) decode to " +
                        std::to_string(pixels) + " pixels, more than the " +
                        std::to_string(IMPORT_MAX_PIXELS) + " (2^31) an import decodes";
                return Import_Status::Refused;
            }
            const int total = int(summary.frames);
            if (progress && !progress(0, total)) return Import_Status::Cancelled;
            bool cancelled = false;
            Hold_Carry carry;
            // Returning false stops the decoding for two reasons, a full animation or a cancel,
            // and the cancelled flag tells them apart afterwards.
            auto sink = [&](const QImage& frame, int delayCs) {
                if (!add(frame, carry.Next(Gif_Delay_Ms(delayCs), request.tickMs))) return false;
                // Progress counts GIF pictures, not stored frames: with 3 frames per picture, 6
                // stored frames report 2 done.
                if (progress && !progress(int(out.frames.size() / std::size_t(layout.frames)), total)) {
                    cancelled = true;
                    return false;
                }
                return true;
            };
            int decoded = 0;
            const Gif_Result result = Gif_Read_Frames(
                device, IMPORT_MAX_SIDE, [](int, int) { return true; }, sink, decoded, error);
            // Tested before result, so that a stop asked for by the user is not reported as a
            // refusal.
            if (cancelled) return Import_Status::Cancelled;
            if (result == Gif_Result::No_Memory) return Import_Status::No_Memory;
            if (result != Gif_Result::Done) return Import_Status::Refused;
            if (decoded == 0) {
                error = "the GIF holds no frames";
                return Import_Status::Refused;
            }
            out.modules = layout.modules;
            return Import_Status::Done;
        }

        device.seek(0);
        QImageReader reader(&device);
        if (!reader.canRead()) {
            error = "not a picture (PNG or GIF)";
            return Import_Status::Refused;
        }
        const QSize size = reader.size(); // from the header: nothing is decoded yet
        if (!size.isValid()) {
            error = "not a readable picture (" + reader.errorString().toStdString() + ")";
            return Import_Status::Refused;
        }
        if (size.width() > IMPORT_MAX_SIDE || size.height() > IMPORT_MAX_SIDE) {
            error = "the picture is " + Size_Text(size.width(), size.height()) + " pixels, larger than " +
                    Size_Text(IMPORT_MAX_SIDE, IMPORT_MAX_SIDE);
            return Import_Status::Refused;
        }
        if (!plan(size.width(), size.height())) return Import_Status::Wrong_Size;
        if (progress && !progress(0, 1)) return Import_Status::Cancelled;
        const QImage picture = reader.read();
        // The layout was planned from the header's size, so a picture of any other size is treated
        // as unreadable; sampling it could run outside its pixels.
        if (picture.isNull() || picture.size() != size) {
            // A decoder that cannot get the picture's memory says no more than that it failed.
            const QImage probe(size, QImage::Format_ARGB32);
            if (probe.isNull()) {
                // Four bytes a pixel: 4096 x 4096 comes to 64 MiB. The text is a bare noun phrase
                // because Import_Decode puts its own words before it.
                error = "a picture of " + Size_Text(size.width(), size.height()) + " pixels (" +
                        Mebibytes_Text(4LL * size.width() * size.height()) + ")";
                return Import_Status::No_Memory;
            }
            error = "the picture cannot be read (" + reader.errorString().toStdString() + ")";
            return Import_Status::Refused;
        }
        out.modules = layout.modules;
        // Qt reads an animated PNG's first frame alone, without a word: the import says so. Its acTL
        // chunk comes before the picture's data, within the first bytes.
        device.seek(0);
        out.pngFrames = Png_Animation_Frames(device.peek(1 << 16));
        // Here a failure means a strip with more frames than the capacity, which this path does
        // not check before decoding.
        if (!add(picture, 0)) return Import_Status::Refused;
        if (progress && !progress(1, 1)) return Import_Status::Cancelled;
        return Import_Status::Done;
    } catch (const std::bad_alloc&) {
        // Resetting out releases the frames gathered so far before the error text itself needs
        // memory.
        out = Import_Animation();
        error = "the imported frames";
        return Import_Status::No_Memory;
    }
}

int Import_Gain_Hint(QRgb brightest, const int colours[8], double gain) {
    // Starts at the first whole number above gain, but not below 2: 1.0 starts at 2 and 2.5 at 3.
    // With a black pen 0 and white as the other pens, a grey of 40 gives 120 at gain 3, still
    // nearer black, and 160 at gain 4, so the hint is 4.
    for (int g = std::max(2, static_cast<int>(std::floor(gain)) + 1); g <= 255; ++g)
        if (Nearest_Pen(Gained(brightest, g), colours) != 0) return g;
    return 0;
}

std::vector<std::string> Import_Warnings(const Import_Animation& animation, const std::string& name,
                                         const Import_Request& request, const std::string& gainOption) {
    std::vector<std::string> warnings;
    if (animation.pngFrames > 1)
        warnings.push_back(name + " is an animated PNG; only its first of " +
                           std::to_string(animation.pngFrames) +
                           " frames was read (convert it to GIF to import them all)");
    // An animation without frames also has lit false, and the second test keeps it from being
    // reported as dark.
    if (!animation.lit && !animation.frames.empty()) {
        std::string text = "every LED came out off (the brightest pixel is " +
                           std::to_string(Brightness(animation.brightest)) + " of 255)";
        const int hint = Import_Gain_Hint(animation.brightest, request.colours, request.gain);
        if (!gainOption.empty() && hint > 0) text += "; try " + gainOption + " " + std::to_string(hint);
        warnings.push_back(text);
    }
    return warnings;
}

// The three arrays must have room for capacity frames, and each frame's pens must hold 64 entries
// per module, as Import_Frames_Of makes them. Frames beyond the capacity are dropped silently
// here; Import_Read has already refused such pictures.
void Import_Store(const Import_Animation& animation, int paletteNumber, int capacity,
                  unsigned char* workspace, unsigned char* transition, unsigned char* palette) {
    std::memset(workspace, 0, static_cast<std::size_t>(capacity) * FRAME_BYTES);
    std::memset(transition, 0, static_cast<std::size_t>(capacity));
    std::memset(palette, static_cast<unsigned char>(paletteNumber), static_cast<std::size_t>(capacity));
    const int width = 8 * animation.modules;
    const int count = std::min<int>(capacity, static_cast<int>(animation.frames.size()));
    for (int f = 0; f < count; ++f) {
        const Import_Frame& frame = animation.frames[static_cast<std::size_t>(f)];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < width; ++x)
                Frame_Set_Pixel(workspace + f * FRAME_BYTES, x, y, frame.pens[static_cast<std::size_t>(y * width + x)]);
        transition[f] = static_cast<unsigned char>(frame.hold & HOLD_MASK);
    }
    // An animation that fills the capacity gets no marker, as writing one would land past the end
    // of the array.
    if (count < capacity) transition[count] = END_MARKER;
}

// The gain keeps its default of 1.0, so a caller wanting another sets it on the result.
Import_Request Import_Request_Now(int modules, bool strip, bool fit, int palette) {
    Import_Request request;
    request.modules = modules;
    request.strip = strip;
    request.fit = fit;
    request.capacity = iMaxFrames;
    request.tickMs = Gif_Tick_Ms(); // the tick the GIF export times its delays by
    // Pixels are matched against the colours of this palette, so Import_Replace should be given
    // the same number, or the chosen pens will show in other colours.
    for (int c = 0; c < 8; ++c)
        request.colours[c] = Pen_Colour(iHardwareTyp == 1 ? Sheet_Index(palette) : 0, c);
    return request;
}

void Import_Replace(const Import_Animation& animation, int palette) {
    Import_Store(animation, iHardwareTyp == 1 ? palette : 0, iMaxFrames, ucWorkspace, ucTransition, ucPalette);
    iFrame = 0;
}
