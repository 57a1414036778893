// Running the built qobrista-cli as a separate program, and making and reading project files with
// the editor's own code in the test process.
#pragma once

#include "app/panels.h"
#include "document/store.h"
#include "project/project_file.h"
#include "support/editor.h"
#include "support/support.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

struct Cli_Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

inline QString Cli_Path() {
    return QString::fromStdString(BinDir()) + "/qobrista-cli";
}

// Runs qobrista-cli with args to its end (bounded, so a hang fails the test instead of blocking it).
inline Cli_Run Run_Cli(const QStringList& args) {
    Cli_Run run;
    QProcess process;
    process.start(Cli_Path(), args);
    EXPECT_TRUE(process.waitForStarted(10000)) << "cannot start " << Cli_Path().toStdString();
    EXPECT_TRUE(process.waitForFinished(120000))
        << "qobrista-cli did not finish: " << args.join(' ').toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

struct CliTest : ::testing::Test {
    std::string dir;

    void SetUp() override {
        ASSERT_TRUE(QFileInfo(Cli_Path()).isExecutable()) << "build the qobrista-cli target";
        ASSERT_EQ(StartEditor(), 0);
        Popups().clear();
        dir = TempDir();
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    QString QPath(const std::string& name) const { return QString::fromStdString(Path(name)); }

    // The animation in the test process takes a hardware type and a chain length, as the controls do.    // Saves the test process's animation with the editor's Save.
    void Save_Project(const std::string& path) {
        Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
        Save();
        ASSERT_TRUE(Popups().messages.empty()) << Popups().messages[0].second;
        ASSERT_TRUE(QFileInfo(QString::fromStdString(path)).isFile());
    }
    // Loads a file into the test process with the editor's Load; false when it reported an error.
    bool Load_Project(const std::string& path) {
        Popups().messages.clear();
        Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, path});
        Load();
        return Popups().messages.empty();
    }
};
