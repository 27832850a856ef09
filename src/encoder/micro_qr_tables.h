// The constant structure of Micro QR symbols M1 to M4 (ISO/IEC 18004:2015;
// the table numbers are that edition's).
#pragma once

#include <cstdint>

#include "encoder/kind_segmentation.h"

inline constexpr int32_t kMicroVersionCount = 4;
inline constexpr int32_t kMicroMaskCount = 4;

// One error-correction level of a version. M1 has error detection only and
// is listed as level L.
struct MicroLevelRow {
    char level;
    int32_t symbolNumber;   // the 3-bit symbol number of the format information (Table 13)
    int32_t dataBits;       // data capacity in bits; M1 and M3 end on a 4-bit codeword (Table 7)
    int32_t dataCodewords;  // the 4-bit codeword counted as one (Table 9)
    int32_t eccCodewords;   // one block in every version (Table 9)
};

struct MicroVersionRow {
    int32_t side;            // modules per side, 2 * version + 9 (Table 1)
    int32_t totalCodewords;  // data and error correction together (Table 1)
    int32_t terminatorBits;  // 3, 5, 7, 9 (Table 2)
    // Mode indicator width and values, and count widths numeric, alphanumeric,
    // byte, Kanji (Tables 2 and 3): M1 numeric only, M2 no byte or Kanji.
    ModeFields fields;
    int32_t levelCount;
    MicroLevelRow levels[3];
};

// Rows: M1 to M4.
inline constexpr MicroVersionRow kMicroVersions[kMicroVersionCount] = {
    {11, 5, 3, {0, {0, 0, 0, 0}, {3, 0, 0, 0}}, 1, {{'L', 0, 20, 3, 2}}},
    {13, 10, 5, {1, {0, 1, 0, 0}, {4, 3, 0, 0}}, 2, {{'L', 1, 40, 5, 5}, {'M', 2, 32, 4, 6}}},
    {15, 17, 7, {2, {0, 1, 2, 3}, {5, 4, 4, 3}}, 2, {{'L', 3, 84, 11, 6}, {'M', 4, 68, 9, 8}}},
    {17, 24, 9, {3, {0, 1, 2, 3}, {6, 5, 5, 4}}, 3,
     {{'L', 5, 128, 16, 8}, {'M', 6, 112, 14, 10}, {'Q', 7, 80, 10, 14}}},
};

// The level's row of a version (1 to 4), or nullptr where the version lacks it.
constexpr const MicroLevelRow* MicroLevelOf(int32_t version, char level) {
    const MicroVersionRow& row = kMicroVersions[version - 1];
    for (int32_t k = 0; k < row.levelCount; ++k)
        if (row.levels[k].level == level) return &row.levels[k];
    return nullptr;
}

// The most input characters any Micro QR symbol holds: 35 digits in M4-L.
inline constexpr size_t kMicroMaxChars = 35;
