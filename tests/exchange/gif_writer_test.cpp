// The GIF writer: giflib's output size worked out in advance, the smallest rectangle, transparency
// where it is smaller, delays beyond one frame's limit, and a device that fails.
#include "exchange/gif_writer.h"
#include "support/gif_read.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QBuffer>
#include <QRandomGenerator>

#include <string>
#include <vector>

namespace {

// What giflib really writes for pixels after the image descriptor and a table of 2^bits colours.
std::size_t Giflib_Bytes(std::vector<unsigned char> pixels, int bits, int width) {
    struct Sink {
        std::vector<unsigned char> bytes;
    } sink;
    // The lambda captures nothing, so that it converts to the plain function pointer giflib wants;
    // the sink reaches it through UserData. It returns n because giflib takes a smaller count for
    // a failed write.
    auto write = [](GifFileType* gif, const GifByteType* data, int n) {
        auto* s = static_cast<Sink*>(gif->UserData);
        s->bytes.insert(s->bytes.end(), data, data + n);
        return n;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, write, &error);
    EXPECT_NE(gif, nullptr);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, static_cast<int>(pixels.size()) / width, 8, 0, nullptr), GIF_OK);
    // Taken after the screen descriptor, so that the file header is not counted.
    const std::size_t before = sink.bytes.size();
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, static_cast<int>(pixels.size()) / width, false, map), GIF_OK);
    // giflib made its own copy of the table for the image, so this one can go before the lines are
    // written.
    GifFreeMapObject(map);
    // The image descriptor takes 10 bytes with its separator, and each colour 3: for 2 bits that
    // is 10 + 12 = 22. What remains is the code size byte, the data blocks and their terminator.
    const std::size_t header = 10 + 3 * (std::size_t{1} << bits);
    // The width must divide the number of pixels, or the last line would read past the end. giflib
    // takes the line through a non-const pointer, so the function works on its own copy of the
    // pixels.
    for (std::size_t y = 0; y * width < pixels.size(); ++y)
        EXPECT_EQ(EGifPutLine(gif, pixels.data() + y * width, width), GIF_OK);
    // The last line makes giflib flush its codes and end the data, so the count is complete here;
    // closing the file would add the trailer.
    const std::size_t after = sink.bytes.size();
    EGifCloseFile(gif, &error);
    return after - before - header;
}

TEST(GifLzwBytes, MatchGiflibForEveryTableSizeAndAcrossTableResets) {
    // The fixed seed gives the same pixels on every run, so a mismatch can be repeated.
    QRandomGenerator random(99);
    for (int bits : {1, 2, 3, 4, 5, 8}) {
        // A single pixel gives the shortest code stream, while 300000 pixels fill the 4096 codes
        // of an LZW table and force it to start again.
        for (int pixels : {1, 2, 64, 5000, 300000}) {
            for (int kind = 0; kind < 3; ++kind) {
                std::vector<unsigned char> data(static_cast<std::size_t>(pixels));
                for (int i = 0; i < pixels; ++i) {
                    if (kind == 0) data[i] = static_cast<unsigned char>(random.bounded(1 << bits));
                    if (kind == 1) data[i] = static_cast<unsigned char>((i / 37) % (1 << bits)); // long runs
                    // The colour changes every 37 pixels: with 2 bits, pixels 0 to 36 are 0, 37 to
                    // 73 are 1, and pixel 148 is 0 again.
                    if (kind == 2) data[i] = static_cast<unsigned char>(random.bounded(2) ? 0 : (1 << bits) - 1);
                }
                // Each width divides its pixel count: 64 gives one row of 64, 5000 gives 50 rows
                // of 100, and the others are a single row.
                const int width = pixels % 64 == 0 ? 64 : pixels == 5000 ? 100 : pixels;
                SCOPED_TRACE("bits " + std::to_string(bits) + " pixels " + std::to_string(pixels) + " kind " +
                             std::to_string(kind));
                EXPECT_EQ(Gif_Lzw_Bytes(data.data(), data.size(), bits), Giflib_Bytes(data, bits, width));
            }
        }
    }
}

