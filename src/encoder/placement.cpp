#include "encoder/placement.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoder/byte_words.h"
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

#if !defined(__SSE2__)
// The bytes of eight words as an 8 x 8 square, byte j of word r (bits 8j on,
// where a little-endian load puts it) at row r and column j, transposed in
// place: pairs of bytes, then of 16-bit and of 32-bit parts trade places
// across the diagonal.
void TransposeSquare(uint64_t (&rows)[8]) {
    constexpr uint64_t kLowParts[3] = {0x00FF00FF00FF00FF, 0x0000FFFF0000FFFF, 0x00000000FFFFFFFF};
    for (int32_t level = 0; level < 3; ++level) {
        int32_t span = 1 << level, shift = 8 << level;
        for (int32_t r = 0; r < 8; ++r) {
            if (r & span) continue;
            uint64_t traded = ((rows[r] >> shift) ^ rows[r + span]) & kLowParts[level];
            rows[r + span] ^= traded;
            rows[r] ^= traded << shift;
        }
    }
}
#endif

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Codewords i to i + 7 of blocks b to b + 7 into the rounds (round k holds
// codeword k of every block, blockCount bytes): with SSE2, which every
// 64-bit x86 has, by unpacking the blocks' bytes in pairs, fours and eights;
// elsewhere by the transpose of their words.
void MoveSquare(const uint8_t* const* starts, int32_t b, int32_t i, uint8_t* rounds, int32_t blockCount) {
    uint8_t* out = rounds + i * blockCount + b;
#if defined(__SSE2__)
    auto row = [&](int32_t r) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(starts[b + r] + i)); };
    __m128i pairs01 = _mm_unpacklo_epi8(row(0), row(1)), pairs23 = _mm_unpacklo_epi8(row(2), row(3));
    __m128i pairs45 = _mm_unpacklo_epi8(row(4), row(5)), pairs67 = _mm_unpacklo_epi8(row(6), row(7));
    __m128i fours03[2] = {_mm_unpacklo_epi16(pairs01, pairs23), _mm_unpackhi_epi16(pairs01, pairs23)};
    __m128i fours47[2] = {_mm_unpacklo_epi16(pairs45, pairs67), _mm_unpackhi_epi16(pairs45, pairs67)};
    for (int32_t half = 0; half < 2; ++half) {
        __m128i eights[2] = {_mm_unpacklo_epi32(fours03[half], fours47[half]),
                             _mm_unpackhi_epi32(fours03[half], fours47[half])};
        for (int32_t k = 0; k < 2; ++k) {  // two rounds in each
            uint8_t* round = out + (4 * half + 2 * k) * blockCount;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(round), eights[k]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(round + blockCount), _mm_unpackhi_epi64(eights[k], eights[k]));
        }
    }
#else
    uint64_t square[8];
    for (int32_t r = 0; r < 8; ++r) std::memcpy(&square[r], starts[b + r] + i, 8);
    TransposeSquare(square);
    for (int32_t r = 0; r < 8; ++r) std::memcpy(out + r * blockCount, &square[r], 8);
#endif
}

