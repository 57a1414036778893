// The recovery file with the largest project (version 2, eight modules, 977968 bytes): one write of
// it (pack, temporary file, rename) against its floor, the same bytes written by the system's own
// calls to a temporary file beside it and renamed over it, and apart against one bare write() to
// an existing file; and the check that runs after every user event (digest and compare, nothing to
// write) against one copy of the same bytes. Every buffer of the baselines is on a 64-byte
// boundary; every figure is wall time. Save of the same animation is timed too, for scale (its
// floors are in bench_project).
#include "editor_main.h"

#include "app/panels.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

Answer answer;
std::string rawPath, replacedPath;
const long LENGTH = Project_File_Length(2, 7);
bench_ratio::Aligned_Bytes image(static_cast<std::size_t>(LENGTH)), copy(static_cast<std::size_t>(LENGTH));

void Prepare(const std::string& dir) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
    unsigned seed = 12345;
    for (auto& b : ucWorkspace) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    rawPath = dir + "/raw.qob";
    replacedPath = dir + "/replaced.qob";
    answer.path = dir + "/saved.qob";
    SetPopupHandler(&answer);
    Project_Pack_Current(image.data());
}

void BM_RecoveryWrite(benchmark::State& state) {
    for (auto _ : state) {
        ++ucWorkspace[0]; // each write has something new
        if (!Recovery_Write()) state.SkipWithError("recovery write failed");
    }
}
BENCHMARK(BM_RecoveryWrite)->UseRealTime();

// The recovery write's floor: a temporary file beside the target, one write(), close(), rename().
void BM_WriteReplace(benchmark::State& state) {
    for (auto _ : state) {
        std::string temporary = replacedPath + ".XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        bool ok = fd >= 0 && ::write(fd, image.data(), static_cast<std::size_t>(LENGTH)) == LENGTH;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.c_str(), replacedPath.c_str()) == 0;
        if (!ok) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteReplace)->UseRealTime();

// One bare write() of the same bytes over an existing file of that length (not truncated: ext4
// flushes a file truncated and written again at its close).
void BM_WriteOneCall(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = ::open(rawPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, image.data(), static_cast<std::size_t>(LENGTH)) != LENGTH) state.SkipWithError("write failed");
        ::close(fd);
    }
}
BENCHMARK(BM_WriteOneCall)->UseRealTime();

// After every user event: the digest of what a save would write, compared with those of what is
// open and of the file.
void BM_UnsavedCheck(benchmark::State& state) {
    Recovery_Write();
    for (auto _ : state) Unsaved_Check();
}
BENCHMARK(BM_UnsavedCheck)->UseRealTime();

void BM_CopyOnce(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), static_cast<std::size_t>(LENGTH));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyOnce)->UseRealTime();

void BM_Save(benchmark::State& state) {
    for (auto _ : state) {
        Save();
        state.PauseTiming();
        ProcessSystemEvents();
        state.ResumeTiming();
    }
    if (answer.messages) state.SkipWithError("save failed");
}
BENCHMARK(BM_Save)->UseRealTime();

RATIO_PAIR(BM_RecoveryWrite, BM_WriteReplace);
static bench_ratio::Pair recoveryBare("BM_RecoveryWrite", "BM_WriteOneCall");
RATIO_PAIR(BM_UnsavedCheck, BM_CopyOnce);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    // The benchmark's recovery files go to a folder of its own, never the user's.
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    const int code = Run_With_Editor(argc, argv, [&] {
        Prepare(dir.path().toStdString());
        Recovery_Start();
        if (Recovery_Path().empty()) {
            std::fprintf(stderr, "no recovery file in %s\n", dir.path().toUtf8().constData());
            return false;
        }
        return true;
    });
    Recovery_Stop(); // its lock goes before its folder does
    return code;
}
