// The GIF export of the full 8-module type-1 animation (random pixels, palettes and transition
// bytes in all 5041 frames) on one thread against a plain giflib encode of the same pictures in the
// same run, also on one thread: every picture drawn the same way, then written whole, with no
// rectangles and no transparency. Then `qobrista-cli export --threads 8` of that animation against
// `--threads 1`, whole processes in turns, three of each (the smaller time of each side counts),
// with their peak resident memory above `qobrista-cli info` of the same file. Also measured, each
// once: the peak resident memory of the export with its default threads (one per core) above
// `info`, and the sizes against `gifsicle -O3` of the same output for that animation and for a
// sentence scrolled across 8 modules. Wall time throughout.
#include "editor_main.h"

#include "display/renderer.h"
#include "document/store.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"

#include <gif_lib.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts what is written and keeps nothing.
class Null_Device : public QIODevice {
  public:
    qint64 bytes = 0;
    Null_Device() { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override {
        bytes += n;
        return n;
    }
};

struct Picture {
    int frame, level, palette, delayCs;
};
std::vector<Picture> pictures; // the distinct pictures the export writes, in order
QTemporaryDir* dir = nullptr;
std::string randomFile;

void Fill_Random_Animation() {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, 1);
    Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
    unsigned seed = 20240601;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (auto& b : ucWorkspace) b = static_cast<unsigned char>(next());
    for (int f = 0; f < STORE_FRAMES; ++f) {
        ucTransition[f] = static_cast<unsigned char>((next() % 63) | (next() % 4) << FADE_SHIFT);
        ucPalette[f] = static_cast<unsigned char>(next() % 64);
    }
}

// The pictures of the export, found the way the export finds them: a new one whenever the picture
// on the canvases changes.
bool Find_Pictures() {
    Gif_Options options;
    Gif_Range range;
    std::string error;
    if (!Gif_Plan(options, range, error)) return false;
    Gif_Timeline timeline(Play_Source_Now(), range.loopFrames, range.first, range.count);
    const Gif_Look look = Gif_Editor_Look(16);
    Play_Shown shown;
    bool drawn = false;
    QImage previous, picture;
    long long start = 0, lead = -1;
    while (timeline.Next(shown, drawn)) {
        if (!drawn) continue;
        const long long tick = timeline.Ticks() - 1;
        picture = QImage();
        Gif_Draw_Picture(look, ucWorkspace + shown.frame * FRAME_BYTES, *Gif_Sheet(shown.palette), shown.level,
                         picture);
        if (lead >= 0 && picture == previous) continue;
        if (lead < 0) lead = tick;
        if (!pictures.empty()) pictures.back().delayCs = Gif_Delay_Cs(start - lead, tick - lead, 20);
        pictures.push_back({shown.frame, shown.level, shown.palette, 0});
        start = tick;
        previous = picture;
    }
    pictures.back().delayCs = Gif_Delay_Cs(start - lead, timeline.Ticks(), 20);
    return true;
}

bool Prepare() {
    Fill_Random_Animation();
    if (!Find_Pictures()) return false;
    dir = new QTemporaryDir;
    randomFile = dir->filePath("random.qob").toStdString();
    FILE* f = std::fopen(randomFile.c_str(), "wb");
    if (!f) return false;
    // Version 2, eight modules, setting bytes 0: every frame record is the frame as it is stored.
    std::fwrite("QOBrista20\x07\x00\x00\x00", 1, 14, f);
    std::fwrite(ucWorkspace, 1, sizeof ucWorkspace, f);
    std::fwrite(ucTransition, 1, sizeof ucTransition, f);
    std::fwrite(ucPalette, 1, sizeof ucPalette, f);
    return std::fclose(f) == 0;
}