// Interleave's sequence, its rounds of codeword i of every block written
// eight codewords of eight blocks at a time while every block still has
// codewords: each block's eight a word, the square of them transposed into
// eight words of the rounds. Where there are at least eight blocks and
// eight such codewords, the last square of a row or column moves back to
// end at the last one and writes some bytes a second time, with the same
// values; otherwise they go one at a time. Then the longer blocks' last
// codewords.
int32_t InterleaveBySquares(int32_t blockCount, const uint8_t* const* starts, const int32_t* counts,
                            uint8_t* sequence, int32_t count) {
    int32_t longest = 0, shortest = kMaxTotalCodewords, total = 0;
    for (int32_t b = 0; b < blockCount; ++b) {
        longest = std::max(longest, counts[b]);
        shortest = std::min(shortest, counts[b]);
        total += counts[b];
    }
    if (count + total > kMaxTotalCodewords) return Interleave(blockCount, starts, counts, sequence, count);
    uint8_t* rounds = sequence + count;
    int32_t squareBlocks = kLittleEndian && blockCount >= 8 ? blockCount : 0;
    int32_t squareCodewords = shortest >= 8 ? shortest : 0;
    for (int32_t nextBlock = 0; nextBlock < squareBlocks; nextBlock += 8)
        for (int32_t nextCodeword = 0; nextCodeword < squareCodewords; nextCodeword += 8) {
            int32_t b = std::min(nextBlock, blockCount - 8), i = std::min(nextCodeword, shortest - 8);
            MoveSquare(starts, b, i, rounds, blockCount);
        }
    for (int32_t b = 0; b < blockCount; ++b)
        for (int32_t i = b < squareBlocks ? squareCodewords : 0; i < shortest; ++i)
            rounds[i * blockCount + b] = starts[b][i];
    count += shortest * blockCount;
    for (int32_t i = shortest; i < longest; ++i)
        for (int32_t b = 0; b < blockCount; ++b)
            if (i < counts[b]) sequence[count++] = starts[b][i];
    return count;
}

using InterleaveStep = int32_t (*)(int32_t blockCount, const uint8_t* const* starts, const int32_t* counts,
                                   uint8_t* sequence, int32_t count);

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
                            uint8_t* sequence, InterleaveStep interleave) {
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
    int32_t count = interleave(blockCount, dataStarts, dataCounts, sequence, 0);
    return interleave(blockCount, eccStarts, eccCounts, sequence, count);
}

// The same bits as BitSource, 1 to 32 at a time, the first of them the
// highest: each take loads the eight bytes from the one that holds its first
// bit. The sequence is followed by kReadAhead zero bytes for the loads past
// its end, whose bits are the zero bits that follow it.
constexpr int32_t kReadAhead = 8;

class BitReader {
public:
    explicit BitReader(const uint8_t* bytes) : bytes_(bytes) {}

    uint32_t Take(int32_t count) {
        uint64_t word = LoadHighFirst(bytes_ + (position_ >> 3)) << (position_ & 7);
        position_ += count;
        return static_cast<uint32_t>(word >> (64 - count));
    }

