// The constant structure of rMQR symbols, rectangular Micro QR Code
// (ISO/IEC 23941:2022; the table numbers are that edition's).
#pragma once

#include <cstdint>

#include "encoder/kind_codewords.h"

inline constexpr int32_t kRmqrVersionCount = 32;

// The blocks of one level: error-correction codewords per block, then up to
// two groups of blocks with their data codewords (Table 8).
struct RmqrLevelBlocks {
    int32_t eccPerBlock;
    BlockGroup groups[2];
};

struct RmqrVersionRow {
    int32_t height;
    int32_t width;
    // Columns of the centres of the alignment patterns and of the vertical
    // timing patterns through them (Annex D, Table D.1).
    int32_t alignmentCount;
    int32_t alignmentColumns[4];
    RmqrLevelBlocks levelM;
    RmqrLevelBlocks levelH;
    // Character count widths numeric, alphanumeric, byte, Kanji (Table 3).
    int32_t countBits[4];
};

// Rows: the 32 sizes in the order of their version indicator 00000 to 11111,
// by height, then width.
inline constexpr RmqrVersionRow kRmqrVersions[kRmqrVersionCount] = {
    {7, 43, 1, {21}, {7, {{1, 6}}}, {10, {{1, 3}}}, {4, 3, 3, 2}},
    {7, 59, 2, {19, 39}, {9, {{1, 12}}}, {14, {{1, 7}}}, {5, 5, 4, 3}},
    {7, 77, 2, {25, 51}, {12, {{1, 20}}}, {22, {{1, 10}}}, {6, 5, 5, 4}},
    {7, 99, 3, {23, 49, 75}, {16, {{1, 28}}}, {30, {{1, 14}}}, {7, 6, 5, 5}},
    {7, 139, 4, {27, 55, 83, 111}, {24, {{1, 44}}}, {22, {{2, 12}}}, {7, 6, 6, 5}},
    {9, 43, 1, {21}, {9, {{1, 12}}}, {14, {{1, 7}}}, {5, 5, 4, 3}},
    {9, 59, 2, {19, 39}, {12, {{1, 21}}}, {22, {{1, 11}}}, {6, 5, 5, 4}},
    {9, 77, 2, {25, 51}, {18, {{1, 31}}}, {16, {{1, 8}, {1, 9}}}, {7, 6, 5, 5}},
    {9, 99, 3, {23, 49, 75}, {24, {{1, 42}}}, {22, {{2, 11}}}, {7, 6, 6, 5}},
    {9, 139, 4, {27, 55, 83, 111}, {18, {{1, 31}, {1, 32}}}, {22, {{3, 11}}}, {8, 7, 6, 6}},
    {11, 27, 0, {}, {8, {{1, 7}}}, {10, {{1, 5}}}, {4, 4, 3, 2}},
    {11, 43, 1, {21}, {12, {{1, 19}}}, {20, {{1, 11}}}, {6, 5, 5, 4}},
    {11, 59, 2, {19, 39}, {16, {{1, 31}}}, {16, {{1, 7}, {1, 8}}}, {7, 6, 5, 5}},
    {11, 77, 2, {25, 51}, {24, {{1, 43}}}, {22, {{1, 11}, {1, 12}}}, {7, 6, 6, 5}},
    {11, 99, 3, {23, 49, 75}, {16, {{1, 28}, {1, 29}}}, {30, {{1, 14}, {1, 15}}}, {8, 7, 6, 6}},
    {11, 139, 4, {27, 55, 83, 111}, {24, {{2, 42}}}, {30, {{3, 14}}}, {8, 7, 7, 6}},
    {13, 27, 0, {}, {9, {{1, 12}}}, {14, {{1, 7}}}, {5, 5, 4, 3}},
    {13, 43, 1, {21}, {14, {{1, 27}}}, {28, {{1, 13}}}, {6, 6, 5, 5}},
    {13, 59, 2, {19, 39}, {22, {{1, 38}}}, {20, {{2, 10}}}, {7, 6, 6, 5}},
    {13, 77, 2, {25, 51}, {16, {{1, 26}, {1, 27}}}, {28, {{1, 14}, {1, 15}}}, {7, 7, 6, 6}},
    {13, 99, 3, {23, 49, 75}, {20, {{1, 36}, {1, 37}}}, {26, {{1, 11}, {2, 12}}}, {8, 7, 7, 6}},
    {13, 139, 4, {27, 55, 83, 111}, {20, {{2, 35}, {1, 36}}}, {28, {{2, 13}, {2, 14}}}, {8, 8, 7, 7}},
    {15, 43, 1, {21}, {18, {{1, 33}}}, {18, {{1, 7}, {1, 8}}}, {7, 6, 6, 5}},
    {15, 59, 2, {19, 39}, {26, {{1, 48}}}, {24, {{2, 13}}}, {7, 7, 6, 5}},
    {15, 77, 2, {25, 51}, {18, {{1, 33}, {1, 34}}}, {24, {{2, 10}, {1, 11}}}, {8, 7, 7, 6}},
    {15, 99, 3, {23, 49, 75}, {24, {{2, 44}}}, {22, {{4, 12}}}, {8, 7, 7, 6}},
    {15, 139, 4, {27, 55, 83, 111}, {24, {{2, 42}, {1, 43}}}, {26, {{1, 13}, {4, 14}}}, {9, 8, 7, 7}},
    {17, 43, 1, {21}, {22, {{1, 39}}}, {20, {{1, 10}, {1, 11}}}, {7, 6, 6, 5}},
    {17, 59, 2, {19, 39}, {16, {{2, 28}}}, {30, {{2, 14}}}, {8, 7, 6, 6}},
    {17, 77, 2, {25, 51}, {22, {{2, 39}}}, {28, {{1, 12}, {2, 13}}}, {8, 7, 7, 6}},
    {17, 99, 3, {23, 49, 75}, {20, {{2, 33}, {1, 34}}}, {26, {{4, 14}}}, {8, 8, 7, 6}},
    {17, 139, 4, {27, 55, 83, 111}, {20, {{4, 38}}}, {26, {{2, 12}, {4, 13}}}, {9, 8, 8, 7}},
};

constexpr const RmqrLevelBlocks& RmqrBlocksOf(const RmqrVersionRow& row, char level) {
    return level == 'H' ? row.levelH : row.levelM;
}

constexpr int32_t RmqrDataCodewords(const RmqrLevelBlocks& blocks) {
    return blocks.groups[0].count * blocks.groups[0].dataCodewords +
           blocks.groups[1].count * blocks.groups[1].dataCodewords;
}

constexpr int32_t RmqrTotalCodewords(const RmqrLevelBlocks& blocks) {
    return RmqrDataCodewords(blocks) + (blocks.groups[0].count + blocks.groups[1].count) * blocks.eccPerBlock;
}

// The mode indicator is 3 bits for every size: numeric 001, alphanumeric 010,
// byte 011, Kanji 100 (Table 2); the terminator is 000.
inline constexpr int32_t kRmqrIndicatorBits = 3;
inline constexpr int32_t kRmqrTerminatorBits = 3;

constexpr ModeFields RmqrModeFields(const RmqrVersionRow& row) {
    return {kRmqrIndicatorBits, {1, 2, 3, 4}, {row.countBits[0], row.countBits[1], row.countBits[2], row.countBits[3]}};
}

// The most input characters any rMQR symbol holds: 361 digits in R17x139 at M.
inline constexpr size_t kRmqrMaxChars = 361;
