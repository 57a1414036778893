// Running qobrista-cli program against the module simulator on a pseudo-terminal: the simulator
// started with its options, and project files that fill a known number of pages.
#pragma once

#include "cli/cli_fixture.h"
#include "support/module_sim.h"

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliProgram : CliTest {
    Module_Sim simulator;
    QProcess& sim = simulator.Process(); // the tests that follow its log read its channels themselves
    QString port;

    void TearDown() override { simulator.Kill(); }
    void Start_Sim(const QStringList& args) {
        port = simulator.Start(args);
        ASSERT_TRUE(port.startsWith("/dev/")) << "no path printed: " << port.toStdString();
    }
    // A type 0 animation whose end marker is in frame endFrame (-1: none).
    void Make_File(const std::string& path, int endFrame) {
        for (int f = 0; f < 200; ++f)
            Frame_Set_Pixel(ucWorkspace + f * FRAME_BYTES, f % 8, (f / 8) % 8, 1);
        if (endFrame >= 0) ucTransition[endFrame] = END_MARKER;
        Save_Project(path);
    }
    // Ends the simulator (its standard input closes) and returns what --verbose logged.
    QString Sim_Log() {
        EXPECT_TRUE(simulator.Finish());
        return simulator.Log();
    }
};
