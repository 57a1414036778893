// Programming one module. On the virtual clock: the CPU time of a full type 1 transfer to the
// simulated module, per page, against building the same 1024 packets alone into the transfer
// buffer. In real time against the module simulator on a pseudo-terminal: a full type 0 and type 1
// module under standard pacing against the pacing's own 105 ms a page, and under fast pacing
// against standard pacing from the same run (each page's answer waiting at once, and 5 ms late).
#include "editor_main.h"

#include "app/panels.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "document/store.h"
#include "platform/os/os.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb.h"
#include "platform/usb/usb_sim.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <string>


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
BENCHMARK(BM_ProgramPerPage)->UseRealTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_BuildPacketsOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
RATIO_PAIR(BM_ProgramPerPage, BM_BuildPacketsOnly);

// ---- Real time against the simulator on a pseudo-terminal ----------------------------------------

// A question during a measured transfer would block on a dialog: every one is answered no and
// counted, and the transfer then counts as failed.
struct Counting_Popups : PopupHandler {
    int seen = 0;
    void message(const std::string&, const std::string&) override { ++seen; }
    bool confirm(const std::string&, const std::string&) override {
        ++seen;
        return false;
    }
    int fileSelect(const FileSelectRequest&, std::string&) override { return FILE_SELECT_CANCELLED; }
};

// The serial back end, noting when the first page packet goes out, so the pages can be timed
// apart from the identification.
struct Page_Clock : UsbBackend {
    UsbBackend& serial = *Usb_Serial_Backend();
    std::int64_t firstPageUs = -1;
    FtStatus listDevices(char** d, std::int32_t* n) override { return serial.listDevices(d, n); }
    FtStatus open(int i, FtHandle* h) override { return serial.open(i, h); }
    FtStatus reset(FtHandle h) override { return serial.reset(h); }
    FtStatus setBaudRate(FtHandle h, unsigned b) override { return serial.setBaudRate(h, b); }
    FtStatus setDataCharacteristics(FtHandle h, unsigned char w, unsigned char s, unsigned char p) override {
        return serial.setDataCharacteristics(h, w, s, p);
    }
    FtStatus setUsbParameters(FtHandle h, unsigned in, unsigned out) override {
        return serial.setUsbParameters(h, in, out);
    }
    FtStatus setTimeouts(FtHandle h, unsigned r, unsigned w) override { return serial.setTimeouts(h, r, w); }
    FtStatus setLatencyTimer(FtHandle h, unsigned char ms) override { return serial.setLatencyTimer(h, ms); }
    FtStatus getLatencyTimer(FtHandle h, unsigned char* ms) override { return serial.getLatencyTimer(h, ms); }
    std::string latencyProblem(FtHandle h) override { return serial.latencyProblem(h); }
    Usb_Line_Kind lineKind(FtHandle h) override { return serial.lineKind(h); }
    FtStatus queueStatus(FtHandle h, unsigned* n) override { return serial.queueStatus(h, n); }
    // Fast pacing waits on the port's own notification, as it does without this wrapper.
    FtStatus waitForReceive(FtHandle h, unsigned us) override { return serial.waitForReceive(h, us); }
    FtStatus read(FtHandle h, void* b, unsigned n, unsigned* got) override { return serial.read(h, b, n, got); }
    FtStatus write(FtHandle h, const void* b, unsigned n, unsigned* written) override {
        if (n == PACKET_BYTES && firstPageUs < 0) firstPageUs = Clock_Us();
        return serial.write(h, b, n, written);
    }
    FtStatus close(FtHandle h) override { return serial.close(h); }
};

void Use_Type(int type) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
}

