#include "encoder/bit_lines.h"

#include <cstring>

namespace {

constexpr uint64_t kLowBitOfEachByte = 0x0101010101010101;

// The low bits of the eight bytes of x, byte 0 to bit 0: the multiplication
// moves byte k's bit to bit 56 + k without carries between them.
uint64_t GatherLowBits(uint64_t x) {
    return ((x & kLowBitOfEachByte) * 0x0102040810204080) >> 56;
}

// Eight cells from cells, fewer at the end of a row, as little-endian bytes.
uint64_t LoadCells(const uint8_t* cells, int32_t count) {
    uint64_t x = 0;
    if (count >= 8)
        std::memcpy(&x, cells, 8);
    else
        std::memcpy(&x, cells, static_cast<std::size_t>(count));
    return x;
}

// The leading size x size block (size 32 or 64) transposed in place: (k, j)
// and (j, k) change places, by swapping ever smaller off-diagonal quarters.
// At size 32 the high halves of the words are transposed among themselves.
void TransposeBlock(uint64_t (&block)[64], int32_t size) {
    uint64_t lowHalves = size == 64 ? 0x00000000FFFFFFFF : 0x0000FFFF0000FFFF;
    for (int32_t j = size / 2; j != 0; j >>= 1, lowHalves ^= lowHalves << j)
        for (int32_t k = 0; k < size; k = ((k | j) + 1) & ~j) {
            uint64_t swapped = ((block[k] >> j) ^ block[k | j]) & lowHalves;
            block[k] ^= swapped << j;
            block[k | j] ^= swapped;
        }
}

}  // namespace

// A code c of 0, 1, 5 or 6 has colour bit0 ^ bit2 and is a function cell
// when bit 2 is set.
// Only the words of whole 64 x 64 blocks are written, as far as the lines
// reach: the rest is never read.
void PackRows(const ModuleMatrix& matrix, BitLines& colours, BitLines& functions) {
    int32_t side = matrix.side;
    int32_t words = LineWordCount(side);
    colours.side = side;
    functions.side = side;
    for (int32_t r = side; r < 64 * words; ++r)
        for (int32_t w = 0; w < kLineWords; ++w) {
            colours.words[r][w] = 0;
            functions.words[r][w] = ~uint64_t{0};
        }
    const uint8_t* cells = matrix.cells.get();
    for (int32_t r = 0; r < side; ++r, cells += side) {
        uint64_t* colourWords = colours.words[r];
        uint64_t* functionWords = functions.words[r];
        for (int32_t w = 0; w < kLineWords; ++w) {
            colourWords[w] = 0;
            functionWords[w] = ~CellBits(side, w);
        }
        for (int32_t c = 0; c < side; c += 8) {
            uint64_t x = LoadCells(cells + c, side - c);
            int32_t shift = c & 63;
            colourWords[c >> 6] |= GatherLowBits(x ^ (x >> 2)) << shift;
            functionWords[c >> 6] |= GatherLowBits(x >> 2) << shift;
        }
    }
}

// A side of 32 or less needs only the 32 x 32 corner of its one block.
void Transpose(const BitLines& lines, BitLines& out) {
    out.side = lines.side;
    int32_t blocks = LineWordCount(lines.side);
    int32_t size = lines.side <= 32 ? 32 : 64;
    uint64_t block[64];
    for (int32_t bi = 0; bi < blocks; ++bi)
        for (int32_t bj = 0; bj < blocks; ++bj) {
            for (int32_t k = 0; k < size; ++k) block[k] = lines.words[64 * bi + k][bj];
            TransposeBlock(block, size);
            for (int32_t k = 0; k < size; ++k) out.words[64 * bj + k][bi] = block[k];
        }
}
