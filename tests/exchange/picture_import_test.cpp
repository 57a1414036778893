// Picture import: the layouts a picture's size allows, nearest colours, GIF delays as holds, GIF
// composition frame by frame, the frames written into the store, and every bad input refused.
#include "exchange/gif_maker.h"
#include "exchange/picture_import.h"

#include "document/store.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <ostream>
#include <string>

namespace {

// Palette 0's colours as the editor ships them are not needed here: any eight distinct colours.
const int COLOURS[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

QRgb Rgb(int colour) {
    return 0xFF000000u | static_cast<QRgb>(colour);
}

// ---- Layouts --------------------------------------------------------------------------------------

struct PlanCase {
    const char* name;
    int width, height, modules;
    bool strip, fit;
    bool ok;
    Import_Layout layout; // when ok
    const char* errorPart; // when refused
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
class ImportPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ImportPlanTest, MapsThePictureOrNamesTheSizesExpected) {
    const PlanCase& c = GetParam();
    Import_Layout layout{-1, -1, -1};
    std::string error;
    const bool ok = Import_Plan(c.width, c.height, c.modules, c.strip, c.fit, layout, error);
    ASSERT_EQ(ok, c.ok) << error;
    if (ok) {
        EXPECT_EQ(layout.modules, c.layout.modules);
        EXPECT_EQ(layout.scale, c.layout.scale);
        EXPECT_EQ(layout.frames, c.layout.frames);
    } else {
        EXPECT_NE(error.find("the picture is " + std::to_string(c.width) + " x " + std::to_string(c.height)),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImportPlanTest,
    ::testing::Values(
        PlanCase{"OneModuleOnePixelPerLed", 8, 8, 0, false, false, true, {1, 1, 1}, ""},
        PlanCase{"EightModules", 64, 8, 0, false, false, true, {8, 1, 1}, ""},
        PlanCase{"NineModulesAreTooMany", 72, 8, 0, false, false, false, {}, "8 x 8 to 64 x 8"},
        PlanCase{"TheEditorsRenderOfOne", 128, 128, 0, false, false, true, {1, 16, 1}, ""},
        PlanCase{"TheEditorsRenderOfThree", 384, 128, 0, false, false, true, {3, 16, 1}, ""},
        PlanCase{"ScaleThree", 48, 24, 0, false, false, true, {2, 3, 1}, ""},
        PlanCase{"ModulesGivenMatch", 32, 16, 2, false, false, true, {2, 2, 1}, ""},
        PlanCase{"ModulesGivenDiffer", 16, 8, 1, false, false, false, {}, "8 x 8, 16 x 16, 24 x 24"},
        PlanCase{"ModulesGivenFit", 16, 8, 1, false, true, true, {1, 0, 1}, ""},
        PlanCase{"HeightNotEight", 8, 9, 0, false, false, false, {}, "8N x 8"},
        PlanCase{"FitTakesTheChainOfTheAspect", 100, 50, 0, false, true, true, {2, 0, 1}, ""},
        PlanCase{"FitOfAVeryWidePicture", 1000, 10, 0, false, true, true, {8, 0, 1}, ""},
        PlanCase{"FitOfATallPicture", 10, 1000, 0, false, true, true, {1, 0, 1}, ""},
        PlanCase{"MatchingSizeIsReadExactlyEvenWithFit", 256, 128, 0, false, true, true, {2, 16, 1}, ""},
        PlanCase{"StripOfTwoFrames", 16, 8, 0, true, false, true, {1, 1, 2}, ""},
        PlanCase{"StripOfScaledTwoModuleFrames", 3 * 32, 16, 2, true, false, true, {2, 2, 3}, ""},
        PlanCase{"StripOfBrokenFrames", 40, 8, 2, true, false, false, {}, "16 x 8, 32 x 16"},
        PlanCase{"StripFitToWholeFrames", 100, 10, 1, true, true, true, {1, 0, 10}, ""},
        PlanCase{"StripFitOfANarrowPicture", 3, 100, 1, true, true, true, {1, 0, 1}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Colours and holds --------------------------------------------------------------------------

TEST(ImportColour, EachPixelTakesTheNearestPenColour) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Nearest_Pen(Rgb(COLOURS[c]), COLOURS), c) << c;
    EXPECT_EQ(Nearest_Pen(Rgb(0x200000), COLOURS), 0);
    EXPECT_EQ(Nearest_Pen(Rgb(0xC01010), COLOURS), 1);
    EXPECT_EQ(Nearest_Pen(Rgb(0xE0E0F0), COLOURS), 7);
    EXPECT_EQ(Nearest_Pen(Rgb(0x10F0E0), COLOURS), 6);
    // Halfway between black and red: the lower pen colour.
    const int twoReds[8] = {0x000000, 0x800000, 0x800000, 0, 0, 0, 0, 0};
    EXPECT_EQ(Nearest_Pen(Rgb(0x800000), twoReds), 1);
    const int blackRed[8] = {0x000000, 0x020000, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F};
    EXPECT_EQ(Nearest_Pen(Rgb(0x010000), blackRed), 0);
}

TEST(ImportHold, TheHoldWhoseTicksComeNearestToTheDelay) {
    struct Case {
        int delayMs, tickMs, hold;
    };
    const Case cases[] = {
        {0, 20, 0},    {20, 20, 0},   {49, 20, 0},  {50, 20, 0}, // 20 and 80 equally near: the lower
        {51, 20, 1},   {80, 20, 1},   {140, 20, 2}, {3740, 20, 62}, {3800, 20, 62}, {100000, 20, 62},
        {40, 10, 1},   {70, 10, 2},   {1000, 1000, 0}, {4000, 1000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hold_For_Delay(c.delayMs, c.tickMs), c.hold) << c.delayMs << " ms at " << c.tickMs << " ms a tick";
    // What a GIF of the preview holds: 3h + 1 ticks of 20 ms, in whole hundredths, comes back as h.
    for (int h = 0; h <= 62; ++h) EXPECT_EQ(Hold_For_Delay(10 * (6 * h + 2), 20), h) << h;
}

// A run of GIF delays made holds with the rounding carried: every frame ends within half a hold
// step (30 ms) of the GIF's time, so the whole loop does too.
TEST(ImportHold, DelaysCarryTheirRoundingFromFrameToFrame) {
    struct Case {
        const char* name;
        std::vector<int> delaysCs;
        std::vector<int> holds;
    } cases[] = {
        // 50 ms lies halfway between 20 and 80: shorter, longer, shorter... 100 ms a pair.
        {"FiftyMilliseconds", {5, 5, 5, 5, 5, 5}, {0, 1, 0, 1, 0, 1}},
        {"ThirtySeventy", {3, 7, 3, 7}, {0, 1, 0, 1}},
        // 0 and 1 cs are 100 ms: 80 (20 ms short), 140 (back to 20 over), 80, 80.
        {"ZeroAndOneCs", {0, 1, 0, 1}, {1, 2, 1, 1}},
        {"ExactTicks", {2, 8, 14, 374}, {0, 1, 2, 62}},
        // 10 s is more than any hold: hold 62, and the frames after it are not stretched for it.
        {"BeyondTheLongestHold", {1000, 8, 8}, {62, 1, 1}},
        {"Mixed", {2, 5, 13, 7, 100, 4, 33}, {0, 0, 2, 1, 16, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold_Carry carry;
        std::vector<int> holds;
        long long gif = 0, held = 0;
        for (int d : c.delaysCs) {
            const int h = carry.Next(Gif_Delay_Ms(d), 20);
            holds.push_back(h);
            gif += Gif_Delay_Ms(d);
            held += (3 * h + 1) * 20;
            if (Gif_Delay_Ms(d) > 3740) {
                held = gif; // what no hold shows is not owed
            } else {
                EXPECT_LE(std::llabs(gif - held), 30) << "after " << holds.size() << " frames";
            }
        }
        EXPECT_EQ(holds, c.holds);
    }
    EXPECT_EQ(Gif_Delay_Ms(0), 100);
    EXPECT_EQ(Gif_Delay_Ms(1), 100);
    EXPECT_EQ(Gif_Delay_Ms(2), 20);
}

TEST(ImportPng, AnAnimatedPngIsToldByItsAnimationControlChunk) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    EXPECT_EQ(Png_Animation_Frames(png), 0) << "a still PNG";
    // acTL (7 frames, 0 plays) right after IHDR (8 + 25 bytes); its CRC is not checked here.
    const QByteArray actl = QByteArray("\0\0\0\x08"
                                       "acTL"
                                       "\0\0\0\x07"
                                       "\0\0\0\0"
                                       "\0\0\0\0",
                                       20);
    EXPECT_EQ(Png_Animation_Frames(png.left(33) + actl + png.mid(33)), 7);
    // After the image data it is no animation control; a file that is no PNG has none.
    EXPECT_EQ(Png_Animation_Frames(png.left(png.size() - 12) + actl + png.right(12)), 0);
    EXPECT_EQ(Png_Animation_Frames(QByteArray("GIF89a") + actl), 0);
    EXPECT_EQ(Png_Animation_Frames(png.left(33) + actl.left(10)), 0) << "cut short";
}

TEST(ImportGain, TheSmallestWholeGainThatLightsTheBrightestPixel) {
    const struct {
        QRgb pixel;
        double gain;
        int hint;
    } cases[] = {
        {qRgb(53, 53, 53), 1, 3}, {qRgb(53, 0, 0), 1, 3},      {qRgb(53, 53, 53), 2.5, 3},
        {qRgb(53, 53, 53), 3, 4}, {qRgb(100, 100, 100), 1, 2}, {qRgb(1, 0, 0), 1, 128},
        {qRgb(0, 0, 0), 1, 0},
    };
    for (const auto& c : cases) {
        const int hint = Import_Gain_Hint(c.pixel, COLOURS, c.gain);
        EXPECT_EQ(hint, c.hint) << std::hex << c.pixel << std::dec << " at gain " << c.gain;
        if (hint > 0) {
            const QRgb lit = qRgb(std::min(255, qRed(c.pixel) * hint), std::min(255, qGreen(c.pixel) * hint),
                                  std::min(255, qBlue(c.pixel) * hint));
            EXPECT_NE(Nearest_Pen(lit, COLOURS), 0);
        }
    }
}

// ---- Frames of a picture ----------------------------------------------------------------------------

// A picture of frames side by side, LED (x, y) of frame f in colour pens(f, x, y), k pixels per LED.
// Only the LED's centre pixel carries its colour when border is set: the rest is noise the reader
// must never see.
template <typename Pens>
QImage Picture(int modules, int frames, int k, Pens pens, bool border) {
    const int w = 8 * modules;
    QImage image(frames * w * k, 8 * k, QImage::Format_RGB32);
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const int f = px / (w * k), x = (px / k) % w, y = py / k;
            const bool centre = px % k == k / 2 && py % k == k / 2;
            const int colour = border && !centre ? 0x808080 : COLOURS[pens(f, x, y)];
            image.setPixel(px, py, Rgb(colour));
        }
    return image;
}

int Pattern(int f, int x, int y) {
    return (3 * f + x + 5 * y) % 8;
}

TEST(ImportFrames, LedsAreReadAtTheirCentresAtEveryScale) {
    for (int k : {1, 2, 3, 16}) {
        for (int modules : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << k << ", modules " << modules);
            const QImage image = Picture(modules, 2, k, Pattern, k > 2);
            const auto frames = Import_Frames_Of(image, Import_Layout{modules, k, 2}, COLOURS);
            ASSERT_EQ(frames.size(), 2u);
            for (int f = 0; f < 2; ++f)
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8 * modules; ++x)
                        ASSERT_EQ(frames[f].pens[y * 8 * modules + x], Pattern(f, x, y)) << f << " " << x << " " << y;
        }
    }
}

TEST(ImportFrames, TransparentPixelsAreLedsThatAreOff) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 255));
    image.setPixel(2, 3, qRgba(255, 255, 255, 0));
    image.setPixel(4, 5, qRgba(255, 0, 0, 40)); // mostly see-through: dark
    const auto frames = Import_Frames_Of(image, Import_Layout{1, 1, 1}, COLOURS);
    EXPECT_EQ(frames[0].pens[3 * 8 + 2], 0);
    EXPECT_EQ(frames[0].pens[5 * 8 + 4], 0);
    EXPECT_EQ(frames[0].pens[0], 7);
}

TEST(ImportFrames, FitScalesTheWholePictureToOnePixelPerLed) {
    // Left half red, right half blue, 10 times too big and not a multiple of anything.
    QImage image(163, 79, QImage::Format_RGB32);
    for (int y = 0; y < 79; ++y)
        for (int x = 0; x < 163; ++x) image.setPixel(x, y, Rgb(x < 82 ? COLOURS[1] : COLOURS[4]));
    const auto frames = Import_Frames_Of(image, Import_Layout{2, 0, 1}, COLOURS);
    ASSERT_EQ(frames.size(), 1u);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(frames[0].pens[y * 16 + 0], 1);
        EXPECT_EQ(frames[0].pens[y * 16 + 6], 1);
        EXPECT_EQ(frames[0].pens[y * 16 + 9], 4);
        EXPECT_EQ(frames[0].pens[y * 16 + 15], 4);
    }
}

