// qobrista-cli info: the summary of files made by the editor, and the files it refuses.
#include "cli/cli_fixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Each test fills the editor's globals (type, modules, workspace, transitions, palettes), writes
// them out with Save_Project and then runs the built command-line tool on the file in a separate
// process. Nothing but the saved file passes between the two sides, so the expected text checks
// the save format and the reader together. Success puts the summary on standard output with status
// 0. A refusal leaves that stream empty, puts one line on standard error and ends with status 1.
// The last test runs the same commands under two values of LANG and compares both streams and the
// status.
struct CliInfo : CliTest {};

TEST_F(CliInfo, SummarisesATypeOneFile) {
    Set_Type(1);
    Set_Modules(3);
    SetCtrlVal(iPanelMain, MAIN_SETTING_1, 7);
    SetCtrlVal(iPanelMain, MAIN_SETTING_3, 200);
    Frame_Set_Pixel(ucWorkspace + 0 * FRAME_BYTES, 0, 0, 1);
    // Columns count from 0 across the chain: three modules of eight columns end at 3 * 8 - 1 = 23.
    Frame_Set_Pixel(ucWorkspace + 5 * FRAME_BYTES, 23, 7, 4);   // last column of module 2
    Frame_Set_Pixel(ucWorkspace + 4000 * FRAME_BYTES, 9, 3, 2); // after the end marker: counted as pixels
    ucPalette[2] = 3;
    ucPalette[5] = 9;
    ucPalette[30] = 20; // after the end marker: not used by the animation
    ucTransition[6] = 5;
    // The marker shares its byte with a fade field of 2, so the reader has to find it whatever the
    // fade bits hold. Being in frame 7, it leaves frames 0 to 6 in use, which are the 7 of the
    // summary.
    ucTransition[7] = END_MARKER | (2 << FADE_SHIFT);
    Save_Project(Path("a.qob"));

    const Cli_Run run = Run_Cli({"info", QPath("a.qob")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Pixels are counted over the whole capacity, so frames 0, 5 and 4000 give 3. Palettes are
    // collected from the frames in use alone: frame 2 gives 3, frame 5 gives 9, the others give 0,
    // and the 20 of frame 30 stays out.
    EXPECT_EQ(run.out.toStdString(), "version: 2 (hardware type 1)\n"
                                     "modules: 3\n"
                                     "frame capacity: 5041\n"
                                     "frames in use: 7 (0–6), end marker in frame 7\n"
                                     "frames with pixels: 3\n"
                                     "settings: 7 0 200\n"
                                     "palettes used: 0 3 9\n");
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(CliInfo, SummarisesATypeZeroFileWithoutEndMarker) {
    Set_Modules(8);
    Frame_Set_Pixel(ucWorkspace + 2620 * FRAME_BYTES, 63, 7, 1); // last pixel of the last frame
    ucTransition[3] = 62;                                        // the longest hold is no end marker
    Save_Project(Path("b.qob"));

    const Cli_Run run = Run_Cli({"info", QPath("b.qob")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "version: 1 (hardware type 0)\n"
                                     "modules: 8\n"
                                     "frame capacity: 2621\n"
                                     "frames in use: all 2621 (0–2620), no end marker\n"
                                     "frames with pixels: 1\n");
}

TEST_F(CliInfo, FilesTheEditorRefusesFailWithItsMessage) {
    Set_Modules(2);
    Save_Project(Path("good.qob"));
    QFile good(QPath("good.qob"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // QByteArray detaches on the first write, so changing the copy leaves bytes intact for the
    // cases below. Index 10 is the byte right after the ten-character header.
    QByteArray badModule = bytes;
    badModule[10] = 8;

    const struct {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"magic.qob", QByteArray("QOBrista30") + bytes.mid(10),
         "not a QOBrista project (no QOBrista10/QOBrista20 header)"},
        {"tiny.qob", QByteArray("QOB"), "not a QOBrista project (no QOBrista10/QOBrista20 header)"},
        {"modules.qob", badModule, ": ERROR LOADING FILE!: Wrong format!\n"},
        {"short.qob", bytes.left(bytes.size() - 1),
         ": ERROR READING FILE!: Wrong file len! (expected 128,440 bytes, found 128,439)\n"},
        {"long.qob", bytes + "x", nullptr}, // bytes after the layout are never read: accepted
        {"animation.bin", bytes, nullptr},  // the content decides, whatever the name
        {"animation", bytes, nullptr},
        {"notes.txt", QByteArray("QOBRISTA10") + bytes.mid(10), nullptr}, // the magic in any case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(QPath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // QFile buffers what is written, so the file is closed before the child process reads it.
        file.close();
        const Cli_Run run = Run_Cli({"info", QPath(c.name)});
        // A null message marks content that must be accepted. The module count in the output shows
        // that the file was really read.
        if (!c.message) {
            EXPECT_EQ(run.code, 0) << run.err.toStdString();
            EXPECT_TRUE(run.out.contains("modules: 2")) << run.out.toStdString();
            continue;
        }
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QByteArray("qobrista-cli: info: ") + Path(c.name).c_str() + ": "));
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << "one line: " << run.err.toStdString();
    }
    const Cli_Run missing = Run_Cli({"info", QPath("nowhere.qob")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("cannot read the file")) << missing.err.toStdString();
}

} // namespace

namespace {

// qobrista-cli run with the language of a desktop session: LANG alone.
Cli_Run Run_Cli_In(const char* lang, const QStringList& args) {
    Cli_Run run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG. One inherited from the tester's session would
    // decide the language in both runs, and the comparison would prove nothing.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(name);
    env.insert("LANG", lang);
    process.setProcessEnvironment(env);
    process.start(Cli_Path(), args);
    EXPECT_TRUE(process.waitForStarted(10000));
    EXPECT_TRUE(process.waitForFinished(120000)) << args.join(' ').toStdString();
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The editor speaks German where the translation exists; the command-line tool never does.
TEST_F(CliInfo, SaysTheSameInEveryLanguage) {
    Save_Project(Path("a.qob"));
    const QStringList commands[] = {{"info", QPath("a.qob")}, {"info", QPath("missing.qob")}, {"--help"},
                                    {"info", "--help"}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Cli_Run english = Run_Cli_In("C", args);
        const Cli_Run german = Run_Cli_In("de_DE.UTF-8", args);
        EXPECT_EQ(german.code, english.code);
        EXPECT_EQ(german.out, english.out);
        EXPECT_EQ(german.err, english.err);
    }
    // Equal output alone would also pass if both runs were translated, so one English phrase is
    // pinned as well.
    EXPECT_TRUE(Run_Cli_In("de_DE.UTF-8", {"info", QPath("a.qob")}).out.contains("frames in use: "));
}

} // namespace
