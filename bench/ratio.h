// Benchmark main that prints, after the usual table, each measurement as a ratio against its
// baseline from the same run. Register pairs with RATIO_PAIR(measured, baseline), a ratio of two
// counters of one benchmark with RATIO_COUNTERS(benchmark, numerator, denominator, label), and a
// measurement against a fixed figure (in seconds) with RATIO_FIXED(measured, label, seconds).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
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
    Pair(const char* measured, const char* baseline) { Pairs().emplace_back(measured, baseline); }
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

class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean stands for the benchmark; a single run stands for itself.
        // Benchmarks that time themselves (manual time) are compared by that time, the others by CPU
        // time, also those whose iterations are counted by the wall clock.
        for (const auto& run : runs) {
            const std::string& name = run.run_name.function_name;
            const double time =
                run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            // Times are kept in seconds, whatever unit the table prints them in.
            const double seconds = time / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if ((run.run_type == Run::RT_Iteration && !means.count(name)) || mean) {
                times[name] = seconds;
                for (const auto& [key, counter] : run.counters) counters[name][key] = counter.value;
            }
            if (mean) means.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [measured, baseline] : Pairs()) {
            auto m = times.find(measured), b = times.find(baseline);
            if (m == times.end() || b == times.end() || b->second <= 0) continue;
            std::printf("ratio %s / %s = %.3f\n", measured.c_str(), baseline.c_str(), m->second / b->second);
        }
        for (const auto& r : CounterRatios()) {
            auto c = counters.find(r.benchmark);
            if (c == counters.end() || !c->second.count(r.numerator) || !c->second.count(r.denominator)) continue;
            const double d = c->second[r.denominator];
            if (d > 0) std::printf("ratio %s = %.3f\n", r.label.c_str(), c->second[r.numerator] / d);
        }
        for (const auto& r : FixedRatios()) {
            auto m = times.find(r.measured);
            const double s = r.seconds();
            if (m == times.end() || s <= 0) continue;
            std::printf("ratio %s / %s = %.4f\n", r.measured.c_str(), r.label.c_str(), m->second / s);
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;
    std::set<std::string> means;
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
