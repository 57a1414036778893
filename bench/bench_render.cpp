// A full redraw of eight modules against the bare copies of the same 512 LED images. Two random
// frames take turns, so that every redraw changes what the canvases show; a redraw of a frame that
// is already shown is measured too. Posted events (repaints) are handled between iterations,
// outside the timing, so that no queue builds up; the baseline has the same eight canvases repainted
// after its copies, so that both sides start each iteration with the caches the repaint leaves.
#include "editor_main.h"

#include "app/panels.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"

#include <QImage>
#include <QWidget>

#include <cstring>
#include <vector>

namespace {

void Fill_Frames() {
    iModuleCount = 7;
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
    Fill_Frames();
    for (auto _ : state) {
        iFrame ^= 1;
        Show_Display(0);
        Settle(state);
    }
}
BENCHMARK(BM_ShowDisplay);

void BM_ShowDisplayUnchanged(benchmark::State& state) {
    Fill_Frames();
    Show_Display(0);
    for (auto _ : state) {
        Show_Display(0);
        Settle(state);
    }
}
BENCHMARK(BM_ShowDisplayUnchanged);

// The same 512 rectangles of 12 x 12 pixels, copied scanline by scanline between plain images.
void BM_BareCopies(benchmark::State& state) {
    Fill_Frames();
    const QImage& sheet = *GetBitmapImage(iPaletteFade[0]);
    std::vector<QImage> modules(8, QImage(128, 128, QImage::Format_RGB32));
    for (auto& m : modules) m.fill(0);
    for (auto _ : state) {
        iFrame ^= 1;
        for (int m = 0; m < 8; ++m) {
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
        for (int m = 0; m < 8; ++m) GetCtrlWidget(iPanelMain, iModule[m])->update();
        ProcessSystemEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareCopies);
RATIO_PAIR(BM_ShowDisplay, BM_BareCopies);
RATIO_PAIR(BM_ShowDisplayUnchanged, BM_BareCopies);

} // namespace

int main(int argc, char** argv) { return Run_With_Editor(argc, argv); }
