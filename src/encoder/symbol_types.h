// The few types and sizes that every stage of the encoder shares. This file
// includes nothing of the encoder: every other encoder header may include it.
#pragma once

#include <cstdint>

// The error-correction level as an index. This order (not L, M, Q, H) selects
// every per-level column of the version table.
enum EccLevel : int32_t { kLevelM = 0, kLevelL = 1, kLevelQ = 2, kLevelH = 3 };

// One Reed-Solomon block of a symbol.
struct RsBlock {
    int32_t dataCount;   // data codewords in the block
    int32_t eccCount;    // error-correction codewords in the block
    int32_t dataOffset;  // index of its first data codeword in the data codewords
    int32_t eccOffset;   // index of its first error-correction codeword in the ecc codewords
};

inline constexpr int kMaxInputBytes = 7089;     // the most any entry point hands over
inline constexpr int kMaxDataCodewords = 2956;  // version 40 at level L
inline constexpr int kMaxEccCodewords = 2430;   // version 40 at level H
inline constexpr int kMaxRsBlocks = 81;         // version 40 at level H
inline constexpr int kMaxModuleCount = 177 * 177;  // the cells of a version-40 symbol

// The cursor of the bit stream being written: the current segment and the
// write position in the data codewords, which hold 8 * byteIndex + bitCount
// bits.
struct StreamState {
    int32_t mode;          // current segment, a Mode: 1 numeric, 2 alphanumeric, 3 byte
    int32_t start;         // index in the input of the segment's first byte
    int32_t length;        // bytes in the segment; 0 when no input is left
    int32_t byteIndex;     // the byte of the data codewords being filled
    int32_t bitCount;      // bits already in that byte, 0 to 7, in its low bits
    int32_t versionGroup;  // 0 for versions 1-9, 1 for 10-26, 2 for 27-40
};