// ---- Whole files ------------------------------------------------------------------------------------

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Import_Request Request(int modules = 0, int capacity = FRAMES_TYPE_0) {
    Import_Request r;
    r.modules = modules;
    r.capacity = capacity;
    std::copy(std::begin(COLOURS), std::end(COLOURS), r.colours);
    return r;
}

std::vector<GifColorType> GifColours() {
    std::vector<GifColorType> colours;
    for (int c : COLOURS)
        colours.push_back(GifColorType{GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
    return colours;
}

Gif_Test_Frame Full(int w, int h, int delayCs, unsigned char (*pen)(int x, int y)) {
    Gif_Test_Frame f;
    f.width = w;
    f.height = h;
    f.delayCs = delayCs;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.indexes.push_back(pen(x, y));
    return f;
}

TEST(ImportDecode, APngIsOneFrameHeldForNoTime) {
    Import_Animation animation;
    std::string error;
    ASSERT_TRUE(Import_Decode(Png(Picture(2, 1, 16, Pattern, true)), Request(), animation, error)) << error;
    EXPECT_EQ(animation.modules, 2);
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0].hold, 0);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(animation.frames[0].pens[i], Pattern(0, i % 16, i / 16)) << i;
}

TEST(ImportDecode, AStripIsFramesSideBySide) {
    Import_Request request = Request(2);
    request.strip = true;
    Import_Animation animation;
    std::string error;
    ASSERT_TRUE(Import_Decode(Png(Picture(2, 5, 1, Pattern, false)), request, animation, error)) << error;
    ASSERT_EQ(animation.frames.size(), 5u);
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 128; ++i) ASSERT_EQ(animation.frames[f].pens[i], Pattern(f, i % 16, i / 16));
}

