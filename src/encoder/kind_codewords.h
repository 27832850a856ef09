// From the segments' bit stream to the sequence of codewords a Micro QR or
// rMQR symbol carries: terminator and padding, then each block's
// Reed-Solomon codewords (the QR encoder's ComputeEcc), interleaved.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/kind_segmentation.h"

// Fills the stream up to exactly dataBits bits: the terminator (its zeros cut
// short where the capacity ends), zeros up to the next codeword boundary,
// then the pad codewords 11101100 and 00010001 in turn. When dataBits is not
// a multiple of 8 (Micro QR M1 and M3) the short last codeword is zeros, the
// pad of a 4-bit codeword. The stream must not be longer than dataBits.
void FinishDataBits(BitStream& stream, int32_t dataBits, int32_t terminatorBits);

// The bits as codewords, most significant bit first; a short last group of
// bits fills the top of its codeword.
std::vector<uint8_t> PackCodewords(const std::vector<uint8_t>& bits);

// The eccCount (1 to 30) error-correction codewords of one block.
std::vector<uint8_t> BlockEcc(const uint8_t* data, int32_t dataCount, int32_t eccCount);

// `count` blocks of `dataCodewords` data codewords each.
struct BlockGroup {
    int32_t count;
    int32_t dataCodewords;
};

// The codewords in symbol order: the data codewords taken a column at a time
// across the blocks (groups in order), then the error-correction codewords
// the same way. data holds the blocks one after the other.
std::vector<uint8_t> InterleaveWithEcc(const std::vector<uint8_t>& data, int32_t eccPerBlock,
                                       const std::vector<BlockGroup>& groups);
