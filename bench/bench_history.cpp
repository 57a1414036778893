// The edit history on the largest animation (type 1, eight modules, 5041 frames of random pixels):
// recording an entry for a one-LED stroke against one memcpy of the frame it changed, recording an
// insert at frame 0 against one memcpy of the bytes the insert moved, a step back (undo snapshot,
// the state brought back, one redraw) against the 20 ms budget, taken 1,000 times in a row, and
// the memory 1,000 of each action take (the history's own count, and the process's resident
// memory over what it was with the history just started).
#include "editor_main.h"

#include "display/renderer.h"
#include "document/history.h"
#include "document/shift.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr std::size_t RECORD = FRAME_BYTES + 2;
constexpr std::size_t STORE_RECORDS = static_cast<std::size_t>(FRAMES_TYPE_1) * RECORD;

void Settle(benchmark::State& state) {
    state.PauseTiming();
    ProcessSystemEvents();
    state.ResumeTiming();
}

void Fill_Random(unsigned seed) {
    std::mt19937 random(seed);
    for (auto& b : ucWorkspace)
        b = static_cast<unsigned char>(random());
    for (int f = 0; f < STORE_FRAMES; ++f) {
        ucTransition[f] = static_cast<unsigned char>(1 + random() % 61);
        ucPalette[f] = static_cast<unsigned char>(random() % 64);
    }
}

// The largest animation, the history started on it.
void Largest(unsigned seed) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    Fill_Random(seed);
    iFrame = 0;
    Show_Display(0);
    History_Start("Start");
}

long Resident_Bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

void Insert_At_Zero() {
    iFrame = 0;
    Frame_Insert(1);
}

// ---- Recording -------------------------------------------------------------------------------------

void BM_RecordStroke(benchmark::State& state) {
    Largest(1);
    iFrame = 2000;
    int cell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Set_Pixel(cell % 64, (cell / 64) % 8, static_cast<unsigned char>(1 + cell % 7));
        ++cell;
        state.ResumeTiming();
        History_Record_Frame("Stroke (1 LED) in frame 2000");
    }
    state.counters["entries"] = History_Count();
}

void BM_MemcpyStrokeFrame(benchmark::State& state) {
    alignas(64) unsigned char from[RECORD], to[RECORD];
    std::memset(from, 0x5A, sizeof from);
    for (auto _ : state) {
        std::memcpy(to, from, sizeof to);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}

void BM_RecordInsertAtZero(benchmark::State& state) {
    Largest(2);
    int inserts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Random frames keep coming in at the end, so every insert moves 5040 frames of pixels.
        if (++inserts % 500 == 0) {
            Fill_Random(100 + static_cast<unsigned>(inserts));
            History_Record("Refill");
        }
        Insert_At_Zero();
        state.ResumeTiming();
        History_Record("Insert 1 frame at 0");
    }
}

// The heaviest record: every frame new (a load of another file), and the oldest entries going.
void BM_RecordLoad(benchmark::State& state) {
    Largest(5);
    unsigned seed = 50;
    for (auto _ : state) {
        state.PauseTiming();
        Fill_Random(seed++);
        state.ResumeTiming();
        History_Record("Load");
    }
    state.counters["dropped"] = static_cast<double>(History_Dropped());
}

void BM_MemcpyInsertBytes(benchmark::State& state) {
    std::vector<unsigned char> from(STORE_RECORDS, 0x5A), to(STORE_RECORDS, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), STORE_RECORDS - RECORD);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// ---- Going back ------------------------------------------------------------------------------------

