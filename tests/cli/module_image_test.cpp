// A module image is the simulator's memory after a real transfer of the same file over a
// pseudo-terminal, for both types, with and without an end marker.
#include "cli/cli_fixture.h"
#include "support/module_sim.h"

#include <QFile>
#include <QRandomGenerator>

#include <ostream>

namespace {

// A file that can't be opened gives an empty array, which the size checks of the caller then
// report. The test saves random frames, sends one module's share to the simulator with the program
// command, and exports the same share as a binary image. The simulator's memory file is the
// reference: the image must be its beginning, and what follows the image must still be 0xFF. The
// simulator has to end before its memory is read.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// module counts from 0 here, while the command line counts from 1, hence the + 1 where it is
// passed on.
struct SimCase {
    const char* name;
    int type;
    int module;
    int endFrame; // -1: none
};
void PrintTo(const SimCase& c, std::ostream* os) { *os << c.name; }
struct CliModuleImage : CliTest, ::testing::WithParamInterface<SimCase> {
    Module_Sim sim;
    // A failed ASSERT leaves the test body at once, but TearDown still runs, so the simulator
    // doesn't outlive the test.
    void TearDown() override { sim.Kill(); }
};

TEST_P(CliModuleImage, IsTheSimulatorsMemoryAfterARealTransfer) {
    const SimCase& c = GetParam();
    Set_Type(c.type);
    Set_Modules(3);
    // The fixed seed gives the same pixels in each run, so a failure can be repeated.
    QRandomGenerator random(40 + c.type);
    for (int f = 0; f < 400; ++f)
        for (int i = 0; i < 9; ++i)
            for (int r = 0; r < 8; ++r)
                ucWorkspace[f * FRAME_BYTES + r * ROW_BYTES + i] = static_cast<unsigned char>(random.bounded(256));
    // The remainder keeps the hold at 61 or below, so no frame becomes an end marker by accident.
    // Frame 10 gets hold 70 % 62 = 8 and fade 10 % 4 = 2.
    for (int f = 0; f < 400; ++f) ucTransition[f] = static_cast<unsigned char>((f * 7) % 62 | (f % 4) << FADE_SHIFT);
    for (int f = 0; f < 400; ++f) ucPalette[f] = static_cast<unsigned char>(f % 64);
    // This has to follow the loop above, which would overwrite the marker.
    if (c.endFrame >= 0) ucTransition[c.endFrame] = END_MARKER;
    SetCtrlVal(iPanelMain, MAIN_SETTING_1, 0xA5);
    SetCtrlVal(iPanelMain, MAIN_SETTING_2, 3);
    SetCtrlVal(iPanelMain, MAIN_SETTING_3, 0x7E);
    Save_Project(Path("a.qob"));

    const QString memory = QPath("memory.bin");
    const QString port = sim.Start({"--type", QString::number(c.type), "--memory-out", memory});
    ASSERT_FALSE(port.isEmpty()) << "no path printed";
    const Cli_Run program = Run_Cli(
        {"program", QPath("a.qob"), "--module", QString::number(c.module + 1), "--port", port, "--fast"});
    ASSERT_EQ(program.code, 0) << program.err.toStdString();
    ASSERT_TRUE(sim.Finish(20000)); // the simulator ends and writes its memory
    ASSERT_EQ(sim.Process().exitCode(), 0) << sim.Log().toStdString();
    const QByteArray held = Read(memory);
    ASSERT_EQ(held.size(), 65536 * (c.type + 1));

    const Cli_Run image = Run_Cli({"export", QPath("a.qob"), "--format", "bin", "--module",
                                   QString::number(c.module + 1), "-o", QPath("image.bin")});
    ASSERT_EQ(image.code, 0) << image.err.toStdString();
    EXPECT_TRUE(image.err.isEmpty()) << image.err.toStdString();
    const QByteArray bytes = Read(QPath("image.bin"));
    ASSERT_EQ(bytes.size() % 128, 0);
    if (c.endFrame < 0) {
        EXPECT_EQ(bytes.size(), held.size());
    } else {
        // Up to and with the page of the end marker's transition byte; never written after it.
        const int at = (c.type == 1 ? 3 : 0) + (c.type == 0 ? 25 : 26) * c.endFrame + 24;
        EXPECT_EQ(bytes.size(), (at / 128 + 1) * 128);
        EXPECT_EQ(held.mid(bytes.size()), QByteArray(held.size() - bytes.size(), '\xFF'));
    }
    EXPECT_TRUE(held.startsWith(bytes)) << "the image differs from what the module stored";
    if (c.type == 1) {
        EXPECT_EQ(bytes.left(3), QByteArray("\xA5\x03\x7E", 3));
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, CliModuleImage,
                         ::testing::Values(SimCase{"TypeZeroWhole", 0, 1, -1}, SimCase{"TypeOneWhole", 1, 2, -1},
                                           SimCase{"TypeZeroEndMarker", 0, 0, 123},
                                           SimCase{"TypeOneEndMarker", 1, 1, 321}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
