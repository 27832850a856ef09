// The format information (level and mask, BCH (15, 5), written twice with the
// dark module) and the version information (BCH (18, 6), two 6 x 3 blocks
// from version 7 on).
#pragma once

#include <cstdint>

#include "encoder/module_matrix.h"

// The 10-bit BCH remainder of the 5 format data bits.
uint32_t FormatBchRemainder(uint32_t dataBits);

// The 12-bit BCH remainder of the 6 version bits.
uint32_t VersionBchRemainder(uint32_t versionBits);

// The 15-bit format word of a level index and a mask 0 to 7, with the format
// mask pattern applied; bit 14 is written first.
uint32_t FormatWord(int32_t level, int32_t mask);

// The 18-bit version word of a version from 7 to 40; bit 17 is written first.
uint32_t VersionWord(int32_t version);

inline constexpr int32_t kFormatBits = 15;

// Where format bit k (k = 0 the first written, the word's bit 14) of copy 0
// or 1 goes, as ISO/IEC 18004 Figure 25 places the format information; a
// negative index counts from the right or bottom edge (-1 is side - 1).
// First copy: along row 8 past the top-left finder, then up column 8,
// skipping the timing cells (8, 6) and (6, 8). Second copy: up column 8
// beside the bottom-left finder, then along row 8 beside the top-right one.
struct FormatPlace {
    int32_t row;
    int32_t column;
};
inline constexpr FormatPlace kFormatPlaces[2][kFormatBits] = {
    {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
     {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}},
    {{-1, 8}, {-2, 8}, {-3, 8}, {-4, 8}, {-5, 8}, {-6, 8}, {-7, 8},
     {8, -8}, {8, -7}, {8, -6}, {8, -5}, {8, -4}, {8, -3}, {8, -2}, {8, -1}},
};

// Where format bit k of copy 0 or 1 lies in a symbol of the given side.
inline void FormatCell(int32_t copy, int32_t k, int32_t side, int32_t* row, int32_t* column) {
    const FormatPlace& place = kFormatPlaces[copy][k];
    *row = place.row < 0 ? side + place.row : place.row;
    *column = place.column < 0 ? side + place.column : place.column;
}

// Writes both copies of the format word and the dark module as function
// cells, over whatever an earlier call wrote there.
void WriteFormatInfo(ModuleMatrix& matrix, int32_t level, int32_t mask);

// Writes both version blocks from version 7 on; nothing below.
void WriteVersionInfo(ModuleMatrix& matrix, int32_t version);
