// Times every encoder on every input, input bytes to finished matrix and to
// the BMP bytes in memory, and EnQrText end to end with its bitmap on tmpfs
// next to the bare cost of writing the same bytes there. Prints Google
// Benchmark's report, then one table of medians with each one's ratio to ours
// and the version each encoder chose.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "median_collector.h"
#include "palvix.h"
#include "peer_encoders.h"

namespace {

const char* const kBitmapPath = "/dev/shm/palvix-bench.bmp";
const char* const kSettingsPath = "/dev/shm/palvix-bench.ini";

void MatrixBench(benchmark::State& state, const Encoder* encoder, const BenchInput* input) {
    int32_t version = 0;
    for (auto _ : state) {
        version = encoder->matrix(*input);
        benchmark::DoNotOptimize(version);
    }
    if (version == 0) state.SkipWithError("no symbol");
    state.counters["version"] = version;
}

void BitmapBench(benchmark::State& state, const Encoder* encoder, const BenchInput* input) {
    std::vector<uint8_t> bitmap;
    int32_t version = 0;
    for (auto _ : state) {
        version = encoder->bitmap(*input, bitmap);
        benchmark::DoNotOptimize(bitmap.data());
    }
    if (version == 0) state.SkipWithError("no symbol");
    state.counters["version"] = version;
}

// ---- files on tmpfs -------------------------------------------------------

void UseLevel(Level level) {
    std::ofstream(kSettingsPath) << "[QR]\nECCLevel=" << EccSettingOf(level) << "\nScale=1\n";
    SetQrConFile(kSettingsPath);
}

std::string FileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const char* path, const uint8_t* bytes, std::size_t count) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes, 1, count, file) == count;
    return std::fclose(file) == 0 && written;
}

void EnQrTextBench(benchmark::State& state, const BenchInput* input) {
    UseLevel(input->level);
    for (auto _ : state) {
        PalvixString result = EnQrText(input->bytes.c_str(), kBitmapPath);
        benchmark::DoNotOptimize(result);
        PalvixFreeString(result);
    }
    std::string bitmap = FileBytes(kBitmapPath);
    state.counters["version"] = bitmap.size() > 22 ? (static_cast<uint8_t>(bitmap[18]) - 17) / 4 : 0;
}

// The file EnQrText wrote, written again by fopen, fwrite and fclose.
void BareWriteBench(benchmark::State& state, const BenchInput* input) {
    UseLevel(input->level);
    PalvixFreeString(EnQrText(input->bytes.c_str(), kBitmapPath));
    std::string bitmap = FileBytes(kBitmapPath);
    for (auto _ : state)
        if (!WriteFile(kBitmapPath, reinterpret_cast<const uint8_t*>(bitmap.data()), bitmap.size()))
            state.SkipWithError("write failed");
    state.counters["version"] = (static_cast<uint8_t>(bitmap[18]) - 17) / 4;
}

void PeerFileBench(benchmark::State& state, const Encoder* encoder, const BenchInput* input) {
    std::vector<uint8_t> bitmap;
    int32_t version = 0;
    for (auto _ : state) {
        version = encoder->bitmap(*input, bitmap);
        if (!WriteFile(kBitmapPath, bitmap.data(), bitmap.size())) state.SkipWithError("write failed");
    }
    state.counters["version"] = version;
}

// ---- threads ---------------------------------------------------------------

// Encodes through the in-memory interface on state.threads() threads at
// once, each with its own symbol; the items per second are summed over them.
void ThreadsBench(benchmark::State& state, const BenchInput* input) {
    char level = "LMQH"[static_cast<int>(input->level)];
    PalvixSymbol* symbol = nullptr;
    for (auto _ : state) {
        palvix_symbol_free(symbol);
        symbol = nullptr;
        if (palvix_encode(input->bytes.data(), input->bytes.size(), level, &symbol) != PALVIX_OK)
            state.SkipWithError("no symbol");
    }
    palvix_symbol_free(symbol);
    state.SetItemsProcessed(state.iterations());
}

