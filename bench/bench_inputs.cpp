#include "bench_inputs.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A fixed pseudo-random sequence, so that every run encodes the same bytes.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    uint32_t state_;
};

// Bytes 1 to 255 (no NUL, so that the text entry point takes them whole)
// with no run of 7 alphanumeric or 9 digit bytes: one byte segment.
std::string ArbitraryBytes(int32_t count) {
    Lcg random(2953);
    std::string bytes;
    while (static_cast<int32_t>(bytes.size()) < count) {
        char byte = static_cast<char>(1 + random.Next() % 255);
        bytes += byte;
    }
    return bytes;
}

std::string Repeated(const std::string& unit, int32_t count) {
    std::string text;
    while (static_cast<int32_t>(text.size()) < count) text += unit;
    return text.substr(0, static_cast<std::size_t>(count));
}

// Text with words, capitals, long numbers and punctuation, as a label or a
// delivery note holds.
std::string MixedBytes(int32_t count) {
    const char* pieces[] = {"Order ", "4711002039884 ", "ACME LOGISTICS GMBH ", "qty=12; ",
                            "ship to: Hauptstrasse 5, ", "REF-77/A ", "\xe4\xf6\xfc ", "\n"};
    Lcg random(500);
    std::string text;
    while (static_cast<int32_t>(text.size()) < count) text += pieces[random.Next() % 8];
    return text.substr(0, static_cast<std::size_t>(count));
}

std::vector<BenchInput> MakeInputs() {
    return {
        {"HELLO WORLD M", "HELLO WORLD", Level::M},
        {"HELLO WORLD L", "HELLO WORLD", Level::L},
        {"8 digits M", "01234567", Level::M},
        {"8 digits L", "01234567", Level::L},
        {"URL 40 B M", "https://www.example.com/track?id=8841293", Level::M},
        {"500 mixed L", MixedBytes(500), Level::L},
        {"500 mixed M", MixedBytes(500), Level::M},
        {"500 mixed H", MixedBytes(500), Level::H},
        {"2953 bytes L", ArbitraryBytes(2953), Level::L},
        {"1273 lower H", Repeated("thequickbrownfoxjumpsoverthelazydog", 1273), Level::H},
        {"7089 digits L", Repeated("3141592653589793238462643383279502884197", 7089), Level::L},
    };
}

}  // namespace

const std::vector<BenchInput>& BenchInputs() {
    static const std::vector<BenchInput> inputs = MakeInputs();
    return inputs;
}

const BenchInput& BenchInputNamed(const std::string& name) {
    for (const BenchInput& input : BenchInputs())
        if (input.name == name) return input;
    std::fprintf(stderr, "no input named %s\n", name.c_str());
    std::abort();
}

int32_t EccSettingOf(Level level) {
    switch (level) {
        case Level::L: return 7;
        case Level::Q: return 25;
        case Level::H: return 30;
        default: return 15;
    }
}