void BM_GifExport(benchmark::State& state) {
    for (auto _ : state) {
        Null_Device out;
        std::string error;
        Gif_Options options;
        options.threads = 1; // the same work as the plain encode, on one thread as it is
        if (Export_Gif(out, options, error) != GIF_DONE) state.SkipWithError(error.c_str());
        state.counters["bytes"] = static_cast<double>(out.bytes);
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
}
BENCHMARK(BM_GifExport)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

int Write_Null(GifFileType* gif, const GifByteType*, int n) {
    *static_cast<qint64*>(gif->UserData) += n;
    return n;
}

// The same pictures, each drawn, turned into colour indices and written whole by giflib.
void BM_GifPlainEncode(benchmark::State& state) {
    const Gif_Look look = Gif_Editor_Look(16);
    const int width = Gif_Picture_Width(look);
    const int height = Gif_Picture_Height(look);
    for (auto _ : state) {
        qint64 bytes = 0;
        int code = 0;
        GifFileType* gif = EGifOpen(&bytes, Write_Null, &code);
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, width, height, 8, 0, nullptr);
        const unsigned char loop[3] = {1, 0, 0};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
        QImage picture;
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (const Picture& p : pictures) {
            Gif_Draw_Picture(look, ucWorkspace + p.frame * FRAME_BYTES, *Gif_Sheet(p.palette), p.level, picture);
            // The colours of the picture, in order of appearance.
            std::vector<QRgb> colours;
            std::vector<std::vector<GifPixelType>> rows(static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y) {
                const QRgb* px = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                rows[y].resize(static_cast<std::size_t>(width));
                QRgb last = ~0u;
                GifPixelType index = 0;
                for (int x = 0; x < width; ++x) {
                    if (px[x] != last) {
                        last = px[x];
                        std::size_t i = 0;
                        while (i < colours.size() && colours[i] != last) ++i;
                        if (i == colours.size()) colours.push_back(last);
                        index = static_cast<GifPixelType>(i);
                    }
                    rows[y][x] = index;
                }
            }
            int bits = 1;
            while ((1u << bits) < colours.size()) ++bits;
            ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
            for (std::size_t i = 0; i < colours.size(); ++i)
                map->Colors[i] = {static_cast<GifByteType>(qRed(colours[i])),
                                  static_cast<GifByteType>(qGreen(colours[i])),
                                  static_cast<GifByteType>(qBlue(colours[i]))};
            GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, p.delayCs, NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&gcb, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
            EGifPutImageDesc(gif, 0, 0, width, height, false, map);
            GifFreeMapObject(map);
            for (int y = 0; y < height; ++y) EGifPutLine(gif, rows[y].data(), width);
        }
        EGifCloseFile(gif, &code);
        state.counters["bytes"] = static_cast<double>(bytes);
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
}
BENCHMARK(BM_GifPlainEncode)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
RATIO_PAIR(BM_GifExport, BM_GifPlainEncode);

struct Process_Run {
    long peakKb = -1; // -1: it failed
    double seconds = 0;
    double cpuSeconds = 0; // user and system, every thread
};

// Runs a program to its end: its peak resident memory and its wall time.
Process_Run Run_Process(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {usage.ru_maxrss, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime)};
}

// Runs a program to its end; its peak resident memory in kB, or -1.
long Peak_Kb(const std::vector<std::string>& args) { return Run_Process(args).peakKb; }

std::string Cli() { return QCoreApplication::applicationDirPath().toStdString() + "/qobrista-cli"; }

