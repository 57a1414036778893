// A transform over every frame of the largest animation (5041 frames, eight modules) against one
// pass over the same store bytes; each transform also against the 50 ms it may take.
#include "ratio.h"

#include "document/store.h"
#include "document/transform.h"

#include <cstring>
#include <random>

namespace {

constexpr std::size_t kStoreBytes = static_cast<std::size_t>(FRAMES_TYPE_1) * FRAME_BYTES;

void Fill_Store() {
    iMaxFrames = FRAMES_TYPE_1;
    iModuleCount = 7;
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < kStoreBytes; ++i)
        ucWorkspace[i] = static_cast<unsigned char>(rng());
}

void Run(benchmark::State& state, const Transform& t, const Region* region) {
    Fill_Store();
    for (auto _ : state) {
        Transform_Store(t, region, 0, FRAMES_TYPE_1 - 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStoreBytes));
}

void BM_FlipHorizontal(benchmark::State& state) {
    Run(state, {.kind = TRANSFORM_FLIP_H}, nullptr);
}
void BM_RotateEachModule(benchmark::State& state) {
    Run(state, {.kind = TRANSFORM_ROTATE_CW, .eachModule = true}, nullptr);
}
void BM_InvertRegion(benchmark::State& state) {
    const Region across{5, 1, 37, 6}; // crosses five module boundaries
    Run(state, {.kind = TRANSFORM_INVERT}, &across);
}
void BM_ReplaceColour(benchmark::State& state) {
    Run(state, {.kind = TRANSFORM_REPLACE, .from = 3, .to = 5}, nullptr);
}

// The floor: every byte of the store read and written once (an XOR that changes each byte).
void BM_StorePass(benchmark::State& state) {
    Fill_Store();
    for (auto _ : state) {
        for (std::size_t i = 0; i < kStoreBytes; ++i)
            ucWorkspace[i] = static_cast<unsigned char>(ucWorkspace[i] ^ 0x5A);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStoreBytes));
}

} // namespace

BENCHMARK(BM_FlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateEachModule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePass)->Unit(benchmark::kMillisecond);
RATIO_PAIR(BM_FlipHorizontal, BM_StorePass);
RATIO_PAIR(BM_RotateEachModule, BM_StorePass);
RATIO_PAIR(BM_InvertRegion, BM_StorePass);
RATIO_PAIR(BM_ReplaceColour, BM_StorePass);
RATIO_FIXED(BM_FlipHorizontal, "flip h / 50 ms", [] { return 0.050; });
RATIO_FIXED(BM_RotateEachModule, "rotate each module / 50 ms", [] { return 0.050; });

RATIO_MAIN()
