// A full type 1 transfer of one module to the simulated module on the virtual clock, per page,
// against building the same 1024 packets alone into the transfer buffer.
#include "editor_main.h"

#include "app/panels.h"
#include "device/programming.h"
#include "document/store.h"
#include "platform/os/os.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb_sim.h"
#include "project/project_file.h"


namespace {

constexpr int PAGES = 1024;

void Fill_Store() {
    unsigned seed = 4242;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    for (auto& b : ucWorkspace) b = next();
    for (auto& t : ucTransition) {
        t = next();
        if ((t & HOLD_MASK) == END_MARKER) t ^= 1;
    }
    for (auto& p : ucPalette) p = next() & 63;
}

// Hardware type 1 as its callback sets it, without going through the ring.
void Use_Type_One() {
    iHardwareTyp = 1;
    iMaxFrames = FRAMES_TYPE_1;
}

void BM_ProgramPerPage(benchmark::State& state) {
    Use_Type_One();
    Fill_Store();
    Use_Virtual_Clock(true);
    SimModule sim(1);
    Usb_Set_Backend(&sim);
    for (auto _ : state) {
        sim.packets.clear();
        Program(0);
        if (sim.packets.size() != PAGES) state.SkipWithError("transfer incomplete");
    }
    Usb_Set_Backend(nullptr);
    Use_Virtual_Clock(false);
    state.SetItemsProcessed(state.iterations() * PAGES);
}
BENCHMARK(BM_ProgramPerPage)->Unit(benchmark::kMillisecond);

void BM_BuildPacketsOnly(benchmark::State& state) {
    Use_Type_One();
    Fill_Store();
    // The same source the transfer reads, so the baseline builds exactly its packets.
    const Stream_Source src = Stream_Source_Now(0);
    for (auto _ : state) {
        Stream_Position pos;
        for (int page = 0; page < PAGES; ++page) {
            Build_Packet(sBuffer, page, pos, src);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(sBuffer[133]);
    }
    state.SetItemsProcessed(state.iterations() * PAGES);
}
BENCHMARK(BM_BuildPacketsOnly)->Unit(benchmark::kMillisecond);
RATIO_PAIR(BM_ProgramPerPage, BM_BuildPacketsOnly);

} // namespace

int main(int argc, char** argv) { return Run_With_Editor(argc, argv); }
