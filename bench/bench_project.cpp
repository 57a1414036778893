// Load and Save of the largest project file (version 2, eight modules, 977968 bytes) against moving
// the same bytes with the system's own calls into and out of a buffer on a 64-byte boundary: Load
// against one read(); Save against its durable floor (a temporary file beside the target, one
// write(), fdatasync(), rename() over the target) and, apart, against one bare write() to the
// target. The Load of a one-module file (version 2, 131080 bytes) against the largest's. Two more
// against the one read: the read plus the one redraw that every load makes (Load's floor), and
// reading one row block per call. Every figure is wall time (Save spends most of its time waiting
// for the disk); posted events are handled between iterations, outside the timing, so that no
// queue builds up.
#include "editor_main.h"

#include "app/panels.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Answer answer;
std::string filePath, onePath, copyPath, rawPath;
const long LENGTH = Project_File_Length(2, 7);

void Prepare(const std::string& dir) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
    unsigned seed = 12345;
    for (auto& b : ucWorkspace) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    for (int f = 0; f < STORE_FRAMES; ++f) {
        ucTransition[f] = static_cast<unsigned char>(f % 62);
        ucPalette[f] = static_cast<unsigned char>(f % 64);
    }
    filePath = dir + "/largest.qob";
    onePath = dir + "/one.qob";
    copyPath = dir + "/copy.qob";
    rawPath = dir + "/raw.qob";
    SetPopupHandler(&answer);
    answer.path = filePath;
    Save();
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 0);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
    answer.path = onePath;
    Save();
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
}

// The largest file's bytes, on a 64-byte boundary.
bench_ratio::Aligned_Bytes bytes(static_cast<std::size_t>(LENGTH));

bool Read_All(const std::string& path, unsigned char* to) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::read(fd, to, static_cast<std::size_t>(LENGTH)) == LENGTH;
    return ::close(fd) == 0 && ok;
}

void Settle(benchmark::State& state) {
    state.PauseTiming();
    ProcessSystemEvents();
    state.ResumeTiming();
}

void BM_Load(benchmark::State& state) {
    answer.path = filePath;
    for (auto _ : state) {
        Load();
        Settle(state);
    }
    if (answer.messages || iModuleCount != 7 || iHardwareTyp != 1) state.SkipWithError("load failed");
}
BENCHMARK(BM_Load)->UseRealTime();

void BM_LoadOneModule(benchmark::State& state) {
    answer.path = onePath;
    for (auto _ : state) {
        Load();
        Settle(state);
    }
    if (answer.messages || iModuleCount != 0 || iHardwareTyp != 1) state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadOneModule)->UseRealTime();

void BM_Save(benchmark::State& state) {
    answer.path = copyPath;
    for (auto _ : state) {
        Save();
        Settle(state);
    }
    if (answer.messages) state.SkipWithError("save failed");
}
BENCHMARK(BM_Save)->UseRealTime();

// One read() of the whole file into the aligned buffer.
void BM_ReadWhole(benchmark::State& state) {
    for (auto _ : state) {
        if (!Read_All(filePath, bytes.data())) state.SkipWithError("read failed");
        benchmark::ClobberMemory();
        Settle(state);
    }
}
BENCHMARK(BM_ReadWhole)->UseRealTime();

// What every load does besides taking the bytes apart: the one read and the one redraw. Load's floor.
void BM_ReadRedraw(benchmark::State& state) {
    for (auto _ : state) {
        if (!Read_All(filePath, bytes.data())) state.SkipWithError("read failed");
        Show_Display(0);
        benchmark::ClobberMemory();
        Settle(state);
    }
}
BENCHMARK(BM_ReadRedraw)->UseRealTime();

// The frame records as 8 x 5041 reads of one row block each, the header and the tail in pieces.
void BM_ReadRowByRow(benchmark::State& state) {
    for (auto _ : state) {
        const int file = CVI_OpenFile(filePath.c_str(), FILE_READ, FILE_OPEN_AS_IS, 0);
        long count = CVI_ReadFile(file, bytes.data(), 14);
        for (int row = 0; row < 8 * FRAMES_TYPE_1; ++row) count += CVI_ReadFile(file, ucWorkspace + row * ROW_BYTES, 24);
        count += CVI_ReadFile(file, ucTransition, FRAMES_TYPE_1);
        count += CVI_ReadFile(file, ucPalette, FRAMES_TYPE_1);
        if (count != LENGTH) state.SkipWithError("read failed");
        CVI_CloseFile(file);
        benchmark::ClobberMemory();
        Settle(state);
    }
}
BENCHMARK(BM_ReadRowByRow)->UseRealTime();

// Save's durable floor: the same bytes written whole to a new file beside the target, put on the
// disk with fdatasync() and renamed over the target, as Save replaces a file.
void BM_WriteDurable(benchmark::State& state) {
    for (auto _ : state) {
        std::string temporary = copyPath + ".XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), static_cast<std::size_t>(LENGTH)) == LENGTH;
        ok = ok && ::fdatasync(fd) == 0;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.c_str(), copyPath.c_str()) == 0;
        if (!ok) state.SkipWithError("write failed");
        Settle(state);
    }
}
BENCHMARK(BM_WriteDurable)->UseRealTime();

// One bare write() of the same bytes over an existing file of that length, from its start: what
// the write costs before anything makes it durable. No truncation: on ext4 a file truncated and
// written again is flushed at its close (auto_da_alloc), which is no longer a bare write.
void BM_WriteBare(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = ::open(rawPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), static_cast<std::size_t>(LENGTH)) == LENGTH;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        if (!ok) state.SkipWithError("write failed");
        Settle(state);
    }
}
BENCHMARK(BM_WriteBare)->UseRealTime();

RATIO_PAIR(BM_Load, BM_ReadWhole);
RATIO_PAIR(BM_LoadOneModule, BM_Load);
RATIO_PAIR(BM_ReadRedraw, BM_ReadWhole);
RATIO_PAIR(BM_ReadRowByRow, BM_ReadWhole);
RATIO_PAIR(BM_Save, BM_WriteDurable);
static bench_ratio::Pair saveBare("BM_Save", "BM_WriteBare");

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    return Run_With_Editor(argc, argv, [&] {
        if (!dir.isValid()) return false;
        Prepare(dir.path().toStdString());
        if (answer.messages || !bytes.data() || !Read_All(filePath, bytes.data())) {
            std::fprintf(stderr, "could not write %s\n", filePath.c_str());
            return false;
        }
        return true;
    });
}
