// Exports and imports that keep what they carry: the GIF's loop count and one colour table, GIF
// delays made holds with the rounding carried, and imports that say what they left out (an
// animated PNG's other frames, a picture too dark for any LED).
#include "cli/cli_fixture.h"
#include "exchange/gif_maker.h"
#include "support/gif_read.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <cstdint>

namespace {

// Runs the command-line tool's GIF export and picture import on small inputs built here, then
// checks exit codes, exact messages and decoded results. Export tests fill the shared workspace,
// transition and palette arrays, put END_MARKER after the last frame, and save a project for the
// tool to read. Import tests write a picture file, run the tool, and load the resulting project
// back into those same arrays. Loading replaces what they held, so each check of pixels or holds
// has to follow its own Load_Project. GIFs are judged by decoding them again, and animated PNGs
// are assembled chunk by chunk.
struct CliFit : CliTest {
    // A failing ASSERT returns from this helper alone: the failure is recorded, but the calling
    // test goes on to its next statement.
    void Write(const std::string& name, const QByteArray& bytes) {
        QFile file(QPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Uses EXPECT because ASSERT needs a function that returns void. If the file does not open,
    // the failure is recorded and the caller gets an empty array.
    QByteArray Read(const std::string& name) {
        QFile file(QPath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
    // Three frames of one module, each a pixel of its own, hold 2, 1, 4, then the end marker.
    void Save_Small(const std::string& name) {
        Set_Modules(1);
        for (int f = 0; f < 3; ++f) {
            Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, f, f, static_cast<unsigned char>(f + 1));
            ucTransition[f] = static_cast<unsigned char>(f == 0 ? 2 : f == 1 ? 1 : 4);
        }
        // The marker takes the slot after the last frame, so the three frames occupy slots 0 to 2
        // and slot 3 ends the animation.
        ucTransition[3] = END_MARKER;
        Save_Project(Path(name));
    }
};

TEST_F(CliFit, LoopCountsTheTimesTheGifPlays) {
    Save_Small("a.qob");
    // The option counts plays while the extension counts repeats after the first, so N plays are
    // written as N - 1: 3 gives 2. One play needs no extension at all, and 0, also the default,
    // means endless. 65536 is the largest count that fits, since 65535 fills the 16-bit field.
    const struct {
        QStringList args;
        int extension; // the NETSCAPE2.0 count written; -1 for no loop extension
    } cases[] = {
        {{}, 0},
        {{"--loop", "0"}, 0},
        {{"--loop", "1"}, -1},
        {{"--loop", "2"}, 1},
        {{"--loop", "3"}, 2},
        {{"--loop", "65536"}, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Cli_Run run =
            Run_Cli(QStringList{"export", QPath("a.qob"), "--format", "gif", "-o", "-"} + c.args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const Gif_Read gif = Gif_Decode(run.out);
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.loops, c.extension);
        EXPECT_EQ(gif.frames.size(), 3u);
    }
}

// The GIF's global colour table, and whether any frame carries a local one.
struct Tables {
    int global = 0;
    int locals = 0;
};
// Reads the tables through giflib directly. Data that giflib cannot open or read to the end gives
// zero for both counts, so a global count above zero also shows that the whole file was read.
Tables Colour_Tables(const QByteArray& bytes) {
    Tables tables;
    // The read callback captures nothing, because giflib takes a plain function pointer. Its
    // position therefore lives here and reaches it through UserData, and this object must outlive
    // the open GIF.
    struct Source {
        const QByteArray* bytes;
        int at;
    } source{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &source,
        [](GifFileType* g, GifByteType* out, int n) {
            auto* s = static_cast<Source*>(g->UserData);
            // Clamps the request to the bytes left, so the last read may be short. At the end the
            // callback returns 0, which giflib takes as a failed read, and nothing past the array
            // is copied.
            const int got = std::min(n, static_cast<int>(s->bytes->size()) - s->at);
            if (got <= 0) return 0;
            std::memcpy(out, s->bytes->constData() + s->at, static_cast<std::size_t>(got));
            s->at += got;
            return got;
        },
        &error);
    if (!gif) return tables;
    if (DGifSlurp(gif) == GIF_OK) {
        tables.global = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
        for (int i = 0; i < gif->ImageCount; ++i)
            tables.locals += gif->SavedImages[i].ImageDesc.ColorMap ? 1 : 0;
    }
    DGifCloseFile(gif, &error);
    return tables;
}

TEST_F(CliFit, AGlobalPaletteShowsTheSamePicturesAndGifsicleTakesItApart) {
    // Type 1 with fades and palettes: many pictures, each in few colours of its own.
    Set_Type(1);
    Set_Modules(2);
    // Two pixels per frame move from opposite corners of the 16 x 8 picture. Frame 2 sets (2, 2)
    // to colour 3 and (13, 5) to colour 5.
    for (int f = 0; f < 6; ++f) {
        Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, f, f % 8, static_cast<unsigned char>(1 + f % 7));
        Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, 15 - f, 7 - f % 8,
                        static_cast<unsigned char>(7 - f % 7));
        // The low bits hold 1 and the fade goes above them, running 0, 1, 2, 3, 0, 1 over the six
        // frames. Palettes alternate between 0 and 3, so neighbouring frames differ in palette as
        // well as in fade.
        ucTransition[f] = static_cast<unsigned char>(1 | (f % 4) << FADE_SHIFT);
        ucPalette[f] = static_cast<unsigned char>(f % 2 ? 3 : 0);
    }
    ucTransition[6] = END_MARKER;
    Save_Project(Path("p.qob"));
    const Cli_Run plain =
        Run_Cli({"export", QPath("p.qob"), "--format", "gif", "--scale", "4", "-o", QPath("plain.gif")});
    const Cli_Run global = Run_Cli({"export", QPath("p.qob"), "--format", "gif", "--scale", "4",
                                    "--global-palette", "-o", QPath("global.gif")});
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    ASSERT_EQ(global.code, 0) << global.err.toStdString();
    const Gif_Read a = Gif_Decode(Read("plain.gif"));
    const Gif_Read b = Gif_Decode(Read("global.gif"));
    ASSERT_TRUE(a.ok && b.ok);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.frames[i].picture, b.frames[i].picture);
        EXPECT_EQ(a.frames[i].delayCs, b.frames[i].delayCs);
    }
    const Tables tables = Colour_Tables(Read("global.gif"));
    EXPECT_GT(tables.global, 0);
    EXPECT_EQ(tables.locals, 0) << "no frame carries a table of its own";
    EXPECT_EQ(Colour_Tables(Read("plain.gif")).global, 0) << "the default keeps one table per picture";