// Pictures of blocks: a background with coloured squares.
QImage Blocks(int width, int height, QRgb background, std::vector<std::pair<QRect, QRgb>> blocks) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    // Later blocks paint over earlier ones. The bounds are inclusive because QRect's right() is
    // left + width - 1, so a 1 x 1 rectangle paints exactly one pixel.
    for (const auto& [rect, colour] : blocks)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) image.setPixel(x, y, colour);
    return image;
}

// Here delays[i] is how long picture i stays, so the two lists must be equally long and not empty.
QByteArray Write(const std::vector<QImage>& pictures, const std::vector<int>& delays, int plays = 0,
                 const std::vector<QRgb>& globalColours = {}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Gif_Writer writer;
    std::string error;
    Gif_Writer_Options options;
    options.plays = plays;
    options.globalColours = globalColours;
    EXPECT_TRUE(writer.Start(buffer, pictures[0].width(), pictures[0].height(), options, error)) << error;
    // Add takes the time the previous picture was shown, so each delay arrives one call late. For
    // {3, 5, 7, 9} the calls get 0, 3, 5 and 7, and Finish gets the 9.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_TRUE(writer.Add(pictures[i], i ? delays[i - 1] : 0, error)) << error;
    EXPECT_TRUE(writer.Finish(delays.back(), error)) << error;
    EXPECT_EQ(writer.Bytes_Written(), buffer.size());
    return buffer.data();
}

TEST(GifWriter, EachFrameIsTheSmallestChangedRectangleAndShowsThePicture) {
    const QRgb bg = 0xFF102030, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    const std::vector<QImage> pictures = {
        Blocks(64, 40, bg, {{QRect(2, 2, 10, 10), red}}),
        Blocks(64, 40, bg, {{QRect(2, 2, 10, 10), red}, {QRect(30, 20, 3, 4), green}}),
        Blocks(64, 40, bg, {{QRect(2, 2, 10, 10), blue}, {QRect(30, 20, 3, 4), green}}),
        Blocks(64, 40, bg, {{QRect(2, 2, 10, 10), blue}, {QRect(30, 20, 3, 4), green}, {QRect(63, 39, 1, 1), red}}),
    };
    const Gif_Read gif = Gif_Decode(Write(pictures, {3, 5, 7, 9}, 5));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.loops, 4) << "played 5 times: 4 repeats";
    ASSERT_EQ(gif.frames.size(), 4u);
    // The first frame covers the whole screen. After that only the difference counts: the green
    // block appears, the red block turns blue in place, and a single pixel changes in the bottom
    // right corner.
    const QRect rects[] = {QRect(0, 0, 64, 40), QRect(30, 20, 3, 4), QRect(2, 2, 10, 10), QRect(63, 39, 1, 1)};
    for (int i = 0; i < 4; ++i) {
        // The decoded picture is the whole composed screen, so a rectangle that missed a changed
        // pixel would show up here even if its position were right.
        EXPECT_EQ(gif.frames[i].picture, pictures[i]) << "frame " << i;
        EXPECT_EQ(gif.frames[i].rect, rects[i]) << "frame " << i;
        EXPECT_EQ(gif.frames[i].delayCs, 3 + 2 * i) << "frame " << i;
        // Each later rectangle relies on what earlier frames left on the screen, so no frame may
        // be cleared after it is shown.
        EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT);
    }
}

