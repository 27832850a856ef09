// The constant structure of QR Code symbols (ISO/IEC 18004:2015; the table
// numbers below are that edition's) that the encoder
// reads: capacities and block counts per version, character-count widths, the
// alphanumeric character set and the powers of the generator of GF(256).
#pragma once

#include <array>
#include <cstdint>

#include "encoder/symbol_types.h"

inline constexpr int32_t kMinVersion = 1;
inline constexpr int32_t kMaxVersion = 40;

// One row of the version table. The per-level columns are indexed by EccLevel,
// so they run M, L, Q, H (not L, M, Q, H).
struct VersionRow {
    int32_t dataCapacity[4];  // data codewords, by level M, L, Q, H
    int32_t totalCodewords;   // data and error-correction codewords together
    int32_t alignmentCount;   // alignment patterns in the symbol
    int32_t blockCount[4];    // Reed-Solomon blocks, by level M, L, Q, H
};

// Rows: versions 1 to 40 (row 0 is version 1). Columns: data codewords M, L,
// Q, H; total codewords; alignment patterns; blocks M, L, Q, H. The values are
// those of ISO/IEC 18004: total codewords from Table 1, data codewords and
// block counts from Table 9 (the codeword counts of each block follow from
// them, see BuildRsBlocks), alignment patterns from Annex E (Table E.1).
inline constexpr VersionRow VersionInfo[kMaxVersion] = {
    {{16, 19, 13, 9}, 26, 0, {1, 1, 1, 1}},                  // 1
    {{28, 34, 22, 16}, 44, 1, {1, 1, 1, 1}},
    {{44, 55, 34, 26}, 70, 1, {1, 1, 2, 2}},
    {{64, 80, 48, 36}, 100, 1, {2, 1, 2, 4}},
    {{86, 108, 62, 46}, 134, 1, {2, 1, 4, 4}},               // 5
    {{108, 136, 76, 60}, 172, 1, {4, 2, 4, 4}},
    {{124, 156, 88, 66}, 196, 6, {4, 2, 6, 5}},
    {{154, 194, 110, 86}, 242, 6, {4, 2, 6, 6}},
    {{182, 232, 132, 100}, 292, 6, {5, 2, 8, 8}},
    {{216, 274, 154, 122}, 346, 6, {5, 4, 8, 8}},            // 10
    {{254, 324, 180, 140}, 404, 6, {5, 4, 8, 11}},
    {{290, 370, 206, 158}, 466, 6, {8, 4, 10, 11}},
    {{334, 428, 244, 180}, 532, 6, {9, 4, 12, 16}},
    {{365, 461, 261, 197}, 581, 13, {9, 4, 16, 16}},
    {{415, 523, 295, 223}, 655, 13, {10, 6, 12, 18}},        // 15
    {{453, 589, 325, 253}, 733, 13, {10, 6, 17, 16}},
    {{507, 647, 367, 283}, 815, 13, {11, 6, 16, 19}},
    {{563, 721, 397, 313}, 901, 13, {13, 6, 18, 21}},
    {{627, 795, 445, 341}, 991, 13, {14, 7, 21, 25}},
    {{669, 861, 485, 385}, 1085, 13, {16, 8, 20, 25}},       // 20
    {{714, 932, 512, 406}, 1156, 22, {17, 8, 23, 25}},
    {{782, 1006, 568, 442}, 1258, 22, {17, 9, 23, 34}},
    {{860, 1094, 614, 464}, 1364, 22, {18, 9, 25, 30}},
    {{914, 1174, 664, 514}, 1474, 22, {20, 10, 27, 32}},
    {{1000, 1276, 718, 538}, 1588, 22, {21, 12, 29, 35}},    // 25
    {{1062, 1370, 754, 596}, 1706, 22, {23, 12, 34, 37}},
    {{1128, 1468, 808, 628}, 1828, 22, {25, 12, 34, 40}},
    {{1193, 1531, 871, 661}, 1921, 33, {26, 13, 35, 42}},
    {{1267, 1631, 911, 701}, 2051, 33, {28, 14, 38, 45}},
    {{1373, 1735, 985, 745}, 2185, 33, {29, 15, 40, 48}},    // 30
    {{1455, 1843, 1033, 793}, 2323, 33, {31, 16, 43, 51}},
    {{1541, 1955, 1115, 845}, 2465, 33, {33, 17, 45, 54}},
    {{1631, 2071, 1171, 901}, 2611, 33, {35, 18, 48, 57}},
    {{1725, 2191, 1231, 961}, 2761, 33, {37, 19, 51, 60}},
    {{1812, 2306, 1286, 986}, 2876, 46, {38, 19, 53, 63}},   // 35
    {{1914, 2434, 1354, 1054}, 3034, 46, {40, 20, 56, 66}},
    {{1992, 2566, 1426, 1096}, 3196, 46, {43, 21, 59, 70}},
    {{2102, 2702, 1502, 1142}, 3362, 46, {45, 22, 62, 74}},
    {{2216, 2812, 1582, 1222}, 3532, 46, {47, 24, 65, 77}},
    {{2334, 2956, 1666, 1276}, 3706, 46, {49, 25, 68, 81}},  // 40
};

