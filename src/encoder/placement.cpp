#include "encoder/placement.h"

#include <algorithm>

#include "encoder/reed_solomon.h"

namespace {

constexpr int32_t kMaxTotalCodewords = 3706;  // version 40

// Codeword i of every block that has one, for i = 0, 1, ...: the blocks'
// codewords interleaved, appended to sequence from count on.
// While every block still has a codeword and the sequence has room for a
// whole round, a round needs no checks.
int32_t Interleave(int32_t blockCount, const uint8_t* const* starts, const int32_t* counts,
                   uint8_t* sequence, int32_t count) {
    int32_t longest = 0, shortest = kMaxTotalCodewords;
    for (int32_t b = 0; b < blockCount; ++b) {
        longest = std::max(longest, counts[b]);
        shortest = std::min(shortest, counts[b]);
    }
    int32_t i = 0;
    for (; i < shortest && count + blockCount <= kMaxTotalCodewords; ++i)
        for (int32_t b = 0; b < blockCount; ++b) sequence[count++] = starts[b][i];
    for (; i < longest; ++i)
        for (int32_t b = 0; b < blockCount; ++b)
            if (i < counts[b] && count < kMaxTotalCodewords) sequence[count++] = starts[b][i];
    return count;
}

// The bits of a codeword sequence, most significant bit of each first, then
// zero bits for ever. Whole bytes join the low end of a word as the bits
// above them are used.
class BitSource {
public:
    BitSource(const uint8_t* bytes, int32_t count) : next_(bytes), end_(bytes + count) {}

    // The next count (1 or 2) bits, the first of them the higher.
    uint32_t Take(int32_t count) {
        if (bitsLeft_ < count) {
            current_ = (current_ << 8) | (next_ < end_ ? *next_++ : 0u);
            bitsLeft_ += 8;
        }
        bitsLeft_ -= count;
        return (current_ >> bitsLeft_) & ((1u << count) - 1);
    }

private:
    const uint8_t* next_;
    const uint8_t* end_;
    uint32_t current_ = 0;
    int32_t bitsLeft_ = 0;
};

// The path through the matrix: strips of two columns from the right, the
// first walked upward and each next one the other way; the right-hand cell of
// a row comes first. Column 6, the vertical timing pattern, is skipped. Each
// free cell takes the next bit; the remainder cells after the last codeword
// take zero bits, which leaves them as they were.
void WalkZigzag(ModuleMatrix& matrix, BitSource& bits) {
    int32_t side = matrix.side;
    bool upward = true;
    for (int32_t right = side - 1; right >= 1; right -= 2, upward = !upward) {
        if (right == 6) right = 5;
        int32_t step = upward ? -side : side;
        uint8_t* pair = &matrix.At(upward ? side - 1 : 0, right - 1);
        for (int32_t k = 0; k < side; ++k, pair += step) {
            bool rightFree = IsFreeCell(pair[1]), leftFree = IsFreeCell(pair[0]);
            if (rightFree && leftFree) {
                uint32_t two = bits.Take(2);
                pair[1] = static_cast<uint8_t>(two >> 1);
                pair[0] = static_cast<uint8_t>(two & 1);
            } else if (rightFree) {
                pair[1] = static_cast<uint8_t>(bits.Take(1));
            } else if (leftFree) {
                pair[0] = static_cast<uint8_t>(bits.Take(1));
            }
        }
    }
}

}  // namespace

void PlaceCodewords(ModuleMatrix& matrix, const RsBlock* blocks, const uint8_t* dataCodewords,
                    const uint8_t* eccCodewords) {
    int32_t blockCount = CountRsBlocks(blocks);
    const uint8_t* dataStarts[kMaxRsBlocks];
    const uint8_t* eccStarts[kMaxRsBlocks];
    int32_t dataCounts[kMaxRsBlocks];
    int32_t eccCounts[kMaxRsBlocks];
    for (int32_t b = 0; b < blockCount; ++b) {
        dataStarts[b] = dataCodewords + blocks[b].dataOffset;
        dataCounts[b] = blocks[b].dataCount;
        eccStarts[b] = eccCodewords + blocks[b].eccOffset;
        eccCounts[b] = blocks[b].eccCount;
    }
    uint8_t sequence[kMaxTotalCodewords];
    int32_t count = Interleave(blockCount, dataStarts, dataCounts, sequence, 0);
    count = Interleave(blockCount, eccStarts, eccCounts, sequence, count);
    BitSource bits(sequence, count);
    WalkZigzag(matrix, bits);
}
