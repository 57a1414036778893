// Benchmark main that prints, after the usual table, each measurement as a ratio against its
// baseline from the same run. Register pairs with RATIO_PAIR(measured, baseline).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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

struct Pair {
    Pair(const char* measured, const char* baseline) { Pairs().emplace_back(measured, baseline); }
};

class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean stands for the benchmark; a single run stands for itself.
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !means.count(run.run_name.function_name))
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
                means.insert(run.run_name.function_name);
            }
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
    }
    std::map<std::string, double> times;
    std::set<std::string> means;
};

} // namespace bench_ratio

#define RATIO_PAIR(measured, baseline)                                                                     \
    static bench_ratio::Pair ratio_pair_##measured(#measured, #baseline)

// A main for benchmark programs that need nothing set up first.
#define RATIO_MAIN()                                                                                       \
    int main(int argc, char** argv) {                                                                      \
        benchmark::Initialize(&argc, argv);                                                                \
        bench_ratio::Reporter reporter;                                                                    \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                      \
        benchmark::Shutdown();                                                                             \
        return 0;                                                                                          \
    }