// --threads 8 against --threads 1, whole processes in turns, three of each; the smaller of each
// side's wall and CPU times, and the peak resident memory of each side above `info`.
void BM_GifExportThreads(benchmark::State& state) {
    const std::string gif = dir->filePath("threads.gif").toStdString();
    for (auto _ : state) {
        const long info = Peak_Kb({Cli(), "info", randomFile});
        double best[2] = {1e30, 1e30};
        double cpu[2] = {1e30, 1e30};
        long peak[2] = {0, 0};
        const char* threads[2] = {"1", "8"};
        for (int round = 0; round < 6; ++round) {
            const int side = (round + round / 2) % 2; // 1, 8, 8, 1, 1, 8
            const Process_Run run =
                Run_Process({Cli(), "export", randomFile, "--format", "gif", "--threads", threads[side], "-o", gif});
            if (run.peakKb < 0 || info < 0) {
                state.SkipWithError("qobrista-cli failed");
                return;
            }
            best[side] = std::min(best[side], run.seconds);
            cpu[side] = std::min(cpu[side], run.cpuSeconds);
            peak[side] = std::max(peak[side], run.peakKb);
        }
        state.counters["threads_1_s"] = best[0];
        state.counters["threads_8_s"] = best[1];
        // The CPU time of each side (every thread), and how busy the machine was: on a machine
        // shared with other work the wall time of 8 threads shows the cores they were given.
        state.counters["threads_1_cpu_s"] = cpu[0];
        state.counters["threads_8_cpu_s"] = cpu[1];
        double load = 0;
        if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(f, "%lf", &load) != 1) load = 0;
            std::fclose(f);
        }
        state.counters["load_average"] = load;
        state.counters["threads_1_above_info_MB"] = (peak[0] - info) / 1024.0;
        state.counters["threads_8_above_info_MB"] = (peak[1] - info) / 1024.0;
    }
}
BENCHMARK(BM_GifExportThreads)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
RATIO_COUNTERS(BM_GifExportThreads, "threads_8_s", "threads_1_s",
               "export --threads 8 / --threads 1 (the smaller of three each, wall time)");

// Peak resident memory of the export (its default threads, one per core) against
// `qobrista-cli info` of the same file, both as programs.
void BM_GifExportMemory(benchmark::State& state) {
    const std::string gif = dir->filePath("random.gif").toStdString();
    for (auto _ : state) {
        const long info = Peak_Kb({Cli(), "info", randomFile});
        const long exported = Peak_Kb({Cli(), "export", randomFile, "--format", "gif", "-o", gif});
        if (info < 0 || exported < 0) {
            state.SkipWithError("qobrista-cli failed");
            break;
        }
        state.counters["info_MB"] = info / 1024.0;
        state.counters["export_MB"] = exported / 1024.0;
        state.counters["above_info_MB"] = (exported - info) / 1024.0;
        state.counters["gif_MB"] = static_cast<double>(QFileInfo(QString::fromStdString(gif)).size()) / 1e6;
    }
}
BENCHMARK(BM_GifExportMemory)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

// The export's size against what `gifsicle -O3` makes of it.
void Size_Against_Gifsicle(benchmark::State& state, const std::string& project) {
    const std::string gif = project + ".gif";
    const std::string optimised = project + ".O3.gif";
    for (auto _ : state) {
        if (Peak_Kb({Cli(), "export", project, "--format", "gif", "-o", gif}) < 0) {
            state.SkipWithError("the export failed");
            break;
        }
        if (Peak_Kb({"/usr/bin/gifsicle", "-O3", "--no-warnings", gif, "-o", optimised}) < 0) {
            state.SkipWithError("gifsicle -O3 failed or is not installed");
            break;
        }
        const double ours = static_cast<double>(QFileInfo(QString::fromStdString(gif)).size());
        const double theirs = static_cast<double>(QFileInfo(QString::fromStdString(optimised)).size());
        state.counters["export_bytes"] = ours;
        state.counters["gifsicle_O3_bytes"] = theirs;
        state.counters["size_ratio"] = ours / theirs;
    }
}

void BM_GifSizeScrolledSentence(benchmark::State& state) {
    const std::string project = dir->filePath("scroll.qob").toStdString();
    if (Peak_Kb({Cli(), "text", "QOBrista: a sentence scrolled across eight modules, one column per frame.",
                 "--scroll", "--modules", "8", "--pen", "3", "-o", project}) < 0) {
        state.SkipWithError("qobrista-cli text failed");
        for (auto _ : state) {
        }
        return;
    }
    Size_Against_Gifsicle(state, project);
}
BENCHMARK(BM_GifSizeScrolledSentence)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_GifSizeRandomAnimation(benchmark::State& state) { Size_Against_Gifsicle(state, randomFile); }
BENCHMARK(BM_GifSizeRandomAnimation)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return Run_With_Editor(argc, argv, Prepare); }
