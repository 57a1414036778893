// Benchmark main for programs that need the editor started headless first, as the program starts
// it before its event loop; the results are printed with their ratios.
#pragma once

#include "ratio.h"

#include "app/panels.h"
#include "platform/ui/ui.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <string>

// Answers the file dialog with one path at once and confirms every question; a message would mean
// the run went wrong.
struct Answer : PopupHandler {
    std::string path;
    int messages = 0;
    void message(const std::string&, const std::string&) override { ++messages; }
    bool confirm(const std::string&, const std::string&) override { return true; }
    int fileSelect(const FileSelectRequest&, std::string& chosen) override {
        chosen = path;
        return FILE_SELECT_EXISTING;
    }
};

// Starts the editor, runs prepare (if any; false ends with status 1), then the benchmarks.
template <typename Prepare> int Run_With_Editor(int argc, char** argv, Prepare prepare) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    static char* args[] = {argv[0], nullptr};
    if (InitCVIRTE(nullptr, args, nullptr) == 0) return 1;
    SetResourceSearchPath(QCoreApplication::applicationDirPath().toStdString());
    if (App_Startup(1, args) != 0) return 1;
    if (!prepare()) return 1;
    bench_ratio::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

inline int Run_With_Editor(int argc, char** argv) {
    return Run_With_Editor(argc, argv, [] { return true; });
}
