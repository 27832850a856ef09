// Times what the options add to the encoder, input bytes to the finished
// symbol, against libqrencode where it makes the same thing: the smallest
// segmentation (libqrencode's own mode optimisation, against our exports'
// segments), Micro QR (libqrencode's QRcode_encodeStringMQR) and rMQR (ours
// alone: no peer here makes it). Then the file that EnQrText writes, against
// the two ways of writing the same bytes: in place over the old file (the
// bare write), and as a new file beside it renamed over it (the replace that
// keeps the old file whole on a failed write and never writes through a
// link). Prints Google Benchmark's report, then one table per job.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <qrencode.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "median_collector.h"
#include "palvix.h"

namespace {

struct KindInput {
    std::string name;
    std::string bytes;
    char level;
};

// Mixed text where the smallest segmentation differs from the exports'.
const std::vector<KindInput>& SegmentationInputs() {
    static const std::vector<KindInput> inputs = {
        {"URL 40 B M", BenchInputNamed("URL 40 B M").bytes, 'M'},
        {"500 mixed M", BenchInputNamed("500 mixed M").bytes, 'M'},
        {"8 IDs of 12 digits M", "ID:123456789012/ID:123456789012/ID:123456789012/ID:123456789012/"
                              "ID:123456789012/ID:123456789012/ID:123456789012/ID:123456789012/",
         'M'},
        {"1273 lower H", BenchInputNamed("1273 lower H").bytes, 'H'},
    };
    return inputs;
}

// From M1 to M4, each the smallest that holds it.
const std::vector<KindInput>& MicroInputs() {
    static const std::vector<KindInput> inputs = {
        {"5 digits L (M1)", "12345", 'L'},
        {"HELLO L (M2)", "HELLO", 'L'},
        {"18 digits M (M3)", "012345678901234567", 'M'},
        {"ACME-4711 Q (M4)", "ACME-4711", 'Q'},
        {"15 bytes L (M4)", "lot 4711 box 12", 'L'},
    };
    return inputs;
}

const std::vector<KindInput>& RmqrInputs() {
    static const std::vector<KindInput> inputs = {
        {"HELLO WORLD M", "HELLO WORLD", 'M'},
        {"URL 40 B M", BenchInputNamed("URL 40 B M").bytes, 'M'},
        {"100 digits H", std::string(100, '7'), 'H'},
        {"120 mixed M", BenchInputNamed("500 mixed M").bytes.substr(0, 120), 'M'},
    };
    return inputs;
}

QRecLevel QrencodeLevel(char level) {
    switch (level) {
        case 'L': return QR_ECLEVEL_L;
        case 'Q': return QR_ECLEVEL_Q;
        case 'H': return QR_ECLEVEL_H;
        default: return QR_ECLEVEL_M;
    }
}

// Ours with the options of the kind and segmentation; the version as
// palvix_symbol_version numbers it.
void PalvixBench(benchmark::State& state, const KindInput* input, int32_t kind, int32_t segmentation) {
    PalvixOptions options;
    PALVIX_OPTIONS_INIT(options);
    options.kind = kind;
    options.level = input->level;
    options.segmentation = segmentation;
    int32_t version = 0;
    for (auto _ : state) {
        PalvixSymbol* symbol = nullptr;
        if (palvix_encode_with_options(input->bytes.data(), input->bytes.size(), &options, &symbol) != PALVIX_OK) {
            state.SkipWithError("no symbol");
            break;
        }
        version = palvix_symbol_version(symbol);
        palvix_symbol_free(symbol);
    }
    state.counters["version"] = version;
}

// libqrencode: its mode optimisation for QR Code; for Micro QR the smallest
// version from M1 up that holds the text.
void QrencodeBench(benchmark::State& state, const KindInput* input, bool micro) {
    int32_t version = 0;
    for (auto _ : state) {
        QRcode* code = micro ? QRcode_encodeStringMQR(input->bytes.c_str(), 1, QrencodeLevel(input->level), QR_MODE_8, 1)
                             : QRcode_encodeString(input->bytes.c_str(), 0, QrencodeLevel(input->level), QR_MODE_8, 1);
        if (code == nullptr) {
            state.SkipWithError("no symbol");
            break;
        }
        version = code->version;
        QRcode_free(code);
    }
    state.counters["version"] = version;
}

// ---- the file -------------------------------------------------------------------

// The same bitmap in memory (tmpfs) and on the disk that holds /var/tmp,
// where a flush or a rename costs what it costs a user.
struct FilePlace {
    const char* name;
    const char* bitmap;
    const char* beside;
};
const FilePlace kFilePlaces[] = {
    {"tmpfs", "/dev/shm/palvix-options-bench.bmp", "/dev/shm/.palvix-options-bench.tmp"},
    {"disk", "/var/tmp/palvix-options-bench.bmp", "/var/tmp/.palvix-options-bench.tmp"},
};

std::string FileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void EnQrTextBench(benchmark::State& state, const FilePlace* place) {
    for (auto _ : state) {
        PalvixString result = EnQrText("HELLO WORLD", place->bitmap);
        benchmark::DoNotOptimize(result);
        PalvixFreeString(result);
    }
}

// The bytes of EnQrText's file, written over the old file in place.
void InPlaceBench(benchmark::State& state, const FilePlace* place) {
    PalvixFreeString(EnQrText("HELLO WORLD", place->bitmap));
    std::string bitmap = FileBytes(place->bitmap);
    for (auto _ : state) {
        int file = open(place->bitmap, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = file >= 0 && write(file, bitmap.data(), bitmap.size()) == static_cast<ssize_t>(bitmap.size());
        if (file < 0 || close(file) != 0 || !written) state.SkipWithError("write failed");
    }
}

// The same bytes as a new file beside the old one, renamed over it.
void BesideBench(benchmark::State& state, const FilePlace* place) {
    PalvixFreeString(EnQrText("HELLO WORLD", place->bitmap));
    std::string bitmap = FileBytes(place->bitmap);
    for (auto _ : state) {
        int file = open(place->beside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        bool written = file >= 0 && write(file, bitmap.data(), bitmap.size()) == static_cast<ssize_t>(bitmap.size());
        if (file < 0 || close(file) != 0 || !written || rename(place->beside, place->bitmap) != 0)
            state.SkipWithError("write failed");
    }
}

// ---- the tables ------------------------------------------------------------------

// A median in µs, its ratio to the first column and its version.
void PrintCell(const Median* median, const Median* first, bool withVersion) {
    char cell[64] = "-";
    if (median != nullptr && first != nullptr && withVersion)
        std::snprintf(cell, sizeof cell, "%.2f (%.2fx) v%d", median->nanoseconds / 1000,
                      median->nanoseconds / first->nanoseconds, median->version);
    else if (median != nullptr && first != nullptr)
        std::snprintf(cell, sizeof cell, "%.2f (%.2fx)", median->nanoseconds / 1000,
                      median->nanoseconds / first->nanoseconds);
    std::printf(" | %-22s", cell);
}

void PrintTable(const MedianCollector& medians, const char* job, const std::vector<KindInput>& inputs,
                const std::vector<std::string>& columns) {
    std::printf("\n%s: median us (ratio to the first column) and version\n| %-20s", job, "input");
    for (const std::string& column : columns) std::printf(" | %-22s", column.c_str());
    std::printf(" |\n");
    for (const KindInput& input : inputs) {
        std::string prefix = std::string(job) + "/" + input.name + "/";
        const Median* first = medians.Find(prefix + columns.front());
        if (first == nullptr) continue;
        std::printf("| %-20s", input.name.c_str());
        for (const std::string& column : columns) PrintCell(medians.Find(prefix + column), first, true);
        std::printf(" |\n");
    }
}

void PrintFileTable(const MedianCollector& medians) {
    const char* columns[] = {"EnQrText", "in place", "beside, renamed"};
    std::printf("\nfile, HELLO WORLD M (version 1): median us (ratio to EnQrText)\n| %-20s", "folder");
    for (const char* column : columns) std::printf(" | %-22s", column);
    std::printf(" |\n");
    for (const FilePlace& place : kFilePlaces) {
        std::string prefix = std::string("file/") + place.name + "/";
        const Median* first = medians.Find(prefix + columns[0]);
        std::printf("| %-20s", place.name);
        for (const char* column : columns) PrintCell(medians.Find(prefix + column), first, false);
        std::printf(" |\n");
    }
}

void RegisterAll() {
    for (const KindInput& input : SegmentationInputs()) {
        std::string prefix = "smallest/" + input.name + "/";
        benchmark::RegisterBenchmark((prefix + "palvix smallest").c_str(), PalvixBench, &input, PALVIX_KIND_QR,
                                     PALVIX_SEGMENTATION_SMALLEST);
        benchmark::RegisterBenchmark((prefix + "palvix compatible").c_str(), PalvixBench, &input,
                                     PALVIX_KIND_QR, PALVIX_SEGMENTATION_COMPATIBLE);
        benchmark::RegisterBenchmark((prefix + "libqrencode").c_str(), QrencodeBench, &input, false);
    }
    for (const KindInput& input : MicroInputs()) {
        std::string prefix = "micro/" + input.name + "/";
        benchmark::RegisterBenchmark((prefix + "palvix").c_str(), PalvixBench, &input, PALVIX_KIND_MICRO_QR,
                                     PALVIX_SEGMENTATION_COMPATIBLE);
        benchmark::RegisterBenchmark((prefix + "libqrencode").c_str(), QrencodeBench, &input, true);
    }
    for (const KindInput& input : RmqrInputs())
        benchmark::RegisterBenchmark(("rmqr/" + input.name + "/palvix").c_str(), PalvixBench, &input,
                                     PALVIX_KIND_RMQR, PALVIX_SEGMENTATION_COMPATIBLE);
    for (const FilePlace& place : kFilePlaces) {
        std::string prefix = std::string("file/") + place.name + "/";
        benchmark::RegisterBenchmark((prefix + "EnQrText").c_str(), EnQrTextBench, &place);
        benchmark::RegisterBenchmark((prefix + "in place").c_str(), InPlaceBench, &place);
        benchmark::RegisterBenchmark((prefix + "beside, renamed").c_str(), BesideBench, &place);
    }
}

void PrintTables(const MedianCollector& medians) {
    PrintTable(medians, "smallest", SegmentationInputs(),
               {"palvix smallest", "palvix compatible", "libqrencode"});
    PrintTable(medians, "micro", MicroInputs(), {"palvix", "libqrencode"});
    PrintTable(medians, "rmqr", RmqrInputs(), {"palvix"});
    PrintFileTable(medians);
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndTabulate(argc, argv, RegisterAll, PrintTables, {kFilePlaces[0].bitmap, kFilePlaces[1].bitmap});
}
