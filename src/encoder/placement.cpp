#include "encoder/placement.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "encoder/cpu_features.h"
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

// The interleaved sequence of all codewords: the data codewords, then the
// error-correction codewords. Returns its length.
int32_t InterleaveCodewords(const RsBlock* blocks, const uint8_t* dataCodewords, const uint8_t* eccCodewords,
                            uint8_t (&sequence)[kMaxTotalCodewords]) {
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
    int32_t count = Interleave(blockCount, dataStarts, dataCounts, sequence, 0);
    return Interleave(blockCount, eccStarts, eccCounts, sequence, count);
}

// The same bits as BitSource, up to 32 at a time: the first of them the
// highest.
class BitWindow {
public:
    BitWindow(const uint8_t* bytes, int32_t count) : next_(bytes), end_(bytes + count) {}

    // Four bytes join the window at once, so that it never runs short.
    uint32_t Take(int32_t count) {
        if (bitsLeft_ < count) {
            uint32_t fresh = 0;
            if (end_ - next_ >= 4) {
                fresh = uint32_t{next_[0]} << 24 | uint32_t{next_[1]} << 16 | uint32_t{next_[2]} << 8 | next_[3];
                next_ += 4;
            } else {
                for (int32_t k = 0; k < 4; ++k) fresh = (fresh << 8) | (next_ < end_ ? *next_++ : 0u);
            }
            window_ = (window_ << 32) | fresh;
            bitsLeft_ += 32;
        }
        bitsLeft_ -= count;
        return static_cast<uint32_t>((window_ >> bitsLeft_) & ((uint64_t{1} << count) - 1));
    }

private:
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t window_ = 0;
    int32_t bitsLeft_ = 0;
};

// ---- bit gathering and scattering: by shifts and masks, or where the
// ---- processor has BMI2 (and does it in a few cycles), by PEXT and PDEP

#if defined(__x86_64__)
__attribute__((target("bmi2"))) inline uint64_t Deposit64(uint64_t bits, uint64_t mask) {
    return _pdep_u64(bits, mask);
}
__attribute__((target("bmi2"))) inline uint64_t Extract64(uint64_t x, uint64_t mask) {
    return _pext_u64(x, mask);
}
#elif defined(__i386__)
// The 32-bit target has the instructions on 32 bits only: a half at a time.
__attribute__((target("bmi2,popcnt"))) inline uint64_t Deposit64(uint64_t bits, uint64_t mask) {
    uint32_t lowMask = static_cast<uint32_t>(mask);
    uint32_t low = _pdep_u32(static_cast<uint32_t>(bits), lowMask);
    uint32_t high = _pdep_u32(static_cast<uint32_t>(bits >> __builtin_popcount(lowMask)),
                              static_cast<uint32_t>(mask >> 32));
    return uint64_t{high} << 32 | low;
}
__attribute__((target("bmi2,popcnt"))) inline uint64_t Extract64(uint64_t x, uint64_t mask) {
    uint32_t lowMask = static_cast<uint32_t>(mask);
    uint32_t low = _pext_u32(static_cast<uint32_t>(x), lowMask);
    uint32_t high = _pext_u32(static_cast<uint32_t>(x >> 32), static_cast<uint32_t>(mask >> 32));
    return uint64_t{high} << __builtin_popcount(lowMask) | low;
}
#endif

constexpr uint64_t kEvenBits = 0x5555555555555555;

// Bits 0, 2, 4, ... of x as bits 0, 1, 2, ...
template <bool kBmi2>
uint32_t EvenBits(uint64_t x) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kBmi2) return static_cast<uint32_t>(Extract64(x, kEvenBits));
#endif
    x &= 0x5555555555555555;
    x = (x | x >> 1) & 0x3333333333333333;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0F;
    x = (x | x >> 4) & 0x00FF00FF00FF00FF;
    x = (x | x >> 8) & 0x0000FFFF0000FFFF;
    return static_cast<uint32_t>(x | x >> 16);
}

// Bits 0, 1, 2, ... of x as bits 0, 2, 4, ...: EvenBits undone.
template <bool kBmi2>
uint64_t SpreadBits(uint32_t bits) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kBmi2) return Deposit64(bits, kEvenBits);
#endif
    uint64_t x = bits;
    x = (x | x << 16) & 0x0000FFFF0000FFFF;
    x = (x | x << 8) & 0x00FF00FF00FF00FF;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0F;
    x = (x | x << 2) & 0x3333333333333333;
    return (x | x << 1) & 0x5555555555555555;
}

int32_t CountBits(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int32_t>((x * 0x0101010101010101) >> 56);
}

uint64_t Reversed(uint64_t x) {
    x = (x >> 32) | (x << 32);
    x = ((x >> 16) & 0x0000FFFF0000FFFF) | ((x & 0x0000FFFF0000FFFF) << 16);
    x = ((x >> 8) & 0x00FF00FF00FF00FF) | ((x & 0x00FF00FF00FF00FF) << 8);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0F) | ((x & 0x0F0F0F0F0F0F0F0F) << 4);
    x = ((x >> 2) & 0x3333333333333333) | ((x & 0x3333333333333333) << 2);
    return ((x >> 1) & 0x5555555555555555) | ((x & 0x5555555555555555) << 1);
}

