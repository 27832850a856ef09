// The medians of a Google Benchmark run, kept as the console report goes by,
// for the tables the benchmarks print after it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct Median {
    double nanoseconds;
    int32_t version;  // the run's "version" counter, 0 without one
    double itemsPerSecond;  // over all threads, 0 where none were counted
};

class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            auto version = run.counters.find("version");
            auto items = run.counters.find("items_per_second");
            medians_[run.run_name.function_name] = {
                run.GetAdjustedRealTime(),
                version == run.counters.end() ? 0 : static_cast<int32_t>(version->second.value),
                items == run.counters.end() ? 0 : items->second.value};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the benchmark of that name; null when it did not run.
    const Median* Find(const std::string& name) const {
        auto found = medians_.find(name);
        return found == medians_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, Median> medians_;
};

// What a benchmark's main does: registers its benchmarks, runs them, prints
// its tables from their medians and removes the files they wrote.
template <typename Register, typename PrintTables>
int RunAndTabulate(int argc, char** argv, Register registerAll, PrintTables printTables,
                   std::initializer_list<const char*> writtenFiles) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    MedianCollector medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    printTables(medians);
    for (const char* path : writtenFiles) std::remove(path);
    benchmark::Shutdown();
    return 0;
}
