// Cost of an undo snapshot against one plain memcpy of the same number of bytes between buffers on
// 64-byte boundaries, and of a flood fill over the widest grid. Wall time.
#include "ratio.h"

#include "document/draw.h"
#include "document/store.h"
#include "document/undo.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kSnapshotBytes = static_cast<std::size_t>(FRAMES_TYPE_1) * (FRAME_BYTES + 2);

void BM_Undo(benchmark::State& state) {
    iMaxFrames = FRAMES_TYPE_1;
    std::memset(ucWorkspace, 0x5A, sizeof ucWorkspace);
    std::memset(ucTransition, 0x21, sizeof ucTransition);
    std::memset(ucPalette, 0x03, sizeof ucPalette);
    Undo(); // the snapshot pages are touched before timing starts
    for (auto _ : state) {
        Undo();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSnapshotBytes));
}

void BM_MemcpyBaseline(benchmark::State& state) {
    bench_ratio::Aligned_Bytes from(kSnapshotBytes), to(kSnapshotBytes);
    std::memset(from.data(), 0x5A, kSnapshotBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kSnapshotBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSnapshotBytes));
}

// The whole 64 x 8 grid of an empty frame, alternating the pen so that every fill covers it all.
void BM_FloodFill(benchmark::State& state) {
    iModuleCount = 7;
    unsigned char* frame = ucWorkspace;
    std::memset(frame, 0, FRAME_BYTES);
    unsigned char pen = 3;
    for (auto _ : state) {
        Flood_Fill(frame, Active_Width(), 17, 4, pen, ucFillInfo);
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
        pen ^= 3;
    }
    if (Frame_Get_Pixel(frame, 63, 7) != (pen ^ 3)) state.SkipWithError("fill did not cover the grid");
}

} // namespace

BENCHMARK(BM_Undo)->UseRealTime();
BENCHMARK(BM_MemcpyBaseline)->UseRealTime();
BENCHMARK(BM_FloodFill)->UseRealTime()->Unit(benchmark::kMicrosecond);
RATIO_PAIR(BM_Undo, BM_MemcpyBaseline);

RATIO_MAIN()