// The low count bits of bits spread over the set bits of mask (count of
// them), lowest first. A mask with few gaps below its top bit takes a shift
// per gap, any other a step per set bit.
template <bool kBmi2>
uint64_t Deposit(uint64_t bits, uint64_t mask, int32_t count) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kBmi2) return Deposit64(bits, mask);
#endif
    int32_t top = 63 - __builtin_clzll(mask);
    if (top + 1 - count < count) {
        uint64_t gaps = ~mask & (top == 63 ? ~uint64_t{0} : (uint64_t{2} << top) - 1);
        for (; gaps != 0; gaps &= gaps - 1) {
            uint64_t below = (gaps & (0 - gaps)) - 1;
            bits = (bits & below) | ((bits & ~below) << 1);
        }
        return bits & mask;
    }
    uint64_t out = 0;
    for (; mask != 0; mask &= mask - 1, bits >>= 1)
        if (bits & 1) out |= mask & (0 - mask);
    return out;
}

// 32 rows of a strip, bit k for row first + k: the cells of the right and
// the left column that are free, and what placement puts in them.
struct StripPart {
    uint32_t rightFree, leftFree;
    uint32_t right = 0, left = 0;
};

// The free cells of the 32 rows as slots of one word in the order they are
// filled: upward the right cell of row k is slot 2k + 1 and the left 2k,
// filled from the top slot down; downward the right is 2k and the left
// 2k + 1, filled from slot 0 up (so the next bits are reversed first).
template <bool kBmi2>
void PlaceRows(StripPart& part, BitWindow& bits, bool upward) {
    if ((part.rightFree & part.leftFree) == ~0u) {  // most of a symbol: every cell free
        uint64_t taken = uint64_t{bits.Take(32)} << 32 | bits.Take(32);
        if (!upward) taken = Reversed(taken);
        part.right = EvenBits<kBmi2>(upward ? taken >> 1 : taken);
        part.left = EvenBits<kBmi2>(upward ? taken : taken >> 1);
        return;
    }
    uint64_t right = SpreadBits<kBmi2>(part.rightFree), left = SpreadBits<kBmi2>(part.leftFree);
    uint64_t slots = upward ? right << 1 | left : right | left << 1;
    if (slots == 0) return;
    int32_t count = CountBits(slots);
    uint64_t taken = count > 32 ? uint64_t{bits.Take(count - 32)} << 32 | bits.Take(32) : bits.Take(count);
    if (!upward) taken = Reversed(taken) >> (64 - count);
    uint64_t placed = Deposit<kBmi2>(taken, slots, count);
    part.right = EvenBits<kBmi2>(upward ? placed >> 1 : placed);
    part.left = EvenBits<kBmi2>(upward ? placed : placed >> 1);
}

uint32_t HalfWord(const uint64_t* line, int32_t half) {
    return static_cast<uint32_t>(line[half >> 1] >> (32 * (half & 1)));
}

// The zigzag of WalkZigzag on bit lines by columns, 32 rows of a strip at a
// time.
template <bool kBmi2>
void WalkZigzagLines(BitLines& columns, const BitLines& functions, BitWindow& bits) {
    int32_t side = columns.side;
    int32_t halves = 2 * LineWordCount(side);
    bool upward = true;
    for (int32_t right = side - 1; right >= 1; right -= 2, upward = !upward) {
        if (right == 6) right = 5;
        for (int32_t i = 0; i < halves; ++i) {
            int32_t half = upward ? halves - 1 - i : i;
            StripPart part{~HalfWord(functions.words[right], half), ~HalfWord(functions.words[right - 1], half)};
            PlaceRows<kBmi2>(part, bits, upward);
            int32_t shift = 32 * (half & 1);
            columns.words[right][half >> 1] |= uint64_t{part.right} << shift;
            columns.words[right - 1][half >> 1] |= uint64_t{part.left} << shift;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((flatten, target("bmi2,popcnt"))) void Bmi2WalkZigzagLines(BitLines& columns,
                                                                      const BitLines& functions,
                                                                      BitWindow& bits) {
    WalkZigzagLines<true>(columns, functions, bits);
}
#endif

}  // namespace

PlacementInstructions BestPlacementInstructions() {
#if defined(__x86_64__) || defined(__i386__)
    const CpuFeatures& cpu = ThisCpu();
    return cpu.fastDeposit && cpu.popcnt ? PlacementInstructions::kBmi2 : PlacementInstructions::kBaseline;
#else
    return PlacementInstructions::kBaseline;
#endif
}

void PlaceCodewords(ModuleMatrix& matrix, const RsBlock* blocks, const uint8_t* dataCodewords,
                    const uint8_t* eccCodewords) {
    uint8_t sequence[kMaxTotalCodewords];
    BitSource bits(sequence, InterleaveCodewords(blocks, dataCodewords, eccCodewords, sequence));
    WalkZigzag(matrix, bits);
}

void PlaceCodewordLines(BitLines& columns, const BitLines& functions, const RsBlock* blocks,
                        const uint8_t* dataCodewords, const uint8_t* eccCodewords,
                        PlacementInstructions instructions) {
    uint8_t sequence[kMaxTotalCodewords];
    BitWindow bits(sequence, InterleaveCodewords(blocks, dataCodewords, eccCodewords, sequence));
#if defined(__x86_64__) || defined(__i386__)
    if (instructions == PlacementInstructions::kBmi2) return Bmi2WalkZigzagLines(columns, functions, bits);
#endif
    (void)instructions;
    WalkZigzagLines<false>(columns, functions, bits);
}
