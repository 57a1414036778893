// Test main: headless Qt, settings, state and run-time folders of its own, the run-time initialised
// once, and pop-ups answered by the recorder.
#include "support/support.h"

#include <gmock/gmock.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Remembered settings (QSettings) go to a folder of this process alone, never the user's; the
    // programs a test starts inherit it.
    static QTemporaryDir config;
    if (!config.isValid()) return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Recovery files and save copies of tests (and of the programs they start) never reach the
    // user's own state folder.
    static QTemporaryDir state;
    if (!state.isValid()) return 2;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // Qt's run-time folder too (else a shared /tmp/runtime-USER, made by whichever test comes first).
    static QTemporaryDir runtime;
    if (!runtime.isValid()) return 2;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The suite's texts are the program's own words as written, whatever language the machine
    // speaks (the translation tests name theirs); the programs a test starts inherit it.
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    ::testing::InitGoogleMock(&argc, argv);
    static std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    if (InitCVIRTE(nullptr, args.data(), nullptr) == 0) return 2;
    SetPopupHandler(&Popups());
    return RUN_ALL_TESTS();
}