TEST(ImportDecode, GifFramesAreComposedAsAViewerShowsThem) {
    // 8 x 8, one module. Frame 0 fills everything with colour 1 and stays; frame 1 draws colour 2
    // into a 4 x 4 square at (2, 2) whose centre is transparent, then is put back (previous);
    // frame 2 draws colour 3 into row 7 and is cleared (background); frame 3 is an interlaced
    // full frame with its own colour table; frame 4 draws one pixel over frame 3.
    std::vector<Gif_Test_Frame> frames;
    frames.push_back(Full(8, 8, 10, [](int, int) -> unsigned char { return 1; }));
    frames[0].disposal = DISPOSE_DO_NOT;
    Gif_Test_Frame square = Full(4, 4, 25, [](int x, int y) -> unsigned char {
        return (x == 1 || x == 2) && (y == 1 || y == 2) ? 7 : 2;
    });
    square.left = square.top = 2;
    square.transparent = 7;
    square.disposal = DISPOSE_PREVIOUS;
    frames.push_back(square);
    Gif_Test_Frame row = Full(8, 1, 0, [](int, int) -> unsigned char { return 3; });
    row.top = 7;
    row.disposal = DISPOSE_BACKGROUND;
    frames.push_back(row);
    Gif_Test_Frame own = Full(8, 8, 400, [](int x, int y) -> unsigned char { return (x + y) % 2; });
    own.localColours = {{0, 0, 0}, {0, 0, 255}}; // its index 1 is blue, pen colour 4
    own.interlace = true;
    frames.push_back(own);
    Gif_Test_Frame dot = Full(1, 1, 8, [](int, int) -> unsigned char { return 6; });
    dot.left = 7;
    dot.control = false; // no graphic control block: no delay, no disposal
    frames.push_back(dot);
    const QByteArray gif = Make_Gif(8, 8, GifColours(), frames);
    ASSERT_FALSE(gif.isEmpty());

    Import_Animation animation;
    std::string error;
    ASSERT_TRUE(Import_Decode(gif, Request(), animation, error)) << error;
    ASSERT_EQ(animation.frames.size(), 5u);
    auto pen = [&](int f, int x, int y) { return animation.frames[f].pens[y * 8 + x]; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool inSquare = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            const bool hole = (x == 3 || x == 4) && (y == 3 || y == 4);
            EXPECT_EQ(pen(0, x, y), 1);
            EXPECT_EQ(pen(1, x, y), inSquare && !hole ? 2 : 1);
            EXPECT_EQ(pen(2, x, y), y == 7 ? 3 : 1); // the square was put back
            // Row 7 was cleared to nothing (off) and then drawn over by the full frame.
            EXPECT_EQ(pen(3, x, y), (x + y) % 2 ? 4 : 0);
            EXPECT_EQ(pen(4, x, y), x == 7 && y == 0 ? 6 : pen(3, x, y));
        }
    // 10, 25, 0, 400 and no delay (cs): 0 reads as 100 ms, as browsers show it, and each hold ends
    // its frame nearest to where the GIF ends it: 80 ms (1), 340 (4), 420 (1, a tie of 420 and 480
    // taken shorter), 4000 ms no hold reaches (62, the rest not carried on), then 100 ms (1).
    std::vector<int> holds;
    for (const auto& f : animation.frames) holds.push_back(f.hold);
    EXPECT_EQ(holds, (std::vector<int>{1, 4, 1, 62, 1}));
}