    const QString gifsicle = QStandardPaths::findExecutable("gifsicle");
    // The skip leaves the test here, after the comparisons of the two exports have already run.
    // Without gifsicle only the check by a second program is lost.
    if (gifsicle.isEmpty()) GTEST_SKIP() << "no gifsicle";
    QProcess unoptimize;
    unoptimize.start(gifsicle, {"-U", QPath("global.gif"), "-o", QPath("flat.gif")});
    ASSERT_TRUE(unoptimize.waitForFinished(60000));
    EXPECT_EQ(unoptimize.exitCode(), 0) << unoptimize.readAllStandardError().toStdString();
    // The message on the line above is evaluated only when that check fails, so after exit code 0
    // standard error is still unread here. This catches warnings that gifsicle prints while still
    // succeeding.
    EXPECT_TRUE(unoptimize.readAllStandardError().isEmpty());
    const Gif_Read flat = Gif_Decode(Read("flat.gif"));
    ASSERT_TRUE(flat.ok) << flat.error;
    ASSERT_EQ(flat.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < flat.frames.size(); ++i)
        EXPECT_EQ(flat.frames[i].picture, b.frames[i].picture) << i;
}

TEST_F(CliFit, AGlobalPaletteOfMoreThan256ColoursIsRefused) {
    // Every palette at every fade level at the editor's scale: far more colours than one table.
    Set_Type(1);
    Set_Modules(1);
    for (int f = 0; f < 64; ++f) {
        // Each of the 64 frames uses all eight pixel values on its diagonal, and frame f takes
        // palette f, so no palette is used twice.
        for (int x = 0; x < 8; ++x)
            Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, x, x, static_cast<unsigned char>(x));
        ucTransition[f] = static_cast<unsigned char>(3 << FADE_SHIFT);
        ucPalette[f] = static_cast<unsigned char>(f);
    }
    ucTransition[64] = END_MARKER;
    Save_Project(Path("many.qob"));
    // The export is aimed at a file that already exists, so the read after the refusal shows that
    // the old contents were neither truncated nor replaced.
    Write("old.gif", "the old file");
    const Cli_Run run =
        Run_Cli({"export", QPath("many.qob"), "--format", "gif", "--global-palette", "-o", QPath("old.gif")});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.toStdString(),
              "qobrista-cli: export: " + Path("old.gif") +
                  ": the animation has more than 256 colours, more than one colour table holds "
                  "(leave out --global-palette)\n");
    EXPECT_EQ(Read("old.gif"), "the old file");
    // Exports the same project without the option, which shows that the refusal comes from the
    // single table and not from the project itself.
    EXPECT_EQ(Run_Cli({"export", QPath("many.qob"), "--format", "gif", "-o", "-"}).code, 0)
        << "without it, it goes";
}

