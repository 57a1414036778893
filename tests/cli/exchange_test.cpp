// qobrista-cli's exchange end to end: module images against the simulator's memory after a real
// transfer over a pseudo-terminal, C headers compiled and linked, pictures imported back from what
// render and GIF export wrote, standard input for every command that reads a project, binary
// output kept off terminals, and every bad input refused without leaving a file behind.
#include "cli/cli_fixture.h"

#include "display/palette_sheet.h"
#include "exchange/gif_maker.h"
#include "support/module_sim.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <ostream>

namespace {

// Takes animations through the tool's ways in and out and checks that what comes back equals what
// was in the store. A test usually fills the store of the test process, saves a project, notes the
// expected pens, runs one or more commands and loads the result. Loading replaces the store, so
// expected values are copied beforehand. Exported images and headers are compared with the layout
// of the module's byte stream, and generated C is really compiled. The later tests swap the plain
// files for standard input, a pseudo-terminal or a FIFO, with helper threads that must be joined
// before the test leaves.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CliExchange : CliTest {
    // An animation of pens that differ from LED to LED and frame to frame.
    static void Fill(int frames, int modules, unsigned seed) {
        // The same seed gives the same pens on each run, so a failure can be repeated. Only the
        // given frames and the first 8 * modules columns are written, and bounded(8) gives pens 0
        // to 7. Whatever lay outside that area stays in the store.
        QRandomGenerator random(seed);
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8 * modules; ++x)
                    Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, x, y, static_cast<unsigned char>(random.bounded(8)));
    }
    // Sets the three controls on the main panel whose values are saved with a type 1 project. They
    // return as the setting bytes at the start of the exported stream.
    static void Settings(int a, int b, int c) {
        SetCtrlVal(iPanelMain, MAIN_SETTING_1, a);
        SetCtrlVal(iPanelMain, MAIN_SETTING_2, b);
        SetCtrlVal(iPanelMain, MAIN_SETTING_3, c);
    }
    // Frame f's pens of the first modules x 8 columns, as the store holds them.
    static std::vector<int> Pens(int f, int modules) {
        // The order is row by row from the top, left to right within a row. The GIF tests rely on
        // it, because a GIF frame lists its pixel indexes in the same order.
        std::vector<int> pens;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8 * modules; ++x) pens.push_back(Frame_Get_Pixel(ucWorkspace + f * FRAME_BYTES, x, y));
        return pens;
    }
    // Runs with standard input read from a file.
    static Cli_Run Run_With_Input(const QStringList& args, const QString& input) {
        // The counterpart of Run_Cli for commands that are given a dash. The input file has to be
        // set before start, since the child process inherits it when it is launched.
        Cli_Run run;
        QProcess process;
        process.setStandardInputFile(input);
        process.start(Cli_Path(), args);
        EXPECT_TRUE(process.waitForFinished(120000)) << args.join(' ').toStdString();
        run.code = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
};

// ---- Module images --------------------------------------------------------------------------------

TEST_F(CliExchange, FullImageRunsOnPastTheEndMarker) {
    // The store holds 20 filled frames but the marker is on frame 10, so there is real picture
    // data behind the marker for --full to show.
    Set_Type(1);
    Set_Modules(2);
    Fill(20, 2, 5);
    ucTransition[10] = END_MARKER;
    Save_Project(Path("a.qob"));
    const Cli_Run cut = Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module", "2", "-o", "-"});
    const Cli_Run full =
        Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module", "2", "--full", "-o", "-"});
    ASSERT_EQ(cut.code, 0) << cut.err.toStdString();
    ASSERT_EQ(full.code, 0) << full.err.toStdString();
    EXPECT_EQ(cut.out.size(), 384); // the marker's byte is stream byte 3 + 26 * 10 + 24 = 287, page 2
    // A type 1 stream is 3 setting bytes and 5041 frames of 26 bytes, 131,069 in all. Rounded up
    // to whole pages of 128 bytes this gives 1024 pages, or 131,072 bytes.
    EXPECT_EQ(full.out.size(), 131072);
    // The short image ends with a complete page, so the bytes behind the marker in that page must
    // also agree with the full one.
    EXPECT_TRUE(full.out.startsWith(cut.out));
    // Frame 11's pixels follow the marker, as a whole transfer of the pages would hold them.
    const int frame11 = 3 + 26 * 11;
    // The stream sends a module's frame plane by plane with eight rows each, while the store keeps
    // row by row with three plane bytes per module. The 3 * 1 steps over the first module. For
    // plane 2 and row 7 this compares stream byte 289 + 23 = 312 with byte 5 of the store's row 7.
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 8; ++r)
            ASSERT_EQ(static_cast<unsigned char>(full.out[frame11 + 8 * p + r]),
                      ucWorkspace[11 * FRAME_BYTES + r * ROW_BYTES + 3 * 1 + p]);
}

// ---- C headers --------------------------------------------------------------------------------------

