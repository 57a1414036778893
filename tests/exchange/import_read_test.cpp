// Import_Read on seekable devices: a GIF's blocks scanned before any picture is decoded, frames
// decoded one at a time with their progress, a cancel, and the pictures read without Qt's
// whole-picture conversions.
#include "exchange/gif_maker.h"
#include "exchange/picture_import.h"

#include "document/store.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {

const int COLOURS[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

Import_Request Request(int capacity = FRAMES_TYPE_0) {
    Import_Request r;
    r.capacity = capacity;
    std::copy(std::begin(COLOURS), std::end(COLOURS), r.colours);
    return r;
}

struct Steps {
    std::vector<std::pair<int, int>> seen;
    int stopAt = -1; // returns false once this many frames are done
    Import_Progress Callback() {
        return [this](int done, int total) {
            seen.emplace_back(done, total);
            return done != stopAt;
        };
    }
};

Import_Status Read(const QByteArray& bytes, const Import_Request& request, Import_Animation& out,
                   std::string& error, Steps& steps) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Import_Read(buffer, request, out, error, steps.Callback());
}

TEST(ImportRead, TooManyPixelsOrFramesAreRefusedBeforeAnyPictureIsDecoded) {
    struct Case {
        const char* name;
        QByteArray gif;
        int capacity;
        std::string error;
    };
    const Case cases[] = {
        {"Pixels", Make_Repeated_Gif(4096, 4096, 600), FRAMES_TYPE_1,
         "the GIF's 600 frames (4096 x 4096 pixels a screen) decode to 10066329600 pixels, more than the "
         "2147483648 "
         "(2^31) an import decodes"},
        {"JustOverThePixels", Make_Repeated_Gif(4096, 4096, 129), FRAMES_TYPE_1,
         "decode to 2164260864 pixels"},
        {"Frames", Make_Repeated_Gif(8, 8, 2622), FRAMES_TYPE_0,
         "the GIF has 2622 frames, more frames than the 2621 the animation holds"},
        {"FarTooManyFrames", Make_Repeated_Gif(8, 8, 20000), FRAMES_TYPE_1,
         "the GIF has 20000 frames, more frames than the 5041 the animation holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.gif.isEmpty());
        Import_Animation out;
        std::string error;
        Steps steps;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(Read(c.gif, Request(c.capacity), out, error, steps), Import_Status::Refused);
        EXPECT_LT(timer.elapsed(), 5000) << "pictures were decoded";
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(steps.seen.empty()) << "no frame was to be decoded";
        EXPECT_TRUE(out.frames.empty());
    }
    // At the limit itself, 128 frames of 4096 x 4096, the scan lets it through (decoding is not waited for).
    Import_Animation out;
    std::string error;
    Steps steps;
    steps.stopAt = 0;
    EXPECT_EQ(Read(Make_Repeated_Gif(4096, 4096, 128), Request(FRAMES_TYPE_1), out, error, steps),
              Import_Status::Cancelled);
    ASSERT_EQ(steps.seen.size(), 1u);
    EXPECT_EQ(steps.seen[0], std::make_pair(0, 128));
}

TEST(ImportRead, FramesAreCountedAsTheyAreDecodedAndACancelStopsThere) {
    const QByteArray gif = Make_Repeated_Gif(64, 8, 10);
    Import_Animation out;
    std::string error;
    Steps all;
    ASSERT_EQ(Read(gif, Request(), out, error, all), Import_Status::Done) << error;
    ASSERT_EQ(out.frames.size(), 10u);
    ASSERT_EQ(all.seen.size(), 11u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(all.seen[std::size_t(i)], std::make_pair(i, 10));

    Steps cut;
    cut.stopAt = 4;
    EXPECT_EQ(Read(gif, Request(), out, error, cut), Import_Status::Cancelled);
    EXPECT_EQ(cut.seen.back(), std::make_pair(4, 10));
}

// Qt hands the conversion or scaling of a large picture to its global thread pool; with no thread
// to be had there (as under a tight ulimit -v) such work would wait for ever. The import never asks.
TEST(ImportRead, LargePicturesAreReadWithoutQtsThreadPool) {
    QThreadPool::globalInstance()->setMaxThreadCount(0);
    QImage picture(4096, 4096, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, 255));
    for (int y = 0; y < 4096; ++y)
        picture.setPixel(4095 - y, y, qRgba(0, 0, 255, 128));
    for (const Import_Layout layout :
         {Import_Layout{1, 512, 1}, Import_Layout{8, 0, 1}, Import_Layout{2, 0, 3}}) {
        const std::vector<Import_Frame> frames = Import_Frames_Of(picture, layout, COLOURS);
        ASSERT_EQ(frames.size(), std::size_t(layout.frames));
        EXPECT_EQ(frames[0].pens[0], 1); // red
    }
    // A whole GIF, scaled to fit two modules.
    Import_Request request = Request();
    request.modules = 2;
    request.fit = true;
    Import_Animation out;
    std::string error;
    Steps steps;
    EXPECT_EQ(Read(Make_Repeated_Gif(4096, 4096, 2), request, out, error, steps), Import_Status::Done)
        << error;
    EXPECT_EQ(out.frames.size(), 2u);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

} // namespace