// ---- GIF delays in --------------------------------------------------------------------------------

// A GIF of one module whose frames each light one LED of their own, with these delays.
QByteArray Delays_Gif(const std::vector<int>& delaysCs) {
    std::vector<Gif_Test_Frame> frames;
    for (std::size_t i = 0; i < delaysCs.size(); ++i) {
        Gif_Test_Frame f;
        f.width = 8;
        f.height = 8;
        f.indexes.assign(64, 0);
        // Index i lights column i % 8 of row i / 8, so frame 9 lights (1, 1). The modulo keeps
        // longer lists inside the 64 pixels, and consecutive frames still differ.
        f.indexes[i % 64] = 1;
        f.delayCs = delaysCs[i];
        frames.push_back(f);
    }
    return Make_Gif(8, 8, {{0, 0, 0}, {255, 255, 255}}, frames);
}

TEST_F(CliFit, GifDelaysKeepTheirTimeThroughImportAndExport) {
    const struct {
        const char* name;
        std::vector<int> delaysCs;
    } cases[] = {
        {"FiftyMilliseconds", std::vector<int>(20, 5)},
        {"ThirtySeventy", {3, 7, 3, 7, 3, 7, 3, 7, 3, 7, 3, 7}},
        {"ZeroAndOneAreTenCs", {0, 0, 1, 1, 0}},
        {"Mixed", {2, 5, 0, 13, 7, 100, 1, 4, 33, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("in.gif", Delays_Gif(c.delaysCs));
        long long gifMs = 0;
        // Delays of 0 and 1 count as 10 centiseconds, so {0, 0, 1, 1, 0} has to last 500 ms and
        // not 20.
        for (int d : c.delaysCs)
            gifMs += 10LL * (d <= 1 ? 10 : d);
        const Cli_Run in = Run_Cli({"import", QPath("in.gif"), "-o", QPath("in.qob")});
        ASSERT_EQ(in.code, 0) << in.err.toStdString();
        ASSERT_TRUE(Load_Project(Path("in.qob")));
        long long heldMs = 0, worst = 0, gifSoFar = 0;
        for (std::size_t f = 0; f < c.delaysCs.size(); ++f) {
            // Stops at an early end marker, since the slots after it are not frames of this import
            // and would spoil the sums.
            ASSERT_NE(ucTransition[f] & HOLD_MASK, END_MARKER) << f;
            // A hold of h lasts (3h + 1) * 20 ms: 20, 80, 140 and so on, in steps of 60. A 50 ms
            // delay lies midway between 20 and 80. Twenty of them rounded alone would last 400 or
            // 1600 ms, while carrying the remainder gives ten of each and exactly 1000 ms.
            heldMs += (3LL * (ucTransition[f] & HOLD_MASK) + 1) * 20;
            gifSoFar += 10LL * (c.delaysCs[f] <= 1 ? 10 : c.delaysCs[f]);
            // Compares running totals after every frame, because a correct overall length could
            // still hide frames that drift away and come back.
            worst = std::max(worst, std::llabs(heldMs - gifSoFar));
        }
        EXPECT_EQ(ucTransition[c.delaysCs.size()] & HOLD_MASK, END_MARKER);
        EXPECT_LE(std::llabs(heldMs - gifMs), 30)
            << "the imported loop lasts " << heldMs << " ms, the GIF's " << gifMs;
        EXPECT_LE(worst, 30) << "every frame ends within half a hold step of the GIF's time";
        // And back: the exported GIF plays the same loop, to the centisecond the holds give.
        const Cli_Run out = Run_Cli({"export", QPath("in.qob"), "--format", "gif", "--no-fades", "-o", "-"});
        ASSERT_EQ(out.code, 0) << out.err.toStdString();
        const Gif_Read gif = Gif_Decode(out.out);
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.frames.size(), c.delaysCs.size());
        // Can be exact, because every hold lasts a multiple of 20 ms and so a whole number of
        // centiseconds. Rounding happens only on import.
        EXPECT_EQ(gif.Total_Cs() * 10, heldMs);
        EXPECT_LE(std::llabs(gif.Total_Cs() * 10 - gifMs), 30);
    }
}

// ---- What an import leaves out ----------------------------------------------------------------------

std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits too.
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
QByteArray Be32(std::uint32_t v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return out;
}
// The length counts the data alone, while the checksum covers type and data but not the length.
QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    return Be32(static_cast<std::uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}
// An animated PNG of the given frames (all 8 x 8): the first as the PNG's own image (IDAT, which
// every PNG reader shows), the others as APNG frames.
QByteArray Make_Apng(const std::vector<QImage>& frames) {
    // Lets Qt encode the image, then splits the result into type and data pairs. The walk starts
    // after the 8-byte signature and moves on by 12 + length, for the length, type and checksum
    // fields around the data. Stored checksums are dropped because Chunk computes them again.
    auto chunks = [](const QImage& image) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        std::vector<std::pair<QByteArray, QByteArray>> list;
        for (qsizetype at = 8; at + 8 <= png.size();) {
            const auto* p = reinterpret_cast<const unsigned char*>(png.constData()) + at;
            const qsizetype length = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
            list.emplace_back(png.mid(at + 4, 4), png.mid(at + 8, length));
            at += 12 + length;
        }
        return list;
    };
    auto frameControl = [](std::uint32_t sequence) {
        // The explicit size of 6 is needed because the literal starts with a zero byte and would
        // otherwise be taken as an empty string.
        return Be32(sequence) + Be32(8) + Be32(8) + Be32(0) + Be32(0) +
               QByteArray("\x00\x0A\x00\x64\x00\x00", 6);
    };
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // One counter numbers both the fcTL and fdAT chunks. With one IDAT per image, the first frame
    // uses 0, the second 1 and 2, the third 3 and 4.
    std::uint32_t sequence = 0;
    for (const auto& [type, data] : chunks(frames[0])) {
        // acTL has to come before the image data, and an fcTL ahead of IDAT makes the PNG's own
        // image the first frame of the animation. IEND is held back so that the other frames can
        // follow.
        if (type == "IHDR") {
            out += Chunk(type, data);
            out += Chunk("acTL", Be32(static_cast<std::uint32_t>(frames.size())) + Be32(0));
            out += Chunk("fcTL", frameControl(sequence++));
        } else if (type != "IEND") {
            out += Chunk(type, data);
        }
    }
    for (std::size_t f = 1; f < frames.size(); ++f) {
        out += Chunk("fcTL", frameControl(sequence++));
        // Only the pixel data of later images is kept. They are read under the first image's
        // header, so all frames must share its size and pixel format.
        for (const auto& [type, data] : chunks(frames[f]))
            if (type == "IDAT") out += Chunk("fdAT", Be32(sequence++) + data);
    }
    return out + Chunk("IEND", {});
}

