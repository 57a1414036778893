// Benchmark main that prints, after the usual table, each measurement as a ratio against its
// baseline from the same run. Register pairs with RATIO_PAIR(measured, baseline) (or, for
// benchmarks with arguments, bench_ratio::Pair with names such as "BM_Draw/4"), a ratio of two
// counters of one benchmark with RATIO_COUNTERS(benchmark, numerator, denominator, label), and a
// measurement against a fixed figure (in seconds) with RATIO_FIXED(measured, label, seconds).
//
// Ratios are of wall time (real time, or the benchmark's own manual time), with the ratio of CPU
// times beside it where the two differ. With repetitions, each repetition of a pair is one round
// (with --benchmark_enable_random_interleaving the rounds are interleaved, every benchmark once a
// round in a new order), and the ratio is given as min / median / max over the rounds; after the
// ratios each benchmark's wall and CPU time per iteration, min / median / max over its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench_ratio {

inline std::vector<std::pair<std::string, std::string>>& Pairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

struct CounterRatio {
    std::string benchmark, numerator, denominator, label;
};
inline std::vector<CounterRatio>& CounterRatios() {
    static std::vector<CounterRatio> ratios;
    return ratios;
}

struct FixedRatio {
    std::string measured, label;
    std::function<double()> seconds;
};
inline std::vector<FixedRatio>& FixedRatios() {
    static std::vector<FixedRatio> ratios;
    return ratios;
}

struct Pair {
    Pair(const std::string& measured, const std::string& baseline) { Pairs().emplace_back(measured, baseline); }
};
struct Counters {
    Counters(const char* benchmark, const char* numerator, const char* denominator, const char* label) {
        CounterRatios().push_back({benchmark, numerator, denominator, label});
    }
};
struct Fixed {
    Fixed(const char* measured, const char* label, std::function<double()> seconds) {
        FixedRatios().push_back({measured, label, std::move(seconds)});
    }
};

// A benchmark's name with its arguments ("BM_Draw/4"), without repetition or timing suffixes.
inline std::string Key(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};
inline Spread Spread_Of(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    const std::size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = Key(run);
            // Times are kept in seconds per iteration, whatever unit the table prints them in.
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            wall[name].push_back(run.GetAdjustedRealTime() / unit);
            cpu[name].push_back(run.GetAdjustedCPUTime() / unit);
            for (const auto& [key, counter] : run.counters) {
                counters[name][key] = counter.value;
                counterRuns[name][key].push_back(counter.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [measured, baseline] : Pairs()) {
            if (!wall.count(measured) || !wall.count(baseline)) continue;
            Print_Ratio(measured + " / " + baseline, Round_Ratios(wall[measured], wall[baseline]),
                        Round_Ratios(cpu[measured], cpu[baseline]));
        }
        for (const auto& r : CounterRatios()) {
            auto c = counters.find(r.benchmark);
            if (c == counters.end() || !c->second.count(r.numerator) || !c->second.count(r.denominator)) continue;
            const std::vector<double>& n = counterRuns[r.benchmark][r.numerator];
            const std::vector<double>& d = counterRuns[r.benchmark][r.denominator];
            std::vector<double> ratios;
            for (std::size_t i = 0; i < n.size() && i < d.size(); ++i)
                if (d[i] > 0) ratios.push_back(n[i] / d[i]);
            if (ratios.size() == 1) std::printf("ratio %s = %.4g\n", r.label.c_str(), ratios[0]);
            if (ratios.size() > 1) {
                const Spread w = Spread_Of(ratios);
                std::printf("ratio %s = %.4g (min / median / max over %zu rounds: %.4g / %.4g / %.4g)\n",
                            r.label.c_str(), w.median, ratios.size(), w.min, w.median, w.max);
            }
        }
        for (const auto& r : FixedRatios()) {
            const double s = r.seconds();
            if (!wall.count(r.measured) || s <= 0) continue;
            std::vector<double> w, c;
            for (double t : wall[r.measured]) w.push_back(t / s);
            for (double t : cpu[r.measured]) c.push_back(t / s);
            Print_Ratio(r.measured + " / " + r.label, w, c);
        }
        if (!wall.empty()) std::printf("time per iteration, min / median / max over the runs (wall; CPU)\n");
        for (const auto& [name, times] : wall) {
            const Spread w = Spread_Of(times), c = Spread_Of(cpu[name]);
            std::printf("  %-40s %zu runs  wall %s / %s / %s  CPU %s / %s / %s\n", name.c_str(), times.size(),
                        Time_Text(w.min).c_str(), Time_Text(w.median).c_str(), Time_Text(w.max).c_str(),
                        Time_Text(c.min).c_str(), Time_Text(c.median).c_str(), Time_Text(c.max).c_str());
        }
        std::fflush(stdout);
    }

    std::map<std::string, std::vector<double>> wall, cpu;
    std::map<std::string, std::map<std::string, double>> counters; // the last run's
    std::map<std::string, std::map<std::string, std::vector<double>>> counterRuns; // every run's

  private:
    // Measured over baseline, round by round (a repetition of each is one round).
    static std::vector<double> Round_Ratios(const std::vector<double>& m, const std::vector<double>& b) {
        std::vector<double> r;
        for (std::size_t i = 0; i < m.size() && i < b.size(); ++i)
            if (b[i] > 0) r.push_back(m[i] / b[i]);
        return r;
    }
    static void Print_Ratio(const std::string& label, const std::vector<double>& wallRatios,
                            const std::vector<double>& cpuRatios) {
        if (wallRatios.empty()) return;
        const Spread w = Spread_Of(wallRatios), c = Spread_Of(cpuRatios);
        // CPU beside wall where they differ by more than 5 %.
        const bool differ = !cpuRatios.empty() && std::abs(c.median - w.median) > 0.05 * w.median;
        if (wallRatios.size() == 1) {
            std::printf("ratio %s = %.4g wall", label.c_str(), w.median);
            if (differ) std::printf(" (CPU %.4g)", c.median);
        } else {
            std::printf("ratio %s = %.4g wall (min / median / max over %zu rounds: %.4g / %.4g / %.4g)", label.c_str(),
                        w.median, wallRatios.size(), w.min, w.median, w.max);
            if (differ) std::printf("; CPU %.4g / %.4g / %.4g", c.min, c.median, c.max);
        }
        std::printf("\n");
    }
    static std::string Time_Text(double seconds) {
        char text[32];
        if (seconds >= 1) std::snprintf(text, sizeof text, "%.3f s", seconds);
        else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        else std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
        return text;
    }
};

