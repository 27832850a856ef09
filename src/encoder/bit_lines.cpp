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

// One step of a transpose by swapping ever smaller off-diagonal quarters:
// in each pair of words k and k + Span (k's bit Span clear), the cells of
// the k's right quarters (lowHalves << Span) change places with the cells
// of the other's left ones. The loops have fixed counts, so that the
// compiler lays them out flat.
template <int32_t Span, int32_t Words>
inline void SwapQuarters(uint64_t (&block)[Words], uint64_t lowHalves) {
    for (int32_t base = 0; base < Words; base += 2 * Span)
        for (int32_t k = base; k < base + Span; ++k) {
            uint64_t swapped = ((block[k] >> Span) ^ block[k + Span]) & lowHalves;
            block[k] ^= swapped << Span;
            block[k + Span] ^= swapped;
        }
}

// The 64 x 64 block transposed in place: (k, j) and (j, k) change places.
void TransposeBlock64(uint64_t (&block)[64]) {
    SwapQuarters<32>(block, 0x00000000FFFFFFFF);
    SwapQuarters<16>(block, 0x0000FFFF0000FFFF);
    SwapQuarters<8>(block, 0x00FF00FF00FF00FF);
    SwapQuarters<4>(block, 0x0F0F0F0F0F0F0F0F);
    SwapQuarters<2>(block, 0x3333333333333333);
    SwapQuarters<1>(block, 0x5555555555555555);
}

// The 32 x 32 block of rows 0 to 31, cells 0 to 31, held two rows a word:
// row k in the low half of word k, row k + 16 in the high half. The first
// step swaps the quarters within each word (cells 16 to 31 of row k with
// cells 0 to 15 of row k + 16); the others pair words as the 64 x 64 block
// does, both halves at once.
void TransposeBlock32(uint64_t (&pairs)[16]) {
    for (uint64_t& word : pairs) {
        uint64_t swapped = ((word >> 16) ^ word) & 0x00000000FFFF0000;
        word ^= swapped ^ (swapped << 16);
    }
    SwapQuarters<8>(pairs, 0x00FF00FF00FF00FF);
    SwapQuarters<4>(pairs, 0x0F0F0F0F0F0F0F0F);
    SwapQuarters<2>(pairs, 0x3333333333333333);
    SwapQuarters<1>(pairs, 0x5555555555555555);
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

// A side of 32 or less needs only the 32 x 32 corner of its one block; the
// rest of its words is left 0.
void Transpose(const BitLines& lines, BitLines& out) {
    out.side = lines.side;
    if (lines.side <= 32) {
        uint64_t pairs[16];
        for (int32_t k = 0; k < 16; ++k)
            pairs[k] = (lines.words[k][0] & 0xFFFFFFFF) | lines.words[k + 16][0] << 32;
        TransposeBlock32(pairs);
        for (int32_t k = 0; k < 16; ++k) {
            out.words[k][0] = pairs[k] & 0xFFFFFFFF;
            out.words[k + 16][0] = pairs[k] >> 32;
        }
        return;
    }
    int32_t blocks = LineWordCount(lines.side);
    uint64_t block[64];
    for (int32_t bi = 0; bi < blocks; ++bi)
        for (int32_t bj = 0; bj < blocks; ++bj) {
            for (int32_t k = 0; k < 64; ++k) block[k] = lines.words[64 * bi + k][bj];
            TransposeBlock64(block);
            for (int32_t k = 0; k < 64; ++k) out.words[64 * bj + k][bi] = block[k];
        }
}
