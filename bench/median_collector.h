// The medians of a Google Benchmark run, kept as the console report goes by,
// for the tables the benchmarks print after it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Median {
    double nanoseconds;
    int32_t version;  // the run's "version" counter, 0 without one
};

class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            auto version = run.counters.find("version");
            medians_[run.run_name.function_name] = {
                run.GetAdjustedRealTime(),
                version == run.counters.end() ? 0 : static_cast<int32_t>(version->second.value)};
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