TEST_F(CliFit, AnAnimatedPngImportsItsFirstFrameAndSaysSo) {
    std::vector<QImage> frames;
    for (int f = 0; f < 7; ++f) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::black);
        // Each frame lights a different spot on the diagonal, so the pixel check below can tell
        // the first frame, lit at (0, 7), from any other or from a mix.
        image.setPixel(f, 7 - f, qRgb(255, 255, 255));
        frames.push_back(image);
    }
    Write("anim.png", Make_Apng(frames));
    ASSERT_FALSE(QImage(QPath("anim.png")).isNull()) << "a PNG any reader shows";
    const Cli_Run run = Run_Cli({"import", QPath("anim.png"), "-o", QPath("anim.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(),
              "qobrista-cli: import: warning: anim.png is an animated PNG; only its first of 7 "
              "frames was read (convert it to GIF to import them all)\n");
    ASSERT_TRUE(Load_Project(Path("anim.qob")));
    // Get_Pixel takes no frame argument, so the frame to read is chosen here.
    iFrame = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Get_Pixel(x, y) != 0, x == 0 && y == 7) << x << "," << y;
    EXPECT_EQ(ucTransition[1] & HOLD_MASK, END_MARKER) << "one frame";

    // A PNG that is not animated says nothing; -q keeps the warning back.
    QImage still(8, 8, QImage::Format_RGB32);
    still.fill(Qt::white);
    ASSERT_TRUE(still.save(QPath("still.png")));
    const Cli_Run plain = Run_Cli({"import", QPath("still.png"), "-o", QPath("still.qob")});
    EXPECT_EQ(plain.code, 0);
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    const Cli_Run quiet = Run_Cli({"import", QPath("anim.png"), "-q", "-o", QPath("q.qob")});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
}

