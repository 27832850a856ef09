#include "symbol_report.h"

#include <algorithm>

#include "level_letters.h"

namespace {

// The most data bytes any symbol holds (7089 digits at level L).
constexpr int32_t kMaxInputBytes = 7089;

// Data codewords of QR Code versions 1 to 40 at levels L, M, Q and H
// (ISO/IEC 18004, Table 9): eight data bits each.
constexpr int32_t kDataCodewords[40][4] = {
    {19, 16, 13, 9},         {34, 28, 22, 16},        {55, 44, 34, 26},        {80, 64, 48, 36},
    {108, 86, 62, 46},       {136, 108, 76, 60},      {156, 124, 88, 66},      {194, 154, 110, 86},
    {232, 182, 132, 100},    {274, 216, 154, 122},    {324, 254, 180, 140},    {370, 290, 206, 158},
    {428, 334, 244, 180},    {461, 365, 261, 197},    {523, 415, 295, 223},    {589, 453, 325, 253},
    {647, 507, 367, 283},    {721, 563, 397, 313},    {795, 627, 445, 341},    {861, 669, 485, 385},
    {932, 714, 512, 406},    {1006, 782, 568, 442},   {1094, 860, 614, 464},   {1174, 914, 664, 514},
    {1276, 1000, 718, 538},  {1370, 1062, 754, 596},  {1468, 1128, 808, 628},  {1531, 1193, 871, 661},
    {1631, 1267, 911, 701},  {1735, 1373, 985, 745},  {1843, 1455, 1033, 793}, {1955, 1541, 1115, 845},
    {2071, 1631, 1171, 901}, {2191, 1725, 1231, 961}, {2306, 1812, 1286, 986}, {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222}, {2956, 2334, 1666, 1276},
};

// The character count's bits of a QR Code segment by mode (numeric,
// alphanumeric, byte, Kanji) and version (1-9, 10-26, 27-40), from ISO/IEC
// 18004, Table 3.
constexpr int32_t kCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};

// The bits a QR Code segment takes at a version: its 4-bit mode indicator,
// its character count and its data.
int32_t SegmentBits(const palvix::Segment& segment, int version) {
    int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    int32_t n = segment.characters;
    switch (segment.mode) {
        case PALVIX_MODE_NUMERIC: return 4 + kCountBits[0][group] + 10 * (n / 3) + (n % 3 == 0 ? 0 : n % 3 == 1 ? 4 : 7);
        case PALVIX_MODE_ALPHANUMERIC: return 4 + kCountBits[1][group] + 11 * (n / 2) + 6 * (n % 2);
        case PALVIX_MODE_KANJI: return 4 + kCountBits[3][group] + 13 * n;
        default: return 4 + kCountBits[2][group] + 8 * n;
    }
}

const char* ModeName(int mode) {
    switch (mode) {
        case PALVIX_MODE_NUMERIC: return "numeric";
        case PALVIX_MODE_ALPHANUMERIC: return "alphanumeric";
        case PALVIX_MODE_KANJI: return "kanji";
        default: return "byte";
    }
}

const char* KindName(PalvixKind kind) {
    switch (kind) {
        case PALVIX_KIND_MICRO_QR: return "Micro QR";
        case PALVIX_KIND_RMQR: return "rMQR";
        default: return "QR";
    }
}

bool Fits(const uint8_t* input, int32_t length, char level) {
    return palvix::Symbol::Encode(input, static_cast<std::size_t>(length), level).has_value();
}

}  // namespace

void PrintSymbolInfo(const palvix::Symbol& symbol, std::FILE* out, bool dataBits) {
    std::fprintf(out, "kind:      %s\n", KindName(symbol.Kind()));
    std::fprintf(out, "version:   %s (%d x %d modules)\n", symbol.VersionName().c_str(), symbol.Width(), symbol.Height());
    std::fprintf(out, "level:     %c\n", symbol.Level());
    std::fprintf(out, "mask:      %d\n", symbol.Mask());
    std::string segments;
    int32_t bits = 0;
    for (const palvix::Segment& segment : symbol.Segments()) {
        segments += segments.empty() ? " " : ", ";
        segments += std::string(ModeName(segment.mode)) + " " + std::to_string(segment.characters);
        bits += SegmentBits(segment, symbol.Version());
    }
    std::fprintf(out, "segments: %s\n", segments.c_str());
    if (dataBits && symbol.Kind() == PALVIX_KIND_QR)
        std::fprintf(out, "data bits: %d of %d\n", bits,
                     8 * kDataCodewords[symbol.Version() - 1][LevelStrength(symbol.Level())]);
    if (auto place = symbol.Sequence())
        std::fprintf(out, "sequence:  %d of %d, parity 0x%02X\n", place->position + 1, place->total, place->parity);
}

int32_t MostBytesThatFit(const uint8_t* input, int32_t length, char level) {
    // Longer prefixes never need fewer bits: search for the boundary.
    int32_t fits = 0, tooLong = std::min(length, kMaxInputBytes) + 1;
    while (tooLong - fits > 1) {
        int32_t middle = fits + (tooLong - fits) / 2;
        (Fits(input, middle, level) ? fits : tooLong) = middle;
    }
    return fits;
}

std::string ExplainFailure(palvix::Status status, const uint8_t* input, int32_t length, char level,
                           uint64_t givenLength, const std::string& what) {
    switch (status) {
        case palvix::Status::kEmpty: return "nothing to encode: " + what + " is empty";
        case palvix::Status::kTooLong:
            return what + " is too long for level " + level + ": " + std::to_string(givenLength) +
                   " bytes, the most is " + std::to_string(MostBytesThatFit(input, length, level));
        case palvix::Status::kNoMemory: return "not enough memory to build the symbol";
        default: return std::string("the symbol could not be made: ") + palvix::Describe(status);
    }
}