// The row of a version from 1 to 40.
constexpr const VersionRow& VersionRowOf(int32_t version) { return VersionInfo[version - 1]; }

// The side of a symbol in modules: 21 for version 1 up to 177 for version 40.
constexpr int32_t SymbolSide(int32_t version) { return 4 * version + 17; }

// Segment modes, as the stream state holds them. The numbers only order the
// modes (numeric before alphanumeric before byte) and index the tables below;
// the 4-bit indicator written for a mode is ModeIndicator's. Kanji is last:
// only the options of the in-memory interface ask for it.
enum Mode : int32_t { kModeNumeric = 1, kModeAlnum = 2, kModeByte = 3, kModeKanji = 4 };

// The mode indicator of a mode (ISO/IEC 18004 Table 2): 0001 numeric, 0010
// alphanumeric, 0100 byte, 1000 Kanji.
constexpr uint32_t ModeIndicator(int32_t mode) { return uint32_t{1} << (mode - 1); }

// Width in bits of the character-count indicator (ISO/IEC 18004 Table 3).
// Rows: version group (1-9, 10-26, 27-40). Columns: mode numeric,
// alphanumeric, byte, Kanji.
inline constexpr int32_t CharCountBits[3][4] = {
    {10, 9, 8, 8},
    {12, 11, 16, 10},
    {14, 13, 16, 12},
};

// The other mode indicators of ISO/IEC 18004 Table 2, for the headers that
// come before the data segments.
inline constexpr uint32_t kStructuredAppendIndicator = 0b0011;
inline constexpr uint32_t kEciIndicator = 0b0111;
inline constexpr uint32_t kFnc1FirstIndicator = 0b0101;
inline constexpr uint32_t kFnc1SecondIndicator = 0b1001;

// The version group that selects the row of CharCountBits.
constexpr int32_t VersionGroup(int32_t version) {
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}

// The 45 characters of the alphanumeric mode; a character's position is its
// code value (ISO/IEC 18004 Table 5).
inline constexpr char AlnumChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
inline constexpr int32_t kAlnumCharCount = 45;

// The code value of every byte in the alphanumeric mode, -1 for a byte
// outside the set: the position of its first occurrence in AlnumChars.
inline constexpr std::array<int8_t, 256> AlnumValue = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int32_t position = kAlnumCharCount - 1; position >= 0; --position)
        values[static_cast<uint8_t>(AlnumChars[position])] = static_cast<int8_t>(position);
    return values;
}();

// GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1.
inline constexpr int32_t kFieldPolynomial = 0x11D;

// GfExp[i] = 2^i in GF(256), i from 0 to 254; every nonzero byte occurs once.
inline constexpr std::array<uint8_t, 255> GfExp = [] {
    std::array<uint8_t, 255> powers{};
    int32_t value = 1;
    for (auto& power : powers) {
        power = static_cast<uint8_t>(value);
        value <<= 1;
        if (value > 0xFF) value ^= kFieldPolynomial;
    }
    return powers;
}();
