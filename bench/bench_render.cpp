// A full redraw of 1, 4 and 8 modules against the bare copies of the same 64, 256 and 512 LED
// images. Two random frames take turns, so that every redraw changes what the canvases show; a
// redraw of a frame that is already shown is measured too. Posted events (repaints) are handled
// between iterations, outside the timing, so that no queue builds up; the baseline has the same
// canvases repainted after its copies, so that both sides start each iteration with the caches the
// repaint leaves. Wall time.
#include "editor_main.h"

#include "app/panels.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "wiring/catalogue.h"

#include <QImage>
#include <QWidget>

#include <cstring>
#include <vector>

namespace {

// The module count as the editor's control sets it, and two random frames.
void Fill_Frames(int modules) {
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, modules - 1);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
    unsigned seed = 12345;
    for (int f = 0; f < 2; ++f) {
        iFrame = f;
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 8; ++y) {
                seed = seed * 1103515245u + 12345u;
                Set_Pixel(x, y, static_cast<unsigned char>((seed >> 16) & 7));
            }
    }
    iFrame = 0;
}

void Settle(benchmark::State& state) {
    state.PauseTiming();
    ProcessSystemEvents();
    state.ResumeTiming();
}

void BM_ShowDisplay(benchmark::State& state) {
    Fill_Frames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        iFrame ^= 1;
        Show_Display(0);
        Settle(state);
    }
}
BENCHMARK(BM_ShowDisplay)->UseRealTime()->Arg(1)->Arg(4)->Arg(8);

void BM_ShowDisplayUnchanged(benchmark::State& state) {
    Fill_Frames(static_cast<int>(state.range(0)));
    Show_Display(0);
    for (auto _ : state) {
        Show_Display(0);
        Settle(state);
    }
}
BENCHMARK(BM_ShowDisplayUnchanged)->UseRealTime()->Arg(1)->Arg(4)->Arg(8);

// The same 64 rectangles of 12 x 12 pixels a module, copied scanline by scanline between plain images.
void BM_BareCopies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Fill_Frames(count);
    const QImage& sheet = *GetBitmapImage(iPaletteFade[0]);
    std::vector<QImage> modules(static_cast<std::size_t>(count), QImage(128, 128, QImage::Format_RGB32));
    for (auto& m : modules) m.fill(0);
    for (auto _ : state) {
        iFrame ^= 1;
        for (int m = 0; m < count; ++m) {
            uchar* dst = modules[m].bits();
            const qsizetype dstStride = modules[m].bytesPerLine();
            for (int j = 0; j < 8; ++j)
                for (int r = 0; r < 8; ++r) {
                    const int p = Get_Pixel(8 * m + j, r);
                    for (int line = 0; line < 12; ++line)
                        std::memcpy(dst + (16 * r + 2 + line) * dstStride + (16 * j + 2) * 4,
                                    sheet.constScanLine(2 + line) + (16 * p + 2) * 4, 12 * 4);
                }
            benchmark::DoNotOptimize(dst);
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (int m = 0; m < count; ++m) GetCtrlWidget(iPanelMain, iModule[m])->update();
        ProcessSystemEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareCopies)->UseRealTime()->Arg(1)->Arg(4)->Arg(8);

const bench_ratio::Pair ratios[] = {
    {"BM_ShowDisplay/1", "BM_BareCopies/1"},          {"BM_ShowDisplay/4", "BM_BareCopies/4"},
    {"BM_ShowDisplay/8", "BM_BareCopies/8"},          {"BM_ShowDisplayUnchanged/1", "BM_BareCopies/1"},
    {"BM_ShowDisplayUnchanged/4", "BM_BareCopies/4"}, {"BM_ShowDisplayUnchanged/8", "BM_BareCopies/8"},
};

} // namespace

int main(int argc, char** argv) { return Run_With_Editor(argc, argv); }