// The same loop with a few microseconds of pure arithmetic (no memory, no
// call into the library) in place of the encode: how much eight threads
// gain on this machine at this moment, the ceiling for the rows above it.
void ComputeOnlyBench(benchmark::State& state) {
    uint64_t x = 88172645463325252u + static_cast<uint64_t>(state.thread_index());
    for (auto _ : state) {
        for (int i = 0; i < 3000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}

const char* const kComputeOnly = "compute only";
const char* const kThreadInputs[] = {"HELLO WORLD M", "500 mixed M", "2953 bytes L", kComputeOnly};
constexpr int kManyThreads = 8;

// ---- the table -------------------------------------------------------------

std::string Microseconds(double nanoseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", nanoseconds / 1000);
    return text;
}

void PrintCell(const Median* median, const Median* ours) {
    if (median == nullptr) {
        std::printf(" | %-22s", "-");
        return;
    }
    char cell[64];
    std::snprintf(cell, sizeof cell, "%s (%.1fx) v%d", Microseconds(median->nanoseconds).c_str(),
                  median->nanoseconds / ours->nanoseconds, median->version);
    std::printf(" | %-22s", cell);
}

void PrintJobTable(const MedianCollector& medians, const char* job) {
    std::printf("\n%s: median us (ratio to palvix) and version\n", job);
    std::printf("| %-14s", "input");
    for (const Encoder& encoder : Encoders()) std::printf(" | %-22s", encoder.name.c_str());
    std::printf(" |\n");
    for (const BenchInput& input : BenchInputs()) {
        const Median* ours = medians.Find(std::string(job) + "/" + input.name + "/palvix");
        if (ours == nullptr) continue;
        std::printf("| %-14s", input.name.c_str());
        for (const Encoder& encoder : Encoders())
            PrintCell(medians.Find(std::string(job) + "/" + input.name + "/" + encoder.name), ours);
        std::printf(" |\n");
    }
}

const char* const kFileInputs[] = {"HELLO WORLD M", "500 mixed M", "2953 bytes L", "1273 lower H"};

void PrintFileTable(const MedianCollector& medians) {
    std::printf("\nfile on tmpfs: median us (ratio to EnQrText)\n");
    std::printf("| %-14s | %-22s | %-22s | %-22s |\n", "input", "EnQrText", "bare write",
                "libqrencode + write");
    for (const char* name : kFileInputs) {
        std::string prefix = std::string("file/") + name;
        const Median* ours = medians.Find(prefix + "/EnQrText");
        if (ours == nullptr) continue;
        std::printf("| %-14s", name);
        PrintCell(ours, ours);
        PrintCell(medians.Find(prefix + "/bare write"), ours);
        PrintCell(medians.Find(prefix + "/libqrencode + write"), ours);
        std::printf(" |\n");
    }
}

void PrintThreadTable(const MedianCollector& medians) {
    std::printf("\nthreads: median encodes (or compute loops) per second, all threads together\n");
    std::printf("| %-14s | %-14s | %-14s | %-8s |\n", "input", "1 thread", "8 threads", "ratio");
    for (const char* name : kThreadInputs) {
        const Median* one = medians.Find(std::string("threads/") + name + "/1");
        const Median* many = medians.Find(std::string("threads/") + name + "/" + std::to_string(kManyThreads));
        if (one == nullptr || many == nullptr) continue;
        std::printf("| %-14s | %14.0f | %14.0f | %7.2fx |\n", name, one->itemsPerSecond,
                    many->itemsPerSecond, many->itemsPerSecond / one->itemsPerSecond);
    }
}

void RegisterAll() {
    for (const char* job : {"matrix", "bitmap"})
        for (const BenchInput& input : BenchInputs())
            for (const Encoder& encoder : Encoders()) {
                std::string name = std::string(job) + "/" + input.name + "/" + encoder.name;
                if (job == std::string("matrix"))
                    benchmark::RegisterBenchmark(name.c_str(), MatrixBench, &encoder, &input);
                else
                    benchmark::RegisterBenchmark(name.c_str(), BitmapBench, &encoder, &input);
            }
    for (const char* name : kFileInputs) {
        const BenchInput* input = &BenchInputNamed(name);
        std::string prefix = std::string("file/") + name;
        benchmark::RegisterBenchmark((prefix + "/EnQrText").c_str(), EnQrTextBench, input);
        benchmark::RegisterBenchmark((prefix + "/bare write").c_str(), BareWriteBench, input);
        benchmark::RegisterBenchmark((prefix + "/libqrencode + write").c_str(), PeerFileBench,
                                     &Encoders()[1], input);
    }
    for (const char* name : kThreadInputs)
        for (int threads : {1, kManyThreads}) {
            std::string title = std::string("threads/") + name + "/" + std::to_string(threads);
            benchmark::internal::Benchmark* bench =
                name == kComputeOnly ? benchmark::RegisterBenchmark(title.c_str(), ComputeOnlyBench)
                                     : benchmark::RegisterBenchmark(title.c_str(), ThreadsBench, &BenchInputNamed(name));
            bench->Threads(threads)->UseRealTime();
        }
}

void PrintTables(const MedianCollector& medians) {
    PrintJobTable(medians, "matrix");
    PrintJobTable(medians, "bitmap");
    PrintFileTable(medians);
    PrintThreadTable(medians);
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndTabulate(argc, argv, RegisterAll, PrintTables, {kBitmapPath, kSettingsPath});
}