    // 64 bits: the load's word less the bits before the position, and the
    // next byte's first bits below them.
    uint64_t Take64() {
        const uint8_t* at = bytes_ + (position_ >> 3);
        int32_t skipped = position_ & 7;
        position_ += 64;
        return LoadHighFirst(at) << skipped | uint64_t{at[8]} >> (8 - skipped);
    }

private:
    const uint8_t* bytes_;
    int32_t position_ = 0;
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

template <bool kBmi2>
int32_t CountBits(uint64_t x) {
    if constexpr (kBmi2) return __builtin_popcountll(x);  // one instruction where BMI2's code runs
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int32_t>((x * 0x0101010101010101) >> 56);
}

// The bytes in the other order by one byte swap, then the bits of each.
uint64_t Reversed(uint64_t x) {
    x = __builtin_bswap64(x);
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
template <bool kBmi2, bool kUpward>
void PlaceRows(StripPart& part, BitReader& bits) {
    if ((part.rightFree & part.leftFree) == ~0u) {  // most of a symbol: every cell free
        uint64_t taken = bits.Take64();
        if (!kUpward) taken = Reversed(taken);
        part.right = EvenBits<kBmi2>(kUpward ? taken >> 1 : taken);
        part.left = EvenBits<kBmi2>(kUpward ? taken : taken >> 1);
        return;
    }
    uint64_t right = SpreadBits<kBmi2>(part.rightFree), left = SpreadBits<kBmi2>(part.leftFree);
    uint64_t slots = kUpward ? right << 1 | left : right | left << 1;
    if (slots == 0) return;
    int32_t count = CountBits<kBmi2>(slots);
    uint64_t taken = count > 32 ? uint64_t{bits.Take(count - 32)} << 32 | bits.Take(32) : bits.Take(count);
    if (!kUpward) taken = Reversed(taken) >> (64 - count);
    uint64_t placed = Deposit<kBmi2>(taken, slots, count);
    part.right = EvenBits<kBmi2>(kUpward ? placed >> 1 : placed);
    part.left = EvenBits<kBmi2>(kUpward ? placed : placed >> 1);
}

// Half h of a line's words holds its cells 32h to 32h + 31; on a
// little-endian host it is the 32-bit word at byte 4h, read and written as one.
uint32_t HalfWord(const uint64_t* line, int32_t half) {
    if constexpr (kLittleEndian) {
        uint32_t bits;
        std::memcpy(&bits, reinterpret_cast<const uint8_t*>(line) + 4 * half, sizeof bits);
        return bits;
    }
    return static_cast<uint32_t>(line[half >> 1] >> (32 * (half & 1)));
}

void AddToHalfWord(uint64_t* line, int32_t half, uint32_t bits) {
    if constexpr (kLittleEndian) {
        uint8_t* at = reinterpret_cast<uint8_t*>(line) + 4 * half;
        uint32_t old;
        std::memcpy(&old, at, sizeof old);
        old |= bits;
        std::memcpy(at, &old, sizeof old);
        return;
    }
    line[half >> 1] |= uint64_t{bits} << (32 * (half & 1));
}

// The zigzag of WalkZigzag on bit lines by columns, 32 rows of a strip at a
// time.
// One strip, columns right - 1 and right, each direction a function of its own.
template <bool kBmi2, bool kUpward>
void PlaceStrip(BitLines& columns, const BitLines& functions, int32_t right, BitReader& bits) {
    int32_t halves = 2 * LineWordCount(columns.side);
    for (int32_t i = 0; i < halves; ++i) {
        int32_t half = kUpward ? halves - 1 - i : i;
        StripPart part{~HalfWord(functions.words[right], half), ~HalfWord(functions.words[right - 1], half)};
        PlaceRows<kBmi2, kUpward>(part, bits);
        AddToHalfWord(columns.words[right], half, part.right);
        AddToHalfWord(columns.words[right - 1], half, part.left);
    }
}

template <bool kBmi2>
void WalkZigzagLines(BitLines& columns, const BitLines& functions, BitReader& bits) {
    bool upward = true;
    for (int32_t right = columns.side - 1; right >= 1; right -= 2, upward = !upward) {
        if (right == 6) right = 5;
        if (upward)
            PlaceStrip<kBmi2, true>(columns, functions, right, bits);
        else
            PlaceStrip<kBmi2, false>(columns, functions, right, bits);
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((flatten, target("bmi2,popcnt"))) void Bmi2WalkZigzagLines(BitLines& columns,
                                                                      const BitLines& functions,
                                                                      BitReader& bits) {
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
    BitSource bits(sequence, InterleaveCodewords(blocks, dataCodewords, eccCodewords, sequence, Interleave));
    WalkZigzag(matrix, bits);
}

void PlaceCodewordLines(BitLines& columns, const BitLines& functions, const RsBlock* blocks,
                        const uint8_t* dataCodewords, const uint8_t* eccCodewords,
                        PlacementInstructions instructions) {
    uint8_t sequence[kMaxTotalCodewords + kReadAhead];
    int32_t count = InterleaveCodewords(blocks, dataCodewords, eccCodewords, sequence, InterleaveBySquares);
    std::memset(sequence + count, 0, kReadAhead);
    BitReader bits(sequence);
#if defined(__x86_64__) || defined(__i386__)
    if (instructions == PlacementInstructions::kBmi2) return Bmi2WalkZigzagLines(columns, functions, bits);
#endif
    (void)instructions;
    WalkZigzagLines<false>(columns, functions, bits);
}