TEST(GifWriter, UnchangedPixelsAreTransparentOnlyWhereThatIsSmaller) {
    // Stripes of many colours, of which every other changes: transparency turns the unchanged
    // ones into one colour and wins.
    QImage striped(200, 60, QImage::Format_RGB32);
    // The two images share their data only until the first setPixel, which gives the written one
    // its own copy. Both start out uninitialised, and the loop sets every pixel of each.
    QImage restriped = striped;
    QRandomGenerator random(3);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            // Six random shades in each of 29 stripes make at most 174 colours, so one GIF table
            // of 256 can hold the picture.
            const QRgb c = 0xFF000000u | (static_cast<QRgb>(random.bounded(6)) * 0x202020u + (x / 7) * 0x010305u);
            striped.setPixel(x, y, c);
            // Even stripes turn magenta and odd ones stay: columns 0 to 6 change, 7 to 13 do not.
            // The first and last stripes both change, so the changed rectangle spans the full
            // width and the unchanged stripes lie inside it.
            restriped.setPixel(x, y, (x / 7) % 2 ? c : 0xFFFF00FF);
        }
    // A block that turns from one colour to another, on a background that stays: no pixel inside
    // the rectangle is unchanged, so it is stored opaque.
    const QImage a = Blocks(50, 50, 0xFF000000, {{QRect(10, 10, 20, 20), 0xFF00FF00}});
    const QImage b = Blocks(50, 50, 0xFF000000, {{QRect(10, 10, 20, 20), 0xFFFFFFFF}});

    Gif_Read gif = Gif_Decode(Write({striped, restriped}, {2, 2}));
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_GE(gif.frames[1].transparent, 0);
    EXPECT_EQ(gif.frames[1].picture, restriped);
    gif = Gif_Decode(Write({a, b}, {2, 2}));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[1].transparent, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(gif.frames[1].rect, QRect(10, 10, 20, 20));
    // The rectangle holds only white, but a GIF colour table has at least two entries.
    EXPECT_EQ(gif.frames[1].colours, 2) << "only the colours the rectangle needs";
    EXPECT_EQ(gif.frames[1].picture, b);
}

TEST(GifWriter, LongDelaysGoOnInFramesThatChangeNothing) {
    const QImage a = Blocks(8, 8, 0xFF000000, {{QRect(1, 1, 2, 2), 0xFFFF0000}});
    const QImage b = Blocks(8, 8, 0xFF000000, {{QRect(4, 4, 2, 2), 0xFFFF0000}});
    const Gif_Read gif = Gif_Decode(Write({a, a, b}, {70000, 2, 140000}));
    ASSERT_TRUE(gif.ok) << gif.error;
    std::vector<int> delays;
    for (const auto& f : gif.frames) delays.push_back(f.delayCs);
    // A delay is stored in 16 bits, so 65535 is the most one frame can hold: 70000 is 65535 +
    // 4465, and 140000 is 65535 + 65535 + 8930. The second picture equals the first but keeps its
    // own frame with the delay of 2.
    EXPECT_EQ(delays, (std::vector<int>{65535, 4465, 2, 65535, 65535, 8930}));
    EXPECT_EQ(gif.Total_Cs(), 70000 + 2 + 140000);
    const QImage shown[] = {a, a, a, b, b, b};
    for (std::size_t i = 0; i < gif.frames.size(); ++i) EXPECT_EQ(gif.frames[i].picture, shown[i]) << i;
}

// A device that takes only so many bytes.
class Full_Device : public QIODevice {
  public:
    explicit Full_Device(qint64 room) : room(room) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override {
        // A write that does not fit is refused whole and leaves room as it was, so the device
        // never accepts more than it was given at the start. The error string set here is the one
        // the test expects at the end of the writer's message.
        if (n > room) {
            setErrorString("No space left on device");
            return -1;
        }
        room -= n;
        return n;
    }

  private:
    qint64 room;
};

TEST(GifWriter, AFailingDeviceIsReportedAndNothingMoreIsWritten) {
    const QImage a = Blocks(300, 200, 0xFF000000, {{QRect(1, 1, 200, 100), 0xFFFF0000}});
    QImage b = a;
    b.fill(0xFF00FF00);
    Full_Device device(500);
    Gif_Writer writer;
    std::string error;
    ASSERT_TRUE(writer.Start(device, 300, 200, {}, error)) << error;
    // The chain stops at the first call that fails, so the error checked below is that call's own
    // and no later call can replace it.
    bool ok = writer.Add(a, 0, error) && writer.Add(b, 5, error) && writer.Finish(5, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "cannot write the GIF: No space left on device");
    EXPECT_LE(writer.Bytes_Written(), 500);

    Gif_Writer sized;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(sized.Start(buffer, 300, 200, {}, error));
    // This is the first picture added, yet it is refused: the size it has to match is the one
    // given to Start.
    EXPECT_FALSE(sized.Add(Blocks(30, 20, 0xFF000000, {}), 0, error));
    EXPECT_EQ(error, "every picture of a GIF must have the size of the first");
}

} // namespace
