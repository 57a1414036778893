// Drawing as a user drags: a stroke across all 64 columns of eight modules replayed as mouse-move
// events on the pressed canvas (the time per event, against one full redraw: a stroke event may
// cost at most one redraw), and the frame strip's redraw on a frame change with 5041 frames
// (against its 2 ms budget). Posted repaints are handled between iterations, outside the timing.
#include "editor_main.h"

#include "app/panels.h"
#include "display/frame_view.h"
#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "wiring/catalogue.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

void Settle(benchmark::State& state) {
    state.PauseTiming();
    ProcessSystemEvents();
    state.ResumeTiming();
}

void Use_Eight_Modules() {
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
}

void Fill_Frames(int frames) {
    unsigned seed = 987654321u;
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < FRAME_BYTES; ++i) {
            seed = seed * 1103515245u + 12345u;
            ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(seed >> 16);
        }
}

void Send(QWidget* canvas, QEvent::Type type, Qt::MouseButton button, int column, int row) {
    const QPoint local(16 * column + 8, 16 * row + 8);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, canvas->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// One event per column: the stroke goes from column 0 to 63 and back along row 3.
void BM_StrokeMoveEvent(benchmark::State& state) {
    Use_Eight_Modules();
    QWidget* canvas = GetCtrlWidget(iPanelMain, iModule[0]);
    Send(canvas, QEvent::MouseButtonPress, Qt::LeftButton, 0, 3);
    int column = 0, step = 1;
    for (auto _ : state) {
        column += step;
        if (column == 63 || column == 0) step = -step;
        Send(canvas, QEvent::MouseMove, Qt::NoButton, column, 3);
        Settle(state);
    }
    Send(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, column, 3);
    state.counters["us_per_event"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StrokeMoveEvent)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_OneRedraw(benchmark::State& state) {
    Use_Eight_Modules();
    Fill_Frames(2);
    for (auto _ : state) {
        iFrame ^= 1;
        Show_Display(0);
        Settle(state);
    }
    iFrame = 0;
}
BENCHMARK(BM_OneRedraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FrameStripRedraw(benchmark::State& state) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    Use_Eight_Modules();
    Fill_Frames(iMaxFrames);
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 1) % iMaxFrames;
        Frame_Strip_Draw(frame);
        Settle(state);
    }
}
BENCHMARK(BM_FrameStripRedraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

RATIO_PAIR(BM_StrokeMoveEvent, BM_OneRedraw);
RATIO_FIXED(BM_FrameStripRedraw, "the 2 ms budget", [] { return 0.002; });

int main(int argc, char** argv) {
    return Run_With_Editor(argc, argv);
}
