#include "encoder/format_info.h"

#include <array>

namespace {

// Generators, highest power first: x^10 + x^8 + x^5 + x^4 + x^2 + x + 1 for
// the format information (ISO/IEC 18004 Annex C, with the mask pattern
// 101010000010010 applied to the word) and x^12 + x^11 + x^10 + x^9 + x^8 +
// x^5 + x^2 + 1 for the version information (Annex D).
constexpr uint32_t kFormatGenerator = 0b101'0011'0111;
constexpr uint32_t kVersionGenerator = 0b1'1111'0010'0101;
constexpr uint32_t kFormatMaskPattern = 0b101'0100'0001'0010;

// The remainder of data * x^remainderBits divided by the generator, by long
// division over GF(2).
constexpr uint32_t BchRemainder(uint32_t data, int32_t dataBits, uint32_t generator, int32_t remainderBits) {
    uint32_t working = data << remainderBits;
    for (int32_t bit = dataBits + remainderBits - 1; bit >= remainderBits; --bit)
        if ((working >> bit) & 1) working ^= generator << (bit - remainderBits);
    return working;
}

// The two-bit level indicator by level index M, L, Q, H (ISO/IEC 18004
// Table 12).
constexpr uint32_t kLevelIndicator[4] = {0b00, 0b01, 0b11, 0b10};

// Every format word, by level index and mask: the 5 data bits, their BCH
// remainder, and the format mask pattern over all 15.
constexpr std::array<std::array<uint32_t, 8>, 4> kFormatWords = [] {
    std::array<std::array<uint32_t, 8>, 4> words{};
    for (int32_t level = 0; level < 4; ++level)
        for (uint32_t mask = 0; mask < 8; ++mask) {
            uint32_t data = kLevelIndicator[level] << 3 | mask;
            words[level][mask] = (data << 10 | BchRemainder(data, 5, kFormatGenerator, 10)) ^ kFormatMaskPattern;
        }
    return words;
}();


}  // namespace

uint32_t FormatBchRemainder(uint32_t dataBits) {
    return BchRemainder(dataBits, 5, kFormatGenerator, 10);
}

uint32_t VersionBchRemainder(uint32_t versionBits) {
    return BchRemainder(versionBits, 6, kVersionGenerator, 12);
}

uint32_t FormatWord(int32_t level, int32_t mask) { return kFormatWords[level][mask]; }

uint32_t VersionWord(int32_t version) {
    uint32_t data = static_cast<uint32_t>(version);
    return data << 12 | VersionBchRemainder(data);
}

void WriteFormatInfo(ModuleMatrix& matrix, int32_t level, int32_t mask) {
    uint32_t word = FormatWord(level, mask);
    int32_t side = matrix.side;
    for (int32_t k = 0; k < kFormatBits; ++k) {
        uint8_t code = FunctionCode((word >> (kFormatBits - 1 - k)) & 1);
        for (int32_t copy = 0; copy < 2; ++copy) {
            int32_t row, column;
            FormatCell(copy, k, side, &row, &column);
            matrix.At(row, column) = code;
        }
    }
    matrix.At(side - 8, 8) = kDarkFunction;  // the dark module
}

// Bit 3t + u of the word (counted from its first bit) lies in row 5 - t,
// column side - 9 - u of the top-right block; the bottom-left block is its
// transpose.
void WriteVersionInfo(ModuleMatrix& matrix, int32_t version) {
    if (version < 7) return;
    uint32_t word = VersionWord(version);
    int32_t side = matrix.side;
    for (int32_t t = 0; t < 6; ++t)
        for (int32_t u = 0; u < 3; ++u) {
            uint8_t code = FunctionCode((word >> (17 - (3 * t + u))) & 1);
            matrix.At(5 - t, side - 9 - u) = code;
            matrix.At(side - 9 - u, 5 - t) = code;
        }
}
