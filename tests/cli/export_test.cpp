// qobrista-cli export: the GIF read back by Qt's own reader, and the C arrays parsed back.
#include "cli/cli_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <map>

namespace {

struct CliExport : CliTest {
    static bool Gif_Readable() { return QImageReader::supportedImageFormats().contains("gif"); }
    // The pictures the render command makes of frames first..first+count-1.
    std::vector<QImage> Rendered(const std::string& file, int first, int count) {
        std::vector<QImage> images;
        for (int f = first; f < first + count; ++f) {
            const Cli_Run run =
                Run_Cli({"render", QString::fromStdString(file), "-f", QString::number(f), "-o", "-"});
            EXPECT_EQ(run.code, 0) << run.err.toStdString();
            images.push_back(QImage::fromData(run.out, "PNG").convertToFormat(QImage::Format_RGB32));
        }
        return images;
    }
    struct Gif {
        std::vector<QImage> frames;
        std::vector<int> delaysMs;
        int loops = 0;
    };
    static Gif Read_Gif(const QByteArray& bytes) {
        Gif gif;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        for (;;) {
            QImage image = reader.read();
            if (image.isNull()) break;
            gif.frames.push_back(image.convertToFormat(QImage::Format_RGB32));
            gif.delaysMs.push_back(reader.nextImageDelay());
        }
        gif.loops = reader.loopCount();
        return gif;
    }
    // The arrays of a C header: name -> bytes.
    static std::map<std::string, std::vector<int>> Arrays(const QByteArray& header) {
        std::map<std::string, std::vector<int>> arrays;
        const QRegularExpression array(R"(static const unsigned char (\w+)\[(\d+)\] = \{([^}]*)\};)");
        const QRegularExpression byte(R"(0x([0-9A-F]{2}),)");
        for (auto m = array.globalMatch(QString::fromLatin1(header)); m.hasNext();) {
            const auto match = m.next();
            std::vector<int>& bytes = arrays[match.captured(1).toStdString()];
            // Frame comments must not be read as bytes.
            QString body = match.captured(3);
            body.remove(QRegularExpression(R"(/\*[^*]*\*/)"));
            for (auto b = byte.globalMatch(body); b.hasNext();)
                bytes.push_back(b.next().captured(1).toInt(nullptr, 16));
            EXPECT_EQ(static_cast<int>(bytes.size()), match.captured(2).toInt())
                << match.captured(1).toStdString();
        }
        return arrays;
    }
};

TEST_F(CliExport, GifFramesAndDelaysReadBackByQt) {
    if (!Gif_Readable()) GTEST_SKIP() << "Qt has no GIF reader here";
    Set_Type(1);
    Set_Modules(2);
    Frame_Set_Pixel(ucWorkspace + 0 * FRAME_BYTES, 0, 0, 1);
    Frame_Set_Pixel(ucWorkspace + 1 * FRAME_BYTES, 9, 3, 5);
    Frame_Set_Pixel(ucWorkspace + 2 * FRAME_BYTES, 15, 7, 7);
    ucPalette[2] = 6;
    ucTransition[0] = 0;                     // shortest: 20 ms
    ucTransition[1] = 5 | (3 << FADE_SHIFT); // 300 ms; the fade does not change the hold
    ucTransition[2] = 62;                    // 3720 ms
    ucTransition[3] = END_MARKER;
    Frame_Set_Pixel(ucWorkspace + 3 * FRAME_BYTES, 1, 1, 1); // the end marker frame is not played
    Save_Project(Path("a.qob"));

    const Cli_Run run = Run_Cli({"export", QPath("a.qob"), "--format", "gif", "-o", QPath("a.gif")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile file(QPath("a.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Gif gif = Read_Gif(file.readAll());
    const std::vector<QImage> expected = Rendered(Path("a.qob"), 0, 3);
    ASSERT_EQ(gif.frames.size(), 3u);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(gif.frames[f], expected[f]) << "frame " << f;
    EXPECT_EQ(gif.delaysMs, (std::vector<int>{20, 300, 3720}));
    EXPECT_EQ(gif.loops, -1) << "loops for ever";
}

TEST_F(CliExport, GifOfBusyFramesSurvivesTheCompression) {
    if (!Gif_Readable()) GTEST_SKIP() << "Qt has no GIF reader here";
    // Random pixels in every colour across eight modules: long code tables, table resets.
    Set_Type(1);
    Set_Modules(8);
    QRandomGenerator random(1234);
    for (int f = 0; f < 4; ++f) {
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 8; ++y)
                Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, x, y,
                                static_cast<unsigned char>(random.bounded(8)));
        ucPalette[f] = static_cast<unsigned char>(f * 7);
    }
    Save_Project(Path("busy.qob"));

    const Cli_Run run =
        Run_Cli({"export", QPath("busy.qob"), "--format", "gif", "--first", "1", "--count", "3"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const Gif gif = Read_Gif(run.out);
    const std::vector<QImage> expected = Rendered(Path("busy.qob"), 1, 3);
    ASSERT_EQ(gif.frames.size(), 3u);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(gif.frames[f], expected[f]) << "frame " << f + 1;
}

TEST_F(CliExport, CArraysHoldEachModulesFrameBytesInStreamOrder) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Set_Type(type);
        Set_Modules(3);
        Workspace_Clear();
        QRandomGenerator random(77 + type);
        for (int f = 0; f < 6; ++f) {
            for (int i = 0; i < FRAME_BYTES; ++i)
                ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
            ucTransition[f] = static_cast<unsigned char>(random.bounded(62) | (f % 4) << FADE_SHIFT);
            ucPalette[f] = static_cast<unsigned char>(10 + f);
        }
        ucTransition[6] = END_MARKER;
        const std::string file = Path("c" + std::to_string(type) + ".qob");
        Save_Project(file);

        const Cli_Run run =
            Run_Cli({"export", QString::fromStdString(file), "--format", "c", "--first", "2"});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const auto arrays = Arrays(run.out);
        ASSERT_EQ(arrays.size(), 3u) << run.out.toStdString();
        const int perFrame = type == 0 ? 25 : 26;
        EXPECT_TRUE(run.out.contains("#define QOB_FRAMES 4\n"));
        EXPECT_TRUE(run.out.contains("#define QOB_FRAME_BYTES " + QByteArray::number(perFrame) + "\n"));
        for (int m = 0; m < 3; ++m) {
            const std::vector<int>& bytes = arrays.at("qob_module_" + std::to_string(m));
            ASSERT_EQ(bytes.size(), static_cast<std::size_t>(4 * perFrame));
            for (int k = 0; k < 4; ++k) {
                const int f = 2 + k;
                const int* at = bytes.data() + k * perFrame;
                for (int p = 0; p < 3; ++p)
                    for (int r = 0; r < 8; ++r)
                        ASSERT_EQ(at[8 * p + r], ucWorkspace[f * FRAME_BYTES + r * ROW_BYTES + 3 * m + p])
                            << "module " << m << " frame " << f << " plane " << p << " row " << r;
                EXPECT_EQ(at[24], ucTransition[f]);
                if (type == 1) {
                    EXPECT_EQ(at[25], ucPalette[f]);
                }
            }
        }
    }
}

TEST_F(CliExport, NothingToExportFails) {
    Save_Project(Path("empty.qob"));
    const Cli_Run run = Run_Cli({"export", QPath("empty.qob"), "--format", "c"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("no frames to export")) << run.err.toStdString();
    const Cli_Run beyond =
        Run_Cli({"export", QPath("empty.qob"), "--format", "c", "--first", "2620", "--count", "2"});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_TRUE(beyond.err.contains("beyond")) << beyond.err.toStdString();
}

} // namespace