TEST_F(CliExchange, TwoHeadersCompileWithoutWarningsAndLinkIntoOneProgram) {
    if (std::system("gcc --version >/dev/null 2>&1") != 0 || std::system("g++ --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no gcc here";
    // One animation of type 1 (setting bytes), one of type 0; the second header takes its prefix
    // from its file name.
    Set_Type(1);
    Set_Modules(2);
    Fill(3, 2, 9);
    ucTransition[0] = 5;
    // Hold 6 with fade number 1 in the bits above gives 6 + 64 = 70, the value looked for in the
    // program's output further down.
    ucTransition[1] = 6 | (1 << FADE_SHIFT);
    ucTransition[2] = 7;
    ucTransition[3] = END_MARKER;
    ucPalette[1] = 44;
    Settings(1, 2, 250);
    Save_Project(Path("one.qob"));
    ASSERT_EQ(Run_Cli({"export", QPath("one.qob"), "--format", "c", "--name", "anim_one", "-o", QPath("one.h")}).code, 0);
    Set_Type(0);
    Set_Modules(1);
    // Fill touches only the frames and columns it is asked for, so the larger first animation is
    // cleared away before the smaller one is drawn.
    Workspace_Clear();
    Fill(2, 1, 10);
    ucTransition[2] = END_MARKER;
    Save_Project(Path("two.qob"));
    // Without --name the prefix comes from the file name. The hyphen cannot stand in a C
    // identifier and becomes an underscore, as the checks below expect.
    const Cli_Run two = Run_Cli({"export", QPath("two.qob"), "--format", "c", "-o", QPath("second-anim.h")});
    ASSERT_EQ(two.code, 0) << two.err.toStdString();
    const QByteArray header = Read(QPath("second-anim.h"));
    EXPECT_TRUE(header.contains("#ifndef SECOND_ANIM_MODULE_DATA_H")) << header.left(600).toStdString();
    // A type 0 frame is 24 pixel bytes and one transition byte without a palette byte, so three
    // frames make 75.
    EXPECT_TRUE(header.contains("second_anim_module_0[75]")) << "two frames and the end-marker frame";
    EXPECT_FALSE(header.contains("second_anim_settings")) << "type 0 has no setting bytes";

    // Each header in a translation unit of its own, and both together in a third: the arrays and
    // macros of one never meet those of the other.
    QFile main(QPath("main.c"));
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    // Including one.h a second time tests its include guard. The call to other() ties in the
    // second translation unit, so the link step has to cope with both units having the same
    // header's arrays.
    main.write("#include <stdio.h>\n#include \"one.h\"\n#include \"second-anim.h\"\n#include \"one.h\"\n"
               "int other(void);\n"
               "int main(void) {\n"
               "    unsigned i;\n"
               "    printf(\"%d %d %d %d %d\\n\", ANIM_ONE_HARDWARE_TYPE, ANIM_ONE_MODULES, ANIM_ONE_FRAMES,\n"
               "           ANIM_ONE_FRAME_BYTES, ANIM_ONE_SETTING_BYTES);\n"
               "    printf(\"%d %d %d %d\\n\", SECOND_ANIM_HARDWARE_TYPE, SECOND_ANIM_MODULES, SECOND_ANIM_FRAMES,\n"
               "           SECOND_ANIM_FRAME_BYTES);\n"
               "    for (i = 0; i < 3; ++i) printf(\"%d \", anim_one_settings[i]);\n"
               "    for (i = 0; i < sizeof anim_one_module_1; ++i) printf(\"%d \", anim_one_module_1[i]);\n"
               "    printf(\"\\n%d\\n\", (int)sizeof second_anim_module_0 + other());\n"
               "    return 0;\n"
               "}\n");
    main.close();
    QFile other(QPath("other.c"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Multiplying by 0 uses the array without changing the sum that main prints, which stays at
    // 75.
    other.write("#include \"second-anim.h\"\nint other(void) { return second_anim_module_0[0] * 0; }\n");
    other.close();
    // The same sources are built as C99 and as C++17, so the headers must keep to what both
    // languages accept. The -x option is needed because the file names end in .c and .h.
    for (const char* compiler : {"gcc -std=c99 -x c", "g++ -std=c++17 -x c++"}) {
        SCOPED_TRACE(compiler);
        const std::string command = "cd '" + dir + "' && " + compiler +
                                    " -Wall -Wextra -pedantic -Werror main.c other.c -o both 2>compile.log";
        EXPECT_EQ(std::system(command.c_str()), 0) << Read(QPath("compile.log")).toStdString();
        // -Werror already turns a warning into a failure. The empty log additionally rules out
        // notes and other output that would not change the exit status.
        EXPECT_TRUE(Read(QPath("compile.log")).isEmpty()) << Read(QPath("compile.log")).toStdString();
        QProcess run;
        run.start(QPath("both"), {});
        ASSERT_TRUE(run.waitForFinished(10000));
        const QList<QByteArray> lines = run.readAllStandardOutput().split('\n');
        // Guards the accesses up to lines[3]. The final newline of the program's output adds one
        // more, empty entry to the split list.
        ASSERT_GE(lines.size(), 4);
        // In order these are hardware type, modules, frames, bytes per frame and setting bytes.
        // The frame count of 3 leaves out the end-marker frame, although the array does contain
        // it.
        EXPECT_EQ(lines[0], "1 2 3 26 3");
        EXPECT_EQ(lines[1], "0 1 2 25");
        // The settings, then module 1's three frames and the end-marker frame as the stream sends them.
        const QList<QByteArray> bytes = lines[2].trimmed().split(' ');
        // Three setting bytes and four frames of 26 bytes make 107 numbers, the fourth frame being
        // the one with the end marker.
        ASSERT_EQ(bytes.size(), 3 + 4 * 26);
        EXPECT_EQ(bytes.mid(0, 3), (QList<QByteArray>{"1", "2", "250"}));
        // The index skips the settings, the 26 bytes of frame 0 and the 24 pixel bytes of frame 1,
        // and so lands on frame 1's transition byte. The palette number is the byte after it.
        EXPECT_EQ(bytes[3 + 26 + 24], "70"); // frame 1: hold 6, fade 1
        EXPECT_EQ(bytes[3 + 26 + 25], "44");
        EXPECT_EQ(bytes[3 + 3 * 26 + 24], "63"); // frame 3: the end marker
        EXPECT_EQ(lines[3], "75");
        // The program is removed so that the second round cannot run the one left by the first
        // compiler if its own build produced nothing.
        QFile::remove(QPath("both"));
        // Each header compiled on its own, where nothing uses its arrays: still no warning.
        for (const char* header : {"one.h", "second-anim.h"}) {
            SCOPED_TRACE(header);
            // With the language given by -x the header is compiled as an ordinary source file.
            // Without it the compiler would take the .h name as a request for a precompiled
            // header.
            const std::string alone = "cd '" + dir + "' && " + compiler + " -Wall -Wextra -pedantic -Werror -c " +
                                      header + " -o alone.o 2>compile.log";
            EXPECT_EQ(std::system(alone.c_str()), 0) << Read(QPath("compile.log")).toStdString();
            EXPECT_TRUE(Read(QPath("compile.log")).isEmpty()) << Read(QPath("compile.log")).toStdString();
        }
    }
}

TEST_F(CliExchange, LongNamesAreNeverCut) {
    if (std::system("gcc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc here";
    Set_Type(1);
    Set_Modules(2);
    Fill(2, 2, 12);
    ucTransition[2] = END_MARKER;
    Save_Project(Path("a.qob"));
    // The longest file name a folder takes, and a longer name given on the command line.
    const std::string fileName = std::string(250, 'f');
    // At 1500 characters this is far longer than a file name can be, so it tests the --name path
    // separately from the prefix taken from the file name. With its ending, the 250-character name
    // still fits the usual limit of 255 bytes.
    const std::string given = std::string(1500, 'g');
    const struct {
        QStringList args;
        std::string header;
        std::string prefix;
    } cases[] = {
        {{"export", QPath("a.qob"), "--format", "c", "-o", QPath(fileName + ".h")}, fileName + ".h", fileName},
        {{"export", QPath("a.qob"), "--format", "c", "--name", QString::fromStdString(given), "-o", QPath("g.h")},
         "g.h", given},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix.size());
        const Cli_Run run = Run_Cli(c.args);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QByteArray header = Read(QPath(c.header));
        // Macro names are the prefix in capitals, while array names keep it as given. Both are
        // searched for in full, so a name shortened anywhere would not be found.
        const QByteArray macro = QByteArray::fromStdString(c.prefix).toUpper();
        // Each entry includes the text after the name, so a cut or altered ending fails as well.
        // The 78 bytes are two frames and the end-marker frame of 26 bytes each.
        for (const QByteArray& name :
             {"#define " + macro + "_SETTING_BYTES 3\n", "#define " + macro + "_FRAME_BYTES 26\n",
              "static const unsigned char " + QByteArray::fromStdString(c.prefix) + "_settings[3] = {",
              "static const unsigned char " + QByteArray::fromStdString(c.prefix) + "_module_1[78] = {"})
            EXPECT_TRUE(header.contains(name)) << name.left(80).toStdString() << "...";
        QFile use(QPath("use.c"));
        ASSERT_TRUE(use.open(QIODevice::WriteOnly));
        // Compiling this file needs both the long array name and the long macro name. Index 26 is
        // the first byte of frame 1 and lies inside the 78 bytes.
        use.write("#include \"" + QByteArray::fromStdString(c.header) + "\"\nint main(void) { return " +
                  QByteArray::fromStdString(c.prefix) + "_module_1[" + macro + "_FRAME_BYTES] * 0; }\n");
        use.close();
        const std::string command =
            "cd '" + dir + "' && gcc -std=c99 -Wall -Wextra -pedantic -Werror use.c -o use 2>compile.log";
        // The log is cut to 2000 bytes because a compiler message would repeat the very long
        // names.
        EXPECT_EQ(std::system(command.c_str()), 0) << Read(QPath("compile.log")).left(2000).toStdString();
    }
}

TEST_F(CliExchange, AWholeTypeOneHeaderOfEightModulesCompilesCleanly) {
    if (std::system("gcc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc here";
    Set_Type(1);
    Set_Modules(8);
    // All 5041 frames of all eight modules are filled, which is the largest animation type 1 has:
    // 5041 * 8 * 26 = 1,048,528 bytes of frame data in one header.
    Fill(5041, 8, 3);
    Save_Project(Path("big.qob"));
    ASSERT_EQ(Run_Cli({"export", QPath("big.qob"), "--format", "c", "--count", "5041", "-o", QPath("big.h")}).code, 0);
    QFile use(QPath("use.c"));
    ASSERT_TRUE(use.open(QIODevice::WriteOnly));
    // Addresses the last byte of the last frame in the last module, counted from 0, so the
    // header's highest indexes are used. The file is only compiled with -c and not run, so this is
    // a check of the header's syntax and warnings.
    use.write("#include \"big.h\"\nint main(void) { return big_frame_byte(7, BIG_ARRAY_FRAMES - 1, "
              "BIG_FRAME_BYTES - 1) * 0 "
              "+ big_setting_byte(0) * 0; }\n");
    use.close();
    const std::string command = "cd '" + dir + "' && gcc -std=c99 -Wall -Wextra -pedantic -Werror -c use.c 2>compile.log";
    EXPECT_EQ(std::system(command.c_str()), 0) << Read(QPath("compile.log")).toStdString();
}

// ---- Pictures in ------------------------------------------------------------------------------------

TEST_F(CliExchange, ImportingWhatRenderWroteGivesTheFrameBack) {
    // Both hardware types go through the same trip, with a seed of their own so that a leftover
    // from the first round cannot pass for the second.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Set_Type(type);
        Set_Modules(3);
        Workspace_Clear();
        Fill(2, 3, 60 + type);
        // Type 0 has no palette choice, so its number is 0. For type 1 the same number must be
        // given to the import, because the picture's colours can be traced back to pens only with
        // the palette they were drawn in.
        const int palette = type == 1 ? 21 : 0;
        ucPalette[1] = static_cast<unsigned char>(palette);
        Save_Project(Path("a.qob"));
        // Copied now because loading b.qob replaces the store. Frame 1 is rendered, since -f
        // counts from 0, and it comes back as frame 0 of the new project.
        const std::vector<int> expected = Pens(1, 3);
        ASSERT_EQ(Run_Cli({"render", QPath("a.qob"), "-f", "1", "-o", QPath("a.png")}).code, 0);
        const Cli_Run run = Run_Cli({"import", QPath("a.png"), "--type", QString::number(type), "--palette",
                                     QString::number(palette), "-o", QPath("b.qob")});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        ASSERT_TRUE(Load_Project(Path("b.qob")));
        EXPECT_EQ(iHardwareTyp, type);
        // The import was not told the number of modules, so it had to work out three from the
        // picture's width. The counter holds one less.
        EXPECT_EQ(iModuleCount, 2);
        EXPECT_EQ(Pens(0, 3), expected);
        EXPECT_EQ(ucTransition[0], 0);
        EXPECT_EQ(ucTransition[1], END_MARKER);
        EXPECT_EQ(ucPalette[0], palette);
    }
}

TEST_F(CliExchange, AStripOfRendersGivesEveryFrameBack) {
    Set_Modules(2);
    Fill(4, 2, 70);
    Save_Project(Path("a.qob"));
    std::vector<std::vector<int>> expected;
    // A rendered frame uses 16 pixels per LED: 16 columns make 256 pixels and 8 rows make 128.
    // Four of them stand side by side.
    QImage strip(4 * 256, 128, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int f = 0; f < 4; ++f) {
        expected.push_back(Pens(f, 2));
        const Cli_Run render = Run_Cli({"render", QPath("a.qob"), "-f", QString::number(f), "-o", "-"});
        ASSERT_EQ(render.code, 0) << render.err.toStdString();
        painter.drawImage(256 * f, 0, QImage::fromData(render.out, "PNG"));
    }
    // Painting is ended before the image is saved, so that everything drawn is in it.
    painter.end();
    ASSERT_TRUE(strip.save(QPath("strip.png"), "PNG"));
    // 1024 x 128 pixels could also be one frame of eight modules, 64 columns of 16 pixels. --strip
    // and --modules 2 settle that it is to be cut into four frames.
    const Cli_Run run = Run_Cli({"import", QPath("strip.png"), "--strip", "--modules", "2", "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    EXPECT_EQ(iModuleCount, 1);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(Pens(f, 2), expected[f]) << f;
    EXPECT_EQ(ucTransition[4], END_MARKER);
}

TEST_F(CliExchange, AnAnimatedGifGivesItsFramesAndHoldsBack) {
    // The GIF the preview's export makes at one pixel per LED without fades: each frame's LEDs in
    // the palette's colours, each delay (3h + 1) ticks of 20 ms.
    Set_Type(1);
    Set_Modules(2);
    Fill(5, 2, 80);
    // The holds include both ends of the range, 0 and 62. Hold 17 is 3 * 17 + 1 = 52 ticks or 104
    // hundredths of a second, and hold 62 is 374.
    const int holds[5] = {0, 1, 17, 40, 62};
    const int palette = 9;
    std::vector<GifColorType> colours;
    // The colour table is built in pen order, so a pen number can serve directly as the GIF's
    // colour index. Pen_Colour packs red, green and blue into one number, and the casts keep the
    // low 8 bits of each shift.
    for (int c = 0; c < 8; ++c) {
        const int rgb = Pen_Colour(palette, c);
        colours.push_back(GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)});
    }
    std::vector<Gif_Test_Frame> frames;
    for (int f = 0; f < 5; ++f) {
        Gif_Test_Frame frame;
        frame.width = 16;
        frame.height = 8;
        frame.delayCs = 2 * (3 * holds[f] + 1);
        for (int pen : Pens(f, 2)) frame.indexes.push_back(static_cast<unsigned char>(pen));
        frames.push_back(frame);
    }
    // All five frames are copied before the import's result is loaded over them.
    const std::vector<std::vector<int>> expected = {Pens(0, 2), Pens(1, 2), Pens(2, 2), Pens(3, 2), Pens(4, 2)};
    QFile gif(QPath("a.gif"));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(Make_Gif(16, 8, colours, frames));
    gif.close();

    // The width of 16 pixels gives the two modules at one pixel per LED. The palette has to be
    // named, since the GIF carries colours but no palette number.
    const Cli_Run run = Run_Cli({"import", QPath("a.gif"), "--type", "1", "--palette", "9", "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    EXPECT_EQ(iModuleCount, 1);
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(Pens(f, 2), expected[f]) << f;
        EXPECT_EQ(ucTransition[f], holds[f]) << f;
        EXPECT_EQ(ucPalette[f], palette) << f;
    }
    EXPECT_EQ(ucTransition[5], END_MARKER);
}

struct GifTrip {
    const char* name;
    int type;
    int modules;
    int scale;
    int palette;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the structure.
void PrintTo(const GifTrip& c, std::ostream* os) { *os << c.name; }
// Adds the parameter to the fixture, so the cases can use Fill and Pens as the plain tests do.
struct CliGifRoundTrip : CliExchange, ::testing::WithParamInterface<GifTrip> {};

TEST_P(CliGifRoundTrip, WhatTheGifExportWroteComesBackFrameForFrameAndHoldForHold) {
    const GifTrip& c = GetParam();
    Set_Type(c.type);
    Set_Modules(c.modules);
    const int frames = 7;
    Fill(frames, c.modules, 100 + c.scale);
    // The holds mix the shortest and the longest, and no two neighbours are equal, so a shift by
    // one frame would show in the comparison.
    const int holds[frames] = {0, 62, 1, 30, 2, 9, 0};
    for (int f = 0; f < frames; ++f) {
        // Fades are left out of this GIF, so they must not matter.
        ucTransition[f] = static_cast<unsigned char>(holds[f] | (f % 4) << FADE_SHIFT);
        ucPalette[f] = static_cast<unsigned char>(c.palette);
    }
    ucTransition[frames] = END_MARKER;
    // One palette throughout, the end marker's frame included: at the wrap the preview draws frame
    // 0 with the sheet it chose there.
    ucPalette[frames] = static_cast<unsigned char>(c.palette);
    Save_Project(Path("a.qob"));
    std::vector<std::vector<int>> expected;
    for (int f = 0; f < frames; ++f) expected.push_back(Pens(f, c.modules));

    // Exporting with --no-fades gives one GIF frame per animation frame, which is what lets the
    // import count frames and turn each delay back into one hold.
    const Cli_Run gif = Run_Cli({"export", QPath("a.qob"), "--format", "gif", "--scale", QString::number(c.scale),
                                 "--no-fades", "-o", QPath("a.gif")});
    ASSERT_EQ(gif.code, 0) << gif.err.toStdString();
    const Cli_Run run = Run_Cli({"import", QPath("a.gif"), "--type", QString::number(c.type), "--palette",
                                 QString::number(c.palette), "-o", QPath("b.qob")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(Load_Project(Path("b.qob")));
    EXPECT_EQ(iHardwareTyp, c.type);
    EXPECT_EQ(iModuleCount + 1, c.modules);
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(Pens(f, c.modules), expected[f]) << "frame " << f;
        // The whole byte is compared with the hold, so the fade bits have to be 0. Frame 1 was
        // saved as 62 + 64 = 126 and must come back as 62.
        EXPECT_EQ(ucTransition[f], holds[f]) << "frame " << f;
        EXPECT_EQ(ucPalette[f], c.type == 1 ? c.palette : 0) << "frame " << f;
    }
    EXPECT_EQ(ucTransition[frames], END_MARKER);
}

// The scales cover one pixel per LED, an uneven 5 that gives 40 x 40 pixels for one module, and
// 16, which makes 1024 x 128 for the full chain. The last argument names each case after its own
// field, and such names may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Exports, CliGifRoundTrip,
                         ::testing::Values(GifTrip{"OnePixelPerLed", 0, 2, 1, 0},
                                           GifTrip{"TypeOnePalette", 1, 3, 1, 45},
                                           GifTrip{"SquaresOfFive", 1, 1, 5, 12},
                                           GifTrip{"TheEditorsCells", 0, 8, 16, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliExchange, BadImportsFailClearlyAndLeaveNoFile) {
    QFile text(QPath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all\n");
    text.close();
    // A width of 10 is not a multiple of 8, so it fits no whole number of modules. The 16 x 8
    // picture is a good one for two modules, which leaves each row that uses it with just one
    // reason to fail.
    ASSERT_TRUE(QImage(10, 8, QImage::Format_RGB32).save(QPath("odd.png"), "PNG"));
    ASSERT_TRUE(QImage(16, 8, QImage::Format_RGB32).save(QPath("two.png"), "PNG"));
    QFile empty(QPath("empty.gif"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // The GIF has a valid screen and colour table but an empty list of frames, so it is recognised
    // as a GIF before it is refused.
    empty.write(Make_Gif(8, 8, {{0, 0, 0}, {255, 255, 255}}, {}));
    empty.close();
    QFile huge(QPath("huge.gif"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A screen of 5000 x 8 and a frame that claims the same: refused on the screen's size.
    Gif_Test_Frame wide;
    wide.width = 8;
    wide.height = 8;
    wide.indexes.assign(64, 1);
    QByteArray hugeGif = Make_Gif(8, 8, {{0, 0, 0}, {255, 255, 255}}, {wide});
    // Bytes 6 and 7 of a GIF are the screen width with the low byte first. 5000 is 0x1388, so they
    // become 0x88 and 0x13, and the height stays at 8.
    hugeGif[6] = char(5000 & 0xFF);
    hugeGif[7] = char(5000 >> 8);
    huge.write(hugeGif);
    huge.close();
    // All rows share this output name. Nothing may create the file until the loop is over, because
    // each row checks that it does not exist.
    const QString out = QPath("out.qob");
    const struct {
        const char* name;
        QStringList args;
        int code;
        const char* message;
    } cases[] = {
        {"NotAPicture", {"import", QPath("notes.png"), "-o", out}, 1, "not a picture"},
        {"NoSuchFile", {"import", QPath("missing.png"), "-o", out}, 1, "cannot read the file"},
        {"AFolder", {"import", QString::fromStdString(dir), "-o", out}, 1, "cannot read the file"},
        {"GifWithoutFrames", {"import", QPath("empty.gif"), "-o", out}, 1, "the GIF holds no frames"},
        {"TooLarge", {"import", QPath("huge.gif"), "-o", out}, 1, "5000 x 8 pixels, larger than 4096 x 4096"},
        {"WrongSize", {"import", QPath("odd.png"), "-o", out}, 1, "the picture is 10 x 8 pixels"},
        {"WrongSizeForTheModules",
         {"import", QPath("two.png"), "--modules", "3", "-o", out},
         1,
         "a frame of 3 module(s) is 24 x 8, 48 x 16"},
        {"UnwritableOutput",
         {"import", QPath("two.png"), "-o", QPath("no/such/folder/out.qob")},
         1,
         "Can't write file!: No such file or directory"},
        {"ModulesOutOfRange",
         {"import", QPath("two.png"), "--modules", "9", "-o", out},
         2,
         "--modules: must be"},
        {"PaletteOutOfRange",
         {"import", QPath("two.png"), "--type", "1", "--palette", "64", "-o", out},
         2,
         "--palette: must be"},
        {"TypeOutOfRange", {"import", QPath("two.png"), "--type", "2", "-o", out}, 2, "--type: must be"},
        {"NoPicture", {"import", "-o", out}, 2, "missing argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cli_Run run = Run_Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out)) << "a file was left behind";
        // This row's folder does not exist either, so the check also shows that the tool did not
        // create it.
        EXPECT_FALSE(QFileInfo::exists(QPath("no/such/folder/out.qob")));
    }
    // The size a refused picture should have had is named.
    const Cli_Run odd = Run_Cli({"import", QPath("odd.png"), "-o", out});
    EXPECT_TRUE(odd.err.contains("8 x 8 to 64 x 8")) << odd.err.toStdString();
    EXPECT_TRUE(odd.err.contains("--fit")) << odd.err.toStdString();
    // This runs last because it succeeds and writes the shared output file. The same 10 x 8
    // picture that was refused is accepted once --fit is given.
    const Cli_Run fit = Run_Cli({"import", QPath("odd.png"), "--fit", "-o", out});
    EXPECT_EQ(fit.code, 0) << fit.err.toStdString();
}

TEST_F(CliExchange, BadModuleImagesFailClearlyAndLeaveNoFile) {
    Set_Modules(2);
    Save_Project(Path("a.qob"));
    const QString out = QPath("m.bin");
    // Module 3 is in the option's range but not in this file, so it fails with status 1 after
    // reading. Module 9 is outside the range for any file and is a usage error with status 2.
    const struct {
        const char* name;
        QStringList args;
        int code;
        const char* message;
    } cases[] = {
        {"ModuleBeyondTheChain",
         {"export", QPath("a.qob"), "--format", "bin", "--module", "3", "-o", out},
         1,
         "module 3 is not in this file's chain of 2"},
        {"NoModule",
         {"export", QPath("a.qob"), "--format", "bin", "-o", out},
         2,
         "--format bin: needs --module K"},
        {"ModuleOutOfRange",
         {"export", QPath("a.qob"), "--format", "bin", "--module", "9", "-o", out},
         2,
         "--module: must be"},
        {"FullWithoutBin",
         {"export", QPath("a.qob"), "--format", "c", "--full", "-o", out},
         2,
         "--full: goes with --format bin"},
        {"FramesWithBin",
         {"export", QPath("a.qob"), "--format", "bin", "--module", "1", "--first", "3", "-o", out},
         2,
         "--first: goes with --format gif or c"},
        {"NameNoIdentifier",
         {"export", QPath("a.qob"), "--format", "c", "--name", "9lives", "-o", out},
         2,
         "--name: must be a C identifier"},
        {"NameOfAnotherFormat",
         {"export", QPath("a.qob"), "--format", "gif", "--name", "x", "-o", out},
         2,
         "--name: goes with --format c"},
        {"UnwritableOutput",
         {"export", QPath("a.qob"), "--format", "bin", "--module", "1", "-o", QPath("nowhere/m.bin")},
         1,
         "cannot write"},
        {"NoProject",
         {"export", QPath("none.qob"), "--format", "bin", "--module", "1", "-o", out},
         1,
         "cannot read the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cli_Run run = Run_Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << "a file was left behind";
    }
}

// ---- Standard input and output ----------------------------------------------------------------------

TEST_F(CliExchange, DashReadsTheProjectFromStandardInput) {
    // Each command is run twice on the same project, once by name and once through standard input,
    // and the two outputs are compared byte by byte.
    Set_Type(1);
    Set_Modules(2);
    Fill(3, 2, 90);
    ucTransition[3] = END_MARKER;
    Save_Project(Path("a.qob"));
    const QString file = QPath("a.qob");
    // The @ marks where the input goes. It is replaced by the path in one copy of the arguments
    // and by a dash in the other, so no other argument may contain that character.
    const QList<QStringList> commands = {
        {"info", "@"},
        {"render", "@", "-f", "2", "-o", "-"},
        {"convert", "@", "-o", "-"},
        {"export", "@", "--format", "c"},
        {"export", "@", "--format", "gif", "-o", "-"},
        {"export", "@", "--format", "bin", "--module", "2", "-o", "-"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        QStringList named = command, piped = command;
        named.replaceInStrings("@", file);
        piped.replaceInStrings("@", "-");
        const Cli_Run byName = Run_Cli(named);
        const Cli_Run byPipe = Run_With_Input(piped, file);
        ASSERT_EQ(byName.code, 0) << byName.err.toStdString();
        EXPECT_EQ(byPipe.code, 0) << byPipe.err.toStdString();
        QByteArray expected = byName.out;
        // The C header names its source: the file, or standard input.
        if (command[0] == "export" && command[3] == "c") expected.replace("a.qob", "standard input");
        EXPECT_EQ(byPipe.out, expected);
        EXPECT_FALSE(byPipe.out.isEmpty());
    }
    // What is not a project file is refused from a pipe as from a file.
    QFile junk(QPath("junk"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The text starts like a project header, but 99 is neither of the two known numbers. The check
    // therefore has to look at the whole header and not just at the name.
    junk.write("QOBrista99 and so on");
    junk.close();
    const Cli_Run bad = Run_With_Input({"info", "-"}, QPath("junk"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("not a QOBrista project (no QOBrista10/QOBrista20 header)"))
        << bad.err.toStdString();
    // With no path to report, the message names standard input as the thing that failed.
    EXPECT_TRUE(bad.err.contains("standard input")) << bad.err.toStdString();
}

TEST_F(CliExchange, AProjectPipedInIsProgrammed) {
    Fill(10, 1, 91);
    ucTransition[0] = END_MARKER; // one page
    Save_Project(Path("a.qob"));
    Module_Sim sim;
    const QString port = sim.Start({"--memory-out", QPath("mem.bin")});
    ASSERT_FALSE(port.isEmpty()) << "no path printed";
    const Cli_Run run = Run_With_Input({"program", "-", "--module", "1", "--port", port}, QPath("a.qob"));
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The simulator writes its memory file when it ends, so it has to be finished before mem.bin
    // is read.
    ASSERT_TRUE(sim.Finish());
    const Cli_Run image = Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module", "1", "-o", "-"});
    // The marker on frame 0 lies in the first 128 bytes, so the exported image is one page. Only
    // that much of the simulator's memory is compared, as the rest was never sent.
    ASSERT_EQ(image.out.size(), 128);
    EXPECT_EQ(Read(QPath("mem.bin")).left(128), image.out);
}

TEST_F(CliExchange, PicturesCanBePipedIn) {
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QPath("one.png"), "PNG"));
    // Piped data has no file name to go by, so the kind of picture has to be recognised from its
    // content.
    const Cli_Run run = Run_With_Input({"import", "-", "-o", QPath("b.qob")}, QPath("one.png"));
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QPath("b.qob")));
}

// A pseudo-terminal to stand in for the user's terminal on standard output; what reaches it is
// read away, as a terminal shows it, so a writer never blocks.
struct Terminal {
    int master = -1;
    QString slave;
    // The flag and the counter are used by the test and the reader thread at once, hence the
    // atomics.
    std::atomic<bool> stop{false};
    std::atomic<long> received{0};
    std::thread reader;
    // The slave side can be opened only after grantpt and unlockpt. If a step fails, slave stays
    // empty and no thread is started; the tests check for the empty name, and the destructor copes
    // with both cases.
    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = QString::fromLatin1(::ptsname(master));
        reader = std::thread([this] {
            char buffer[4096];
            while (!stop) {
                // The wait is limited to 20 ms so that the loop looks at the stop flag again even
                // when nothing arrives. A plain read would block and the destructor could not join
                // the thread.
                pollfd fd{master, POLLIN, 0};
                if (::poll(&fd, 1, 20) > 0 && (fd.revents & POLLIN)) {
                    const ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n > 0) received += n;
                }
            }
        });
    }
    // The order matters: the reader is told to stop and joined before the descriptor is closed.
    // Closing first would leave it polling a number that might already belong to another file.
    ~Terminal() {
        stop = true;
        if (reader.joinable()) reader.join();
        if (master >= 0) ::close(master);
    }
};

TEST_F(CliExchange, BinaryOutputGoesToATerminalOnlyWithDashO) {
    Terminal terminal;
    ASSERT_FALSE(terminal.slave.isEmpty());
    Fill(2, 1, 1);
    ucTransition[2] = END_MARKER;
    Save_Project(Path("a.qob"));
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QPath("one.png"), "PNG"));
    // Opening the slave as standard output makes the child see a real terminal there. Standard
    // error stays a pipe, so the message can still be read here.
    auto run = [&](const QStringList& args) {
        QProcess process;
        process.setStandardOutputFile(terminal.slave);
        process.start(Cli_Path(), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(), process.readAllStandardError());
    };
    // The three refusals come before the rows that do write to the terminal, so no late output of
    // an earlier row can disturb their counts.
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{"export", QPath("a.qob"), "--format", "bin", "--module", "1"}, 2},
        {{"export", QPath("a.qob"), "--format", "gif"}, 2},
        {{"import", QPath("one.png")}, 2},
        {{"export", QPath("a.qob"), "--format", "bin", "--module", "1", "-o", "-"}, 0},
        {{"import", QPath("one.png"), "-o", "-"}, 0},
        {{"export", QPath("a.qob"), "--format", "c"}, 0}, // text is fine on a terminal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const long before = terminal.received;
        const auto [code, err] = run(c.args);
        EXPECT_EQ(code, c.code) << err.toStdString();
        if (c.code == 2) {
            EXPECT_TRUE(err.contains("does not go to a terminal")) << err.toStdString();
            // Output passes through the reader thread, so the counter could lag behind the
            // finished process. 50 ms is longer than one 20 ms poll and gives stray bytes time to
            // be counted.
            QThread::msleep(50);
            EXPECT_EQ(terminal.received, before) << "nothing reaches the terminal";
        }
    }
}

TEST_F(CliExchange, StandardInputFromATerminalIsABadCommandLine) {
    // Nobody types a project or a picture: a '-' read from a terminal would only look like a hang.
    Terminal terminal;
    ASSERT_FALSE(terminal.slave.isEmpty());
    const QString out = QPath("out");
    const QList<QStringList> commands = {
        {"info", "-"},
        {"render", "-", "-o", out},
        {"convert", "-", "-o", out},
        {"export", "-", "--format", "c", "-o", out},
        {"export", "-", "--format", "bin", "--module", "1", "-o", out},
        {"program", "-", "--module", "1", "--port", "/dev/null"},
        {"import", "-", "-o", out},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess process;
        process.setStandardInputFile(terminal.slave);
        process.start(Cli_Path(), args);
        // A command that tried to read from the terminal would wait for input that never comes.
        // The limit of 30 seconds turns this into a failed test.
        ASSERT_TRUE(process.waitForFinished(30000)) << "it waited for the terminal";
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("standard input is a terminal"));
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A terminal named as the file is refused the same way.
    const Cli_Run named = Run_Cli({"info", terminal.slave});
    // A dash on a terminal is a usage error with status 2. A path that turns out to be a terminal
    // is an input that cannot be used, so it has status 1.
    EXPECT_EQ(named.code, 1);
    EXPECT_TRUE(named.err.contains("is a terminal")) << named.err.toStdString();
}

// Writes bytes into the FIFO at path once a reader has opened it; gives up after a while, so a
// reader that never comes cannot hold the test up.
std::thread Feed_Fifo(const std::string& path, QByteArray bytes) {
    // The path and the bytes are captured by copy, because the thread goes on after this function
    // has returned. The caller has to join the thread it gets back.
    return std::thread([path, bytes] {
        int fd = -1;
        // 3000 tries with 10 ms between them give the reader about 30 seconds to appear.
        for (int i = 0; i < 3000 && fd < 0; ++i) {
            // Opening a FIFO for writing without blocking fails as long as nobody has it open for
            // reading, which is what makes the retry possible. A blocking open would wait without
            // limit.
            fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) QThread::msleep(10);
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // The descriptor blocks from here on, so a write waits while the pipe is full instead of
        // failing halfway through the project.
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        // A write may take fewer bytes than offered, so the loop moves on by what was really
        // taken. It ends early on an error, and the close afterwards is what gives the reader its
        // end of file.
        while (left > 0) {
            const ssize_t n = ::write(fd, data, static_cast<std::size_t>(left));
            if (n <= 0) break;
            data += n;
            left -= n;
        }
        ::close(fd);
    });
}

TEST_F(CliExchange, APipeNamedAsTheFileIsReadLikeStandardInput) {
    // As the shell's "<(...)" hands one over: a FIFO without the .qob of a project file's name.
    Set_Type(1);
    Set_Modules(3);
    Fill(4, 3, 92);
    ucTransition[4] = END_MARKER;
    Save_Project(Path("a.qob"));
    const QByteArray project = Read(QPath("a.qob"));
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const QList<QStringList> commands = {
        {"info", "@"},
        {"export", "@", "--format", "bin", "--module", "3", "-o", "-"},
        {"render", "@", "-f", "3", "-o", "-"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        QStringList named = command, piped = command;
        named.replaceInStrings("@", QPath("a.qob"));
        piped.replaceInStrings("@", QString::fromStdString(fifo));
        const Cli_Run byName = Run_Cli(named);
        // The feeder has to be started first, because Run_Cli returns only when the tool has
        // finished and the tool cannot finish without its input.
        std::thread feeder = Feed_Fifo(fifo, project);
        const Cli_Run byPipe = Run_Cli(piped);
        // The thread is joined before the ASSERT below. A failed ASSERT returns from the test, and
        // destroying a thread that is still joinable would end the whole test program.
        feeder.join();
        ASSERT_EQ(byName.code, 0) << byName.err.toStdString();
        EXPECT_EQ(byPipe.code, 0) << byPipe.err.toStdString();
        EXPECT_FALSE(byPipe.out.isEmpty());
        // Unlike the C header, the outputs of these three commands must not depend on the name of
        // their source, so they are compared without any replacement.
        EXPECT_EQ(byPipe.out, byName.out);
    }
    // What comes down the pipe is checked as a file would be, and the pipe is named.
    std::thread feeder = Feed_Fifo(fifo, "QOBrista99 and so on");
    const Cli_Run bad = Run_Cli({"info", QString::fromStdString(fifo)});
    feeder.join();
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("not a QOBrista project (no QOBrista10/QOBrista20 header)"))
        << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QString::fromStdString(fifo).toUtf8())) << bad.err.toStdString();
}

} // namespace