// A buffer of n bytes on a 64-byte boundary (a cache line), as the baselines read and write: a
// read() into memory off such a boundary can cost several times as much on some processors.
struct Aligned_Bytes {
    explicit Aligned_Bytes(std::size_t n)
        : size(n), bytes(static_cast<unsigned char*>(std::aligned_alloc(64, (n + 63) / 64 * 64))) {
        if (bytes) std::memset(bytes.get(), 0, (n + 63) / 64 * 64);
    }
    unsigned char* data() const { return bytes.get(); }
    std::size_t size;

  private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> bytes;
};

// The arguments with --benchmark_min_time=seconds added when the command line gives none, for
// benchmarks that need a longer run than the library's default; what the command line says wins.
inline std::vector<char*> With_Default_Min_Time(int argc, char** argv, const char* seconds) {
    static std::string option;
    option = std::string("--benchmark_min_time=") + seconds;
    std::vector<char*> args(argv, argv + argc);
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0;
    if (!given) args.push_back(option.data());
    args.push_back(nullptr);
    return args;
}

} // namespace bench_ratio

#define RATIO_PAIR(measured, baseline)                                                                     \
    static bench_ratio::Pair ratio_pair_##measured(#measured, #baseline)
#define RATIO_COUNTERS(benchmark, numerator, denominator, label)                                           \
    static bench_ratio::Counters ratio_counters_##benchmark(#benchmark, numerator, denominator, label)
#define RATIO_FIXED(measured, label, seconds)                                                              \
    static bench_ratio::Fixed ratio_fixed_##measured(#measured, label, seconds)

// A main for benchmark programs that need nothing set up first.
#define RATIO_MAIN()                                                                                       \
    int main(int argc, char** argv) {                                                                      \
        benchmark::Initialize(&argc, argv);                                                                \
        bench_ratio::Reporter reporter;                                                                    \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                      \
        benchmark::Shutdown();                                                                             \
        return 0;                                                                                          \
    }