TEST_F(CliFit, APictureWhoseEveryLedComesOutOffSaysHowBrightItWasAndWhichGainWouldLightIt) {
    // A dark recording: its brightest pixel 53 of 255.
    QImage dark(640, 421, QImage::Format_RGB32);
    // The brightest pixels form a 300 x 200 block over a background that is darker still, so the
    // reported 53 has to come from the block.
    dark.fill(qRgb(20, 24, 18));
    for (int y = 100; y < 300; ++y)
        for (int x = 200; x < 500; ++x)
            dark.setPixel(x, y, qRgb(53, 53, 53));
    ASSERT_TRUE(dark.save(QPath("dark.png")));
    const Cli_Run run = Run_Cli({"import", QPath("dark.png"), "--fit", "-o", QPath("dark.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), "qobrista-cli: import: warning: every LED came out off (the brightest "
                                     "pixel is 53 of 255); try --gain 3\n");
    ASSERT_TRUE(QFileInfo(QPath("dark.qob")).isFile()) << "the import still succeeds";

    const Cli_Run gained =
        Run_Cli({"import", QPath("dark.png"), "--fit", "--gain", "3", "-o", QPath("lit.qob")});
    ASSERT_EQ(gained.code, 0) << gained.err.toStdString();
    EXPECT_TRUE(gained.err.isEmpty()) << gained.err.toStdString();
    ASSERT_TRUE(Load_Project(Path("lit.qob")));
    iFrame = 0;
    int lit = 0;
    // iModuleCount is one less than the number of modules, hence the + 1 to cover the whole width
    // the import chose.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * (iModuleCount + 1); ++x)
            lit += Get_Pixel(x, y) != 0;
    EXPECT_GT(lit, 0);
    // A gain of 2.2 lifts 53 only to about 117, which still lights nothing, while 3 gives 159. The
    // warning keeps quoting the ungained 53 and a total gain of 3, not a factor on top of 2.2.
    const Cli_Run less =
        Run_Cli({"import", QPath("dark.png"), "--fit", "--gain", "2.2", "-o", QPath("l.qob")});
    EXPECT_TRUE(less.err.contains("the brightest pixel is 53 of 255); try --gain 3\n"))
        << less.err.toStdString();

    QImage black(16, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(QPath("black.png")));
    const Cli_Run none = Run_Cli({"import", QPath("black.png"), "-o", QPath("black.qob")});
    EXPECT_EQ(none.code, 0);
    // The exact text shows that the gain hint is dropped when the brightest pixel is 0, since any
    // multiple of 0 stays 0.
    EXPECT_EQ(none.err.toStdString(),
              "qobrista-cli: import: warning: every LED came out off (the brightest pixel is 0 of "
              "255)\n")
        << "no gain lights a black picture";
}

} // namespace
