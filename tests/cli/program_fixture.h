// Running qobrista-cli program against the module simulator on a pseudo-terminal: the simulator
// started with its options, and project files that fill a known number of pages.
#pragma once

#include "cli/cli_fixture.h"

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliProgram : CliTest {
    QProcess sim;
    QString port;

    void TearDown() override {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(10000);
        }
    }
    void Start_Sim(const QStringList& args) {
        sim.start(QString::fromStdString(BinDir()) + "/qobrista-module-sim", args);
        ASSERT_TRUE(sim.waitForStarted(10000));
        while (!sim.canReadLine())
            ASSERT_TRUE(sim.waitForReadyRead(10000)) << "no path printed";
        port = QString::fromUtf8(sim.readLine().trimmed());
        ASSERT_TRUE(port.startsWith("/dev/")) << port.toStdString();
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
        sim.closeWriteChannel();
        EXPECT_TRUE(sim.waitForFinished(10000));
        return QString::fromUtf8(sim.readAllStandardError());
    }
};