// Whole modules (no end marker), module 0, the simulator started afresh for each benchmark.
void Pty_Transfer(benchmark::State& state, int type, Pacing pacing, const QStringList& simOptions) {
    Use_Type(type);
    Fill_Store();
    QProcess sim;
    QStringList args = simOptions;
    args << "--type" << QString::number(type);
    sim.start(QCoreApplication::applicationDirPath() + "/qobrista-module-sim", args);
    if (!sim.waitForStarted(10000)) {
        state.SkipWithError("qobrista-module-sim does not start (build its target)");
        return;
    }
    while (!sim.canReadLine())
        if (!sim.waitForReadyRead(10000)) {
            state.SkipWithError("the simulator printed no path");
            return;
        }
    const std::string path = sim.readLine().trimmed().toStdString();
    Usb_Clear_Ports();
    Usb_Add_Port(path, std::string(CABLE_DESCRIPTION) + " (" + path + ")");
    Counting_Popups popups;
    PopupHandler* before = GetPopupHandler();
    SetPopupHandler(&popups);
    Page_Clock clock;
    Usb_Set_Backend(&clock);

    const int pages = PAGES_PER_TYPE * (type + 1);
    double pageSeconds = 0, seconds = 0;
    for (auto _ : state) {
        clock.firstPageUs = -1;
        const auto start = std::chrono::steady_clock::now();
        Program_Run({.pacing = pacing});
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        seconds += std::chrono::duration<double>(end - start).count();
        pageSeconds += double(Clock_Us() - clock.firstPageUs) / 1e6;
        int led = 0;
        GetCtrlAttribute(iPanelProgram, PROGRAM_MODULE_LED, ATTR_OFF_COLOR, &led);
        char label[128] = {};
        GetCtrlAttribute(iPanelProgram, PROGRAM_PROGRESS, ATTR_LABEL_TEXT, label, sizeof label);
        if (popups.seen > 0 || led != LED_GREEN || clock.firstPageUs < 0 ||
            std::string(label).rfind("Programming page " + std::to_string(pages - 1) + " ", 0) != 0) {
            state.SkipWithError("the transfer did not complete");
            break;
        }
    }
    Usb_Set_Backend(nullptr);
    SetPopupHandler(before);
    Usb_Clear_Ports();
    sim.kill();
    sim.waitForFinished(10000);
    state.counters["page_ms"] = benchmark::Counter(pageSeconds * 1000 / double(pages) / double(state.iterations()));
    // Against the simulator paced like a cable: the time taken of the wire estimate for the same
    // pages (1.0 is the estimate exactly).
    if (simOptions.contains("--wire"))
        state.counters["of_estimate"] = benchmark::Counter(
            seconds * 1000 / double(state.iterations()) / double(Transfer_Estimate_Ms(pages, pacing)));
    state.SetItemsProcessed(state.iterations() * pages);
}

void BM_PtyStandardTypeZero(benchmark::State& state) { Pty_Transfer(state, 0, PACING_STANDARD, {}); }
void BM_PtyStandardTypeOne(benchmark::State& state) { Pty_Transfer(state, 1, PACING_STANDARD, {}); }
void BM_PtyFastTypeZero(benchmark::State& state) { Pty_Transfer(state, 0, PACING_FAST, {}); }
void BM_PtyFastTypeOne(benchmark::State& state) { Pty_Transfer(state, 1, PACING_FAST, {}); }
void BM_PtyFastTypeOneLate5(benchmark::State& state) { Pty_Transfer(state, 1, PACING_FAST, {"--late", "5"}); }
void BM_WireFastTypeZero(benchmark::State& state) { Pty_Transfer(state, 0, PACING_FAST, {"--wire", "1000000"}); }
void BM_WireFastTypeOne(benchmark::State& state) { Pty_Transfer(state, 1, PACING_FAST, {"--wire", "1000000"}); }

// A standard transfer takes about a minute or two: one is enough to see its ratio.
BENCHMARK(BM_PtyStandardTypeZero)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PtyStandardTypeOne)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PtyFastTypeZero)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PtyFastTypeOne)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PtyFastTypeOneLate5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// As on a cable at 1,000,000 baud with a 1 ms latency timer: of_estimate is the time taken of the
// wire estimate (Transfer_Estimate_Ms).
BENCHMARK(BM_WireFastTypeZero)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireFastTypeOne)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

RATIO_FIXED(BM_PtyStandardTypeZero, "512 x 105 ms", [] { return 512 * 0.105; });
RATIO_FIXED(BM_PtyStandardTypeOne, "1024 x 105 ms", [] { return 1024 * 0.105; });
RATIO_PAIR(BM_PtyFastTypeZero, BM_PtyStandardTypeZero);
RATIO_PAIR(BM_PtyFastTypeOne, BM_PtyStandardTypeOne);
RATIO_FIXED(BM_PtyFastTypeOneLate5, "1024 x 7 ms", [] { return 1024 * 0.007; });

} // namespace

int main(int argc, char** argv) { return Run_With_Editor(argc, argv); }
