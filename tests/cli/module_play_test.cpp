// What a module plays: the module simulator, after a real transfer (or started with a memory
// image), writes one loop of what its memory plays as a GIF; it must be the GIF that
// qobrista-cli export writes for that module of the file, byte for byte, fades and palettes
// included, and a window of the same plays without a display of its own.
#include "cli/program_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <ostream>

namespace {

QByteArray Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

struct PlayCase {
    const char* name;
    int type;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }
struct CliModulePlay : CliProgram, ::testing::WithParamInterface<PlayCase> {
    // Three modules, each with pixels of its own, every hold and fade field, palettes on type 1,
    // setting bytes, and an end marker in frame 40.
    void Make_Chain(const std::string& path, int type) {
        Set_Type(type);
        Set_Modules(3);
        for (int f = 0; f < 40; ++f) {
            for (int m = 0; m < 3; ++m)
                for (int i = 0; i <= m; ++i)
                    Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, 8 * m + (f + i + m) % 8, (3 * f + m + i) % 8,
                                    static_cast<unsigned char>((f + m + i) % 7 + 1));
            ucTransition[f] = static_cast<unsigned char>(((f % 4) << FADE_SHIFT) | (f % 3));
            ucPalette[f] = static_cast<unsigned char>((f % 5) * 7);
        }
        ucTransition[40] = END_MARKER;
        if (type == 1)
            for (const auto& [control, value] : {std::pair{MAIN_SETTING_1, 5}, {MAIN_SETTING_2, 6}, {MAIN_SETTING_3, 7}})
                SetCtrlVal(iPanelMain, control, value);
        Save_Project(path);
    }
    QByteArray Exported(int module) {
        const std::string out = Path("export" + std::to_string(module) + ".gif");
        const Cli_Run run = Run_Cli({"export", QPath("a.qob"), "--format", "gif", "--module", QString::number(module),
                                     "-o", QString::fromStdString(out)});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return Read(out);
    }
};

TEST_P(CliModulePlay, AfterATransferTheSimulatorPlaysWhatExportShowsForThatModule) {
    const PlayCase& c = GetParam();
    Make_Chain(Path("a.qob"), c.type);
    std::vector<QByteArray> played;
    for (int module = 1; module <= 3; ++module) {
        const std::string gif = Path("sim" + std::to_string(module) + ".gif");
        Start_Sim({"--type", QString::number(c.type), "--play-gif", QString::fromStdString(gif)});
        const Cli_Run run = Run_Cli(
            {"program", QPath("a.qob"), "--module", QString::number(module), "--port", port, "--fast"});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // Without --verbose and without a window it says nothing (Qt's notes about hidden panels
        // included).
        EXPECT_EQ(Sim_Log().toStdString(), "");
        EXPECT_EQ(sim.exitCode(), 0);
        played.push_back(Read(gif));
        const QByteArray exported = Exported(module);
        ASSERT_GT(exported.size(), 100);
        EXPECT_TRUE(played.back() == exported) << "module " << module << ": " << played.back().size() << " bytes played, "
                                               << exported.size() << " exported";
    }
    // Each module plays its own share.
    EXPECT_NE(played[0], played[1]);
    EXPECT_NE(played[1], played[2]);
}

// The frames of the "view: frame F, level L, palette P" lines in what the simulator logged.
std::vector<int> Frames_Shown(const QString& log) {
    std::vector<int> frames;
    const QRegularExpression line("view: frame (\\d+), level (\\d), palette (\\d+)\n");
    for (auto it = line.globalMatch(log); it.hasNext();) frames.push_back(it.next().captured(1).toInt());
    return frames;
}

TEST_P(CliModulePlay, AMemoryImageGivenAtStartPlaysInItsWindowAndAgainFromFrameZeroAfterATransfer) {
    const PlayCase& c = GetParam();
    Make_Chain(Path("a.qob"), c.type);
    const Cli_Run image = Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module", "2", "--full", "-o",
                                   QPath("m2.bin")});
    ASSERT_EQ(image.code, 0) << image.err.toStdString();
    // The window plays on a display of its own (offscreen here) while the module answers.
    Start_Sim({"--type", QString::number(c.type), "--memory-in", QPath("m2.bin"), "--view", "--verbose",
               "--play-gif", QPath("sim.gif")});
    // It plays the frames in order from frame 0, each at the fade levels of its fade field.
    QString log;
    QElapsedTimer clock;
    clock.start();
    while (Frames_Shown(log).size() < 40 || !log.contains("view: frame 2,")) {
        ASSERT_LT(clock.elapsed(), 20000) << log.toStdString();
        sim.waitForReadyRead(100);
        log += QString::fromUtf8(sim.readAllStandardError());
    }
    std::vector<int> frames = Frames_Shown(log);
    EXPECT_EQ(frames.front(), 0);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_LE(frames[i - 1], frames[i]) << log.toStdString();
    // Frame 1 fades in (fade field 1): levels 3 down to 0, in its palette on type 1.
    const int palette = c.type == 1 ? 7 : 0;
    EXPECT_TRUE(log.contains(QString("view: frame 1, level 3, palette %1\nview: frame 1, level 2, palette %1\n")
                                 .arg(palette)))
        << log.toStdString();
    // A transfer of module 3 makes it start again from frame 0 with what it now holds.
    const Cli_Run run = Run_Cli({"program", QPath("a.qob"), "--module", "3", "--port", port, "--fast"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    while (!log.contains("view: a transfer completed, playing from frame 0\n")) {
        ASSERT_LT(clock.elapsed(), 40000) << log.toStdString();
        sim.waitForReadyRead(100);
        log += QString::fromUtf8(sim.readAllStandardError());
    }
    const QString after = log.mid(log.indexOf("view: a transfer completed"));
    QString more = after;
    while (Frames_Shown(more).empty()) {
        ASSERT_LT(clock.elapsed(), 40000) << log.toStdString();
        sim.waitForReadyRead(100);
        more += QString::fromUtf8(sim.readAllStandardError());
    }
    EXPECT_EQ(Frames_Shown(more).front(), 0) << more.toStdString();
    Sim_Log();
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(Read(Path("sim.gif")) == Exported(3)) << "the GIF at its end plays what it holds then";
}

INSTANTIATE_TEST_SUITE_P(Types, CliModulePlay,
                         ::testing::Values(PlayCase{"TypeZero", 0}, PlayCase{"TypeOne", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