// 1,000 inserts at frame 0 recorded, then one step back per iteration, 1,000 iterations: the whole
// way back one at a time. Each step takes the undo snapshot, brings the state back and redraws.
void BM_StepBack(benchmark::State& state) {
    Largest(3);
    for (int i = 0; i < 1000; ++i) {
        Insert_At_Zero();
        History_Record("Insert 1 frame at 0");
    }
    Show_Display(0);
    ProcessSystemEvents();
    for (auto _ : state) {
        if (History_Marker() == 0) {
            state.PauseTiming();
            History_Go(History_Count() - 1);
            ProcessSystemEvents();
            state.ResumeTiming();
        }
        History_Step(-1);
        Settle(state);
    }
}

// ---- Memory ----------------------------------------------------------------------------------------

// Runs action 1,000 times, each recorded as the editor records it, from a history just started on
// the largest animation; reports the history's own count and the growth of the resident memory.
template <typename Action> void Memory_Of(benchmark::State& state, Action action) {
    for (auto _ : state) {
        Largest(4);
        const long resident = Resident_Bytes();
        const long counted = History_Bytes();
        for (int i = 0; i < 1000; ++i)
            action(i);
        state.counters["history_MB"] = static_cast<double>(History_Bytes() - counted) / (1 << 20);
        state.counters["resident_MB"] = static_cast<double>(Resident_Bytes() - resident) / (1 << 20);
        state.counters["entries"] = History_Count();
        state.counters["dropped"] = static_cast<double>(History_Dropped());
    }
}

void BM_MemoryInserts(benchmark::State& state) {
    Memory_Of(state, [](int) {
        Insert_At_Zero();
        History_Record("Insert 1 frame at 0");
    });
}

void BM_MemoryStrokes(benchmark::State& state) {
    Memory_Of(state, [](int i) {
        iFrame = (i * 37) % FRAMES_TYPE_1;
        Set_Pixel(i % 64, i % 8, static_cast<unsigned char>(1 + i % 7));
        History_Record_Frame("Stroke (1 LED)");
    });
}

void BM_MemoryShifts(benchmark::State& state) {
    Memory_Of(state, [](int i) {
        iFrame = i % FRAMES_TYPE_1;
        Shift_Frame(DIR_LEFT);
        History_Record_Frame("Shift left");
    });
}

void BM_MemoryHolds(benchmark::State& state) {
    Memory_Of(state, [](int i) {
        iFrame = (i * 11) % FRAMES_TYPE_1;
        ucTransition[iFrame] = static_cast<unsigned char>((ucTransition[iFrame] & 0xC0) | (i % 62));
        History_Record_Frame("Set hold");
    });
}

void BM_MemoryPastes(benchmark::State& state) {
    Memory_Of(state, [](int i) {
        if (i == 0) {
            iFrame = 0;
            Frame_Copy(10);
        }
        iFrame = (i * 13) % (FRAMES_TYPE_1 - 10);
        Frame_Paste();
        History_Record("Paste 10 frames");
    });
}

// The worst: every entry a whole new animation (a load of another file), here 200 of them, enough
// to fill the budget. The oldest go.
void BM_MemoryLoads(benchmark::State& state) {
    Memory_Of(state, [](int i) {
        if (i >= 200) return;
        Fill_Random(1000 + static_cast<unsigned>(i));
        History_Record("Load");
    });
}

} // namespace

// The memory figures first, the inserts before anything else grew the heap.
BENCHMARK(BM_MemoryInserts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryStrokes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryShifts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryHolds)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPastes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryLoads)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyStrokeFrame);
BENCHMARK(BM_RecordInsertAtZero)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyInsertBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordLoad)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBack)->Iterations(1000)->Unit(benchmark::kMicrosecond);

RATIO_PAIR(BM_RecordStroke, BM_MemcpyStrokeFrame);
RATIO_PAIR(BM_RecordInsertAtZero, BM_MemcpyInsertBytes);
RATIO_FIXED(BM_RecordLoad, "the 20 ms budget", [] { return 0.020; });
RATIO_FIXED(BM_StepBack, "the 20 ms budget", [] { return 0.020; });

int main(int argc, char** argv) {
    return Run_With_Editor(argc, argv);
}