TEST(ImportDecode, AGifOfScaledFramesIsReadAtTheLedCentres) {
    // 2 modules at 4 pixels per LED; the colour of each 4 x 4 block is its LED's.
    Gif_Test_Frame f;
    f.width = 64;
    f.height = 32;
    f.delayCs = 8; // 80 ms: hold 1
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) f.indexes.push_back(static_cast<unsigned char>(Pattern(0, x / 4, y / 4)));
    const QByteArray gif = Make_Gif(64, 32, GifColours(), {f});
    Import_Animation animation;
    std::string error;
    ASSERT_TRUE(Import_Decode(gif, Request(), animation, error)) << error;
    EXPECT_EQ(animation.modules, 2);
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0].hold, 1);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(animation.frames[0].pens[i], Pattern(0, i % 16, i / 16));
}

quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const char* type, const QByteArray& data) {
    auto be = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (24 - 8 * i));
        return b;
    };
    const QByteArray body = QByteArray(type) + data;
    return be(static_cast<quint32>(data.size())) + body + be(Crc32(body));
}

// A well-formed PNG header that claims a size, then pixel data that could never be decoded: only
// a reader that stops at the size refuses it for its size.
QByteArray Png_Header(quint32 width, quint32 height) {
    QByteArray ihdr(13, '\0');
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<char>(width >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    ihdr[8] = 8; // 8 bits, colour type 2 (RGB)
    ihdr[9] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", QByteArray(16, 'x')) +
           Chunk("IEND", {});
}

// A GIF screen descriptor that claims a size, then the start of an image that never comes.
QByteArray Gif_Header(int width, int height) {
    QByteArray gif("GIF89a");
    gif.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
    gif.append(char(0x80)).append(char(0)).append(char(0)); // global table of 2 colours
    gif.append(QByteArray(6, '\0'));
    gif.append(',');
    return gif;
}

struct BadCase {
    const char* name;
    QByteArray bytes;
    int modules;
    int capacity;
    const char* errorPart;
};

TEST(ImportDecode, BadInputIsRefusedWithItsReason) {
    Gif_Test_Frame one = Full(8, 8, 0, [](int, int) -> unsigned char { return 1; });
    const QByteArray threeFrames = Make_Gif(8, 8, GifColours(), {one, one, one});
    QByteArray truncated = threeFrames.left(threeFrames.size() - 20);
    const BadCase cases[] = {
        {"Text", QByteArray("hello, this is no picture\n"), 0, 100, "not a picture"},
        {"Empty", QByteArray(), 0, 100, "not a picture"},
        {"GifWithoutFrames", Make_Gif(8, 8, GifColours(), {}), 0, 100, "holds no frames"},
        {"GifTooWide", Gif_Header(4097, 8), 0, 100, "4097 x 8 pixels, larger than 4096 x 4096"},
        {"GifTooHigh", Gif_Header(8, 60000), 0, 100, "8 x 60000 pixels, larger than 4096 x 4096"},
        {"PngTooLarge", Png_Header(5000, 5000), 0, 100, "5000 x 5000 pixels, larger than 4096 x 4096"},
        {"PngWrongSize", Png(QImage(10, 8, QImage::Format_RGB32)), 0, 100, "the picture is 10 x 8 pixels"},
        {"GifWrongSize", Make_Gif(12, 8, GifColours(), {Full(12, 8, 0, [](int, int) -> unsigned char { return 0; })}), 0,
         100, "the picture is 12 x 8 pixels"},
        {"PngDamaged", Png_Header(8, 8), 0, 100, "cannot be read"},
        {"GifDamaged", truncated, 0, 100, "damaged"},
        {"MoreFramesThanTheCapacity", threeFrames, 0, 2, "more frames than the 2"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Import_Animation animation;
        std::string error;
        EXPECT_FALSE(Import_Decode(c.bytes, Request(c.modules, c.capacity), animation, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

// ---- Into the store ---------------------------------------------------------------------------------

TEST(ImportStore, ReplacesEveryFrameAndMarksTheEnd) {
    static unsigned char workspace[STORE_FRAMES * FRAME_BYTES], transition[STORE_FRAMES], palette[STORE_FRAMES];
    std::fill(std::begin(workspace), std::end(workspace), 0xEE);
    std::fill(std::begin(transition), std::end(transition), 0x45);
    std::fill(std::begin(palette), std::end(palette), 9);
    Import_Animation animation;
    animation.modules = 2;
    for (int f = 0; f < 3; ++f) {
        Import_Frame frame;
        for (int i = 0; i < 128; ++i) frame.pens.push_back(static_cast<unsigned char>(Pattern(f, i % 16, i / 16)));
        frame.hold = 10 * f;
        animation.frames.push_back(frame);
    }
    Import_Store(animation, 33, FRAMES_TYPE_0, workspace, transition, palette);
    for (int f = 0; f < 3; ++f) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(Frame_Get_Pixel(workspace + f * FRAME_BYTES, x, y), x < 16 ? Pattern(f, x, y) : 0);
        EXPECT_EQ(transition[f], 10 * f);
    }
    EXPECT_EQ(transition[3], END_MARKER);
    for (int f = 3; f < FRAMES_TYPE_0; ++f) {
        if (f > 3) {
            ASSERT_EQ(transition[f], 0) << f;
        }
        for (int i = 0; i < FRAME_BYTES; ++i) ASSERT_EQ(workspace[f * FRAME_BYTES + i], 0) << f;
    }
    for (int f = 0; f < FRAMES_TYPE_0; ++f) ASSERT_EQ(palette[f], 33);
    // Beyond the capacity nothing is touched.
    EXPECT_EQ(transition[FRAMES_TYPE_0], 0x45);
    EXPECT_EQ(workspace[FRAMES_TYPE_0 * FRAME_BYTES], 0xEE);
}

TEST(ImportStore, AnAnimationThatFillsTheCapacityHasNoEndMarker) {
    static unsigned char workspace[STORE_FRAMES * FRAME_BYTES], transition[STORE_FRAMES], palette[STORE_FRAMES];
    Import_Animation animation;
    animation.frames.assign(4, Import_Frame{std::vector<unsigned char>(64, 5), 62});
    Import_Store(animation, 0, 4, workspace, transition, palette);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(transition[f], 62);
    EXPECT_EQ(transition[4], 0);
}

} // namespace
