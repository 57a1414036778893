// qobrista-cli export: the GIF decoded with giflib against the render command and the playback
// timing, its options and its failures, and the C arrays parsed back.
#include "cli/cli_fixture.h"
#include "display/palette_sheet.h"
#include "platform/ui/ui_qt.h"
#include "support/gif_read.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <unistd.h>

#include <map>

namespace {

// Checks exported GIFs and C headers by decoding them and comparing them with values worked out
// independently. Each test sets up the shared workspace arrays, writes them out with Save_Project,
// then runs the program on that file, so an edit made after the save is not exported. GIF pictures
// are compared with what the render command draws or with colours sampled from the palette sheet.
// C headers are parsed back into numbers and compared with the workspace bytes themselves.
struct CliExport : CliTest {
    // Samples the centre of a 16 by 16 cell of the palette's bitmap, where pens run across and
    // levels run down: pen 5 at level 3 is read at (88, 56). The mask drops the alpha byte so that
    // only RGB is compared.
    static int Sheet_Colour(int palette, int pen, int level) {
        return static_cast<int>(GetBitmapImage(iPaletteFade[palette])->pixel(16 * pen + 8, 16 * level + 8) & 0xFFFFFF);
    }
    // The pictures the render command makes of frames first..first+count-1.
    std::vector<QImage> Rendered(const std::string& file, int first, int count) {
        std::vector<QImage> images;
        for (int f = first; f < first + count; ++f) {
            // One run per frame, with the PNG taken from standard output, so no image files are
            // left in the test folder.
            const Cli_Run run =
                Run_Cli({"render", QString::fromStdString(file), "-f", QString::number(f), "-o", "-"});
            // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function
            // that returns a value. After a failed run the image is simply null.
            EXPECT_EQ(run.code, 0) << run.err.toStdString();
            // QImage equality also compares pixel formats, so every picture is brought to one
            // format here.
            images.push_back(QImage::fromData(run.out, "PNG").convertToFormat(QImage::Format_RGB32));
        }
        return images;
    }
    // The arrays of a C header: name -> bytes.
    static std::map<std::string, std::vector<int>> Arrays(const QByteArray& header) {
        std::map<std::string, std::vector<int>> arrays;
        // Captures the name, the declared length and the body, which runs to the first closing
        // brace and may span lines.
        const QRegularExpression array(R"(static const unsigned char (\w+)\[(\d+)\] = \{([^}]*)\};)");
        // Strict on purpose: two upper-case hex digits and a trailing comma. A byte written any
        // other way is not counted and shows up as a length mismatch below.
        const QRegularExpression byte(R"(0x([0-9A-F]{2}),)");
        for (auto m = array.globalMatch(QString::fromLatin1(header)); m.hasNext();) {
            const auto match = m.next();
            std::vector<int>& bytes = arrays[match.captured(1).toStdString()];
            // Frame comments must not be read as bytes.
            QString body = match.captured(3);
            body.remove(QRegularExpression(R"(/\*[^*]*\*/)"));
            for (auto b = byte.globalMatch(body); b.hasNext();)
                bytes.push_back(b.next().captured(1).toInt(nullptr, 16));
            // The declared length must equal the number of bytes found. A name declared twice
            // would fail here too, since its bytes are appended to the same vector.
            EXPECT_EQ(static_cast<int>(bytes.size()), match.captured(2).toInt())
                << match.captured(1).toStdString();
        }
        return arrays;
    }
};

// Covers the three timing cases in one loop: a shortest frame, a fade-in and a long hold. A
// duration d holds for 3 * d ticks on top of the frame's own steps, so 5 gives 15 and 62 gives
// 186.
TEST_F(CliExport, GifPlaysTheLoopWithTheTicksThePreviewHoldsEachPicture) {
    Set_Type(1);
    Set_Modules(2);
    Frame_Set_Pixel(ucWorkspace + 0 * FRAME_BYTES, 0, 0, 1);
    Frame_Set_Pixel(ucWorkspace + 1 * FRAME_BYTES, 9, 3, 5);
    Frame_Set_Pixel(ucWorkspace + 2 * FRAME_BYTES, 15, 7, 7);
    ucPalette[1] = 6;
    ucTransition[0] = 0;                     // 1 tick
    ucTransition[1] = 5 | (1 << FADE_SHIFT); // fade-in: 16 steps, then 15 hold ticks
    ucTransition[2] = 62;                    // 1 + 186 ticks
    ucTransition[3] = END_MARKER;
    Frame_Set_Pixel(ucWorkspace + 3 * FRAME_BYTES, 1, 1, 1); // the end marker frame is not played
    Save_Project(Path("a.qob"));

    const Cli_Run run = Run_Cli({"export", QPath("a.qob"), "--format", "gif", "-o", QPath("a.gif")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const Gif_Read gif = Gif_Decode_File(Path("a.gif"));
    ASSERT_TRUE(gif.ok) << gif.error;
    // Frame 0 shows through frame 1's advancing tick (a fade-in draws nothing then); frame 1
    // fades in over levels 3, 2, 1, 0, four ticks each, the last level held 15 ticks more.
    std::vector<int> delays;
    for (const auto& f : gif.frames) delays.push_back(f.delayCs);
    // At 2 cs a tick: frame 0 has 1 + 1 ticks = 4, levels 3, 2 and 1 have 4 ticks = 8 each, level
    // 0 has 4 + 15 ticks = 38, and frame 2 has 187 ticks = 374.
    EXPECT_EQ(delays, (std::vector<int>{4, 8, 8, 8, 38, 374}));
    EXPECT_EQ(gif.Total_Cs(), 220 * 2) << "1 + 32 + 187 ticks of 20 ms";
    EXPECT_EQ(gif.loops, 0) << "loops for ever";
    const std::vector<QImage> rendered = Rendered(Path("a.qob"), 0, 3);
    // Three project frames become six pictures, because the fade-in gives one picture for each
    // level. Fatal, since the indexing below relies on it.
    ASSERT_EQ(gif.frames.size(), 6u);
    EXPECT_EQ(gif.frames[0].picture, rendered[0]);
    EXPECT_EQ(gif.frames[5].picture, rendered[2]);
    // Level 3 is picture 1 and level 0 is picture 4, hence the index 4 - level. The pixel was
    // drawn with pen 5 in a frame that uses palette 6.
    for (int level = 3; level >= 0; --level)
        EXPECT_EQ(Gif_Led(gif.frames[4 - level].picture, 9, 3, 16), Sheet_Colour(6, 5, level)) << "level " << level;
}

TEST_F(CliExport, GifOfBusyFramesIsTheRenderedFrames) {
    // Random pixels in every colour across eight modules: long code tables, table resets.
    Set_Type(1);
    Set_Modules(8);
    // A fixed seed, so a failure can be repeated with the same pixels.
    QRandomGenerator random(1234);
    for (int f = 0; f < 4; ++f) {
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 8; ++y)
                Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, x, y,
                                static_cast<unsigned char>(random.bounded(8)));
        // Palettes 0, 7, 14 and 21: a picture drawn with a neighbouring frame's palette would not
        // match.
        ucPalette[f] = static_cast<unsigned char>(f * 7);
    }
    Save_Project(Path("busy.qob"));

    // Starting at frame 1 also checks the range: picture f of the GIF is project frame f + 1. The
    // GIF goes to standard output and is decoded from memory.
    const Cli_Run run =
        Run_Cli({"export", QPath("busy.qob"), "--format", "gif", "--first", "1", "--count", "3", "-o", "-"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const Gif_Read gif = Gif_Decode(run.out);
    ASSERT_TRUE(gif.ok) << gif.error;
    const std::vector<QImage> expected = Rendered(Path("busy.qob"), 1, 3);
    ASSERT_EQ(gif.frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(gif.frames[f].picture, expected[f]) << "frame " << f + 1;
        // No duration or fade was set, so each frame is expected to last a single tick, 2 cs.
        EXPECT_EQ(gif.frames[f].delayCs, 2);
    }
}

// Both frames carry a fade, yet with --no-fades each must come out as one picture at full level 0.
// Two modules are 16 by 8 LEDs, so scale 5 gives 80 by 40 pixels.
TEST_F(CliExport, GifScaleNoFadesAndLoopOptions) {
    Set_Type(0);
    Set_Modules(2);
    Frame_Set_Pixel(ucWorkspace, 3, 2, 7);
    Frame_Set_Pixel(ucWorkspace + FRAME_BYTES, 12, 6, 2);
    ucTransition[0] = 2 | (3 << FADE_SHIFT);
    ucTransition[1] = 1 | (2 << FADE_SHIFT);
    ucTransition[2] = END_MARKER;
    Save_Project(Path("s.qob"));
    struct Case {
        int scale;
        QSize size;
    } cases[] = {{1, {16, 8}}, {5, {80, 40}}, {8, {128, 64}}, {64, {1024, 512}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const Cli_Run run = Run_Cli({"export", QPath("s.qob"), "--format", "gif", "--scale", QString::number(c.scale),
                                     "--no-fades", "--loop", "2", "-o", QPath("s.gif")});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const Gif_Read gif = Gif_Decode_File(Path("s.gif"));
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(QSize(gif.width, gif.height), c.size);
        EXPECT_EQ(gif.loops, 1) << "played twice: once more after the first";
        ASSERT_EQ(gif.frames.size(), 2u);
        // Without fade steps a frame lasts 3 * duration + 1 ticks: duration 2 gives 7 ticks = 14
        // cs, and duration 1 below gives 4 ticks = 8 cs.
        EXPECT_EQ(gif.frames[0].delayCs, (3 * 2 + 1) * 2);
        EXPECT_EQ(gif.frames[1].delayCs, (3 * 1 + 1) * 2);
        EXPECT_EQ(Gif_Led(gif.frames[0].picture, 3, 2, c.scale), Sheet_Colour(0, 7, 0));
        EXPECT_EQ(Gif_Led(gif.frames[1].picture, 12, 6, c.scale), Sheet_Colour(0, 2, 0));
        // The LED lit only in frame 0 must be off again in frame 1, so nothing of the earlier
        // picture may show through.
        EXPECT_EQ(Gif_Led(gif.frames[1].picture, 3, 2, c.scale), Sheet_Colour(0, 0, 0));
    }
}

// Exit code 2 stands for a bad option and 1 for an export that could not be done. The end marker
// at frame 3 makes the loop frames 0..2, which the range cases overstep.
TEST_F(CliExport, BadGifOptionsAndFailuresLeaveNoFile) {
    Frame_Set_Pixel(ucWorkspace, 0, 0, 1);
    ucTransition[3] = END_MARKER;
    Save_Project(Path("b.qob"));
    // An existing target for the case that names old.gif. It is closed before the runs so that its
    // text is on disk.
    QFile old(QPath("old.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    struct Case {
        QStringList args;
        int code;
        const char* message;
        const char* output;
    } cases[] = {
        {{"--scale", "0"}, 2, "--scale: must be a whole number from 1 to 64, not '0'", "x.gif"},
        {{"--scale", "65"}, 2, "--scale: must be a whole number from 1 to 64", "x.gif"},
        {{"--loop", "-1"}, 2, "--loop: must be a whole number from 0 to 65536", "x.gif"},
        {{"--loop", "65537"}, 2, "--loop: must be a whole number from 0 to 65536", "x.gif"},
        {{"--count", "0"}, 2, "--count: must be a whole number from 1", "x.gif"},
        {{"--threads", "0"}, 2, "--threads: must be a whole number from 1 to 256, not '0'", "x.gif"},
        {{"--threads", "257"}, 2, "--threads: must be a whole number from 1 to 256", "x.gif"},
        {{"--no-fades=yes"}, 2, "--no-fades", "x.gif"},
        {{"--first", "3"}, 1, "frame 3 is past the end: the animation's loop is frames 0..2", "x.gif"},
        {{"--first", "1", "--count", "3"}, 1, "frames 1..3 go past the end", "old.gif"},
        {{}, 1, "cannot write", "missing/x.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QStringList args = {"export", QPath("b.qob"), "--format", "gif", "-o", QPath(c.output)};
        args += c.args;
        const Cli_Run run = Run_Cli(args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(QPath("x.gif")));
    QFile kept(QPath("old.gif"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the old file") << "a failed export keeps the file it would replace";
    // The two files are b.qob and old.gif.
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files).size(), 2) << "no temporary file left";
    // Scale and threads belong to the GIF format, so with C output they are refused as bad
    // options.
    const Cli_Run c = Run_Cli({"export", QPath("b.qob"), "--format", "c", "--scale", "4"});
    EXPECT_EQ(c.code, 2);
    const Cli_Run threads = Run_Cli({"export", QPath("b.qob"), "--format", "c", "--threads", "4"});
    EXPECT_EQ(threads.code, 2);
    EXPECT_TRUE(threads.err.contains("--threads: goes with --format gif")) << threads.err.toStdString();
}

// The project is saved once and exported four times, so any difference in the bytes can only come
// from the thread count.
TEST_F(CliExport, GifIsTheSameFileOnOneThreadAndOnMany) {
    Set_Type(1);
    Set_Modules(8);
    QRandomGenerator random(33);
    for (int f = 0; f < 50; ++f) {
        for (int i = 0; i < FRAME_BYTES; ++i) ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
        // The shift binds tighter than the bitwise or: a duration of 0..3 in the low bits and a
        // fade of 0..3 above it.
        ucTransition[f] = static_cast<unsigned char>(random.bounded(4) | random.bounded(4) << FADE_SHIFT);
        ucPalette[f] = static_cast<unsigned char>(random.bounded(64));
    }
    Save_Project(Path("r.qob"));
    QByteArray first;
    // The empty string stands for a run without --threads, which must give the same bytes as an
    // explicit count.
    for (const char* threads : {"1", "2", "7", ""}) {
        SCOPED_TRACE(threads);
        QStringList args = {"export", QPath("r.qob"), "--format", "gif", "-o", QPath("r.gif")};
        if (*threads) args << "--threads" << threads;
        const Cli_Run run = Run_Cli(args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        QFile gif(QPath("r.gif"));
        ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
        const QByteArray bytes = gif.readAll();
        // The single-thread run becomes the reference and is decoded once. Later runs need only
        // match it byte for byte.
        if (first.isEmpty()) {
            first = bytes;
            const Gif_Read decoded = Gif_Decode(bytes);
            ASSERT_TRUE(decoded.ok) << decoded.error;
            // More pictures than the 50 frames filled above, which shows that fades were expanded
            // and the comparison covers them.
            EXPECT_GT(decoded.frames.size(), 50u);
        } else {
            // Comparing inside EXPECT_TRUE keeps gtest from printing both whole files on a
            // mismatch.
            EXPECT_TRUE(bytes == first) << "--threads " << threads << " wrote other bytes";
        }
    }
}

// Root is not stopped by folder permissions, so the program has to run as nobody to meet the
// refusal. That switch needs both runuser and a root test run, and the test is skipped without
// either.
TEST_F(CliExport, AFolderAUserCannotWriteIsAFailure) {
    if (QStandardPaths::findExecutable("runuser").isEmpty()) GTEST_SKIP() << "no runuser";
    if (::geteuid() != 0) GTEST_SKIP() << "only root may run a program as another user";
    Frame_Set_Pixel(ucWorkspace, 0, 0, 1);
    ucTransition[1] = END_MARKER;
    Save_Project(Path("u.qob"));
    // The project stays readable for others, so the failure comes from writing the GIF and not
    // from opening the input.
    QFile::setPermissions(QPath("u.qob"), QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    // Others may list and enter the folder but not create files in it. Without the execute bit
    // they could not reach u.qob either.
    QFile::setPermissions(QString::fromStdString(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther);
    std::string error;
    const std::string programs = ProgramsForAnyUser({"qobrista-cli"}, &error); // the build may be out of its reach
    ASSERT_NE(programs, "") << error;
    QProcess process;
    process.start("runuser", {"-u", "nobody", "--", QString::fromStdString(programs + "/qobrista-cli"), "export",
                              QPath("u.qob"), "--format", "gif", "-o", QPath("u.gif")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("cannot write")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QPath("u.gif")));
}

// Runs once for each type, as the layouts differ: a type 0 frame is 24 pixel bytes and the
// transition, 25 in all, while type 1 adds the palette byte and a settings array.
TEST_F(CliExport, CArraysHoldEachModulesFrameBytesInStreamOrder) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Set_Type(type);
        Set_Modules(3);
        // Removes what the previous type's round left behind, so frame 6 holds nothing but the end
        // marker set below.
        Workspace_Clear();
        QRandomGenerator random(77 + type);
        for (int f = 0; f < 6; ++f) {
            for (int i = 0; i < FRAME_BYTES; ++i)
                ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
            // Durations 0..61 with fade f % 4. The exported frames 2..5 thus carry fades 2, 3, 0
            // and 1, one of each.
            ucTransition[f] = static_cast<unsigned char>(random.bounded(62) | (f % 4) << FADE_SHIFT);
            ucPalette[f] = static_cast<unsigned char>(10 + f);
        }
        ucTransition[6] = END_MARKER;
        // Set before the save and for both types, though only the type 1 header is expected to
        // list them.
        SetCtrlVal(iPanelMain, MAIN_SETTING_1, 12);
        SetCtrlVal(iPanelMain, MAIN_SETTING_2, 200);
        SetCtrlVal(iPanelMain, MAIN_SETTING_3, 7);
        const std::string file = Path("c" + std::to_string(type) + ".qob");
        Save_Project(file);

        // No --count, so the export runs from frame 2 up to the end marker.
        const Cli_Run run =
            Run_Cli({"export", QString::fromStdString(file), "--format", "c", "--first", "2"});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const auto arrays = Arrays(run.out);
        // Three module arrays, plus qob_settings for type 1. Fatal, because at() throws on a
        // missing name.
        ASSERT_EQ(arrays.size(), type == 0 ? 3u : 4u) << run.out.toStdString();
        if (type == 1) {
            EXPECT_EQ(arrays.at("qob_settings"), (std::vector<int>{12, 200, 7}));
        }
        const int perFrame = type == 0 ? 25 : 26;
        EXPECT_TRUE(run.out.contains("#define QOB_FRAMES 4\n")) << "frames 2..5 before the end marker";
        EXPECT_TRUE(run.out.contains("#define QOB_ARRAY_FRAMES 5\n")) << "and frame 6, the end marker";
        EXPECT_TRUE(run.out.contains("#define QOB_FIRST_FRAME 2\n"));
        EXPECT_TRUE(run.out.contains("#define QOB_FRAME_BYTES " + QByteArray::number(perFrame) + "\n"));
        for (int m = 0; m < 3; ++m) {
            const std::vector<int>& bytes = arrays.at("qob_module_" + std::to_string(m));
            ASSERT_EQ(bytes.size(), static_cast<std::size_t>(5 * perFrame));
            // Five blocks for each module: frames 2..5 and then frame 6, whose transition byte is
            // the end marker a player of the array would stop at.
            for (int k = 0; k < 5; ++k) {
                const int f = 2 + k;
                const int* at = bytes.data() + k * perFrame;
                // The array goes plane by plane, eight rows each, while the workspace goes row by
                // row with three plane bytes per module. For module 1, plane 2, row 4, at[20] must
                // equal byte 5 of workspace row 4.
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

// A project saved with nothing drawn has no loop to export, which is a failure and not an empty
// header.
TEST_F(CliExport, NothingToExportFails) {
    Save_Project(Path("empty.qob"));
    const Cli_Run run = Run_Cli({"export", QPath("empty.qob"), "--format", "c"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("no frames to export")) << run.err.toStdString();
    // An explicit range, frames 2620..2621, does not get round the check: it fails with the same
    // code but its own message.
    const Cli_Run beyond =
        Run_Cli({"export", QPath("empty.qob"), "--format", "c", "--first", "2620", "--count", "2"});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_TRUE(beyond.err.contains("beyond")) << beyond.err.toStdString();
}

} // namespace
