#include "encoder/bit_lines.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "encoder/cpu_features.h"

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

// The low Span bits of every 2 * Span: 0x00000000FFFFFFFF for 32, down to
// 0x5555555555555555 for 1.
template <int32_t Span>
constexpr uint64_t kLowHalves = ~uint64_t{0} / ((uint64_t{1} << Span) + 1);

// One step of a transpose by swapping ever smaller off-diagonal quarters:
// in each pair of words k and k + Span (k's bit Span clear), the cells of
// word k's right quarters (kLowHalves << Span) change places with the cells
// of the other's left ones. The loops have fixed counts, so that the
// compiler lays them out flat.
template <int32_t Span, int32_t Words>
inline void SwapQuarters(uint64_t (&block)[Words]) {
    for (int32_t base = 0; base < Words; base += 2 * Span)
        for (int32_t k = base; k < base + Span; ++k) {
            uint64_t swapped = ((block[k] >> Span) ^ block[k + Span]) & kLowHalves<Span>;
            block[k] ^= swapped << Span;
            block[k + Span] ^= swapped;
        }
}

// The 64 x 64 block transposed in place: (k, j) and (j, k) change places.
void TransposeBlock64(uint64_t (&block)[64]) {
    SwapQuarters<32>(block);
    SwapQuarters<16>(block);
    SwapQuarters<8>(block);
    SwapQuarters<4>(block);
    SwapQuarters<2>(block);
    SwapQuarters<1>(block);
}

#if defined(__x86_64__) || defined(__i386__)
// TransposeBlock64 in AVX2, four words a vector. The steps of 32 to 4 pair
// whole vectors; those of 2 and 1 pair words within one, its words taken
// in the other order (halves swapped, or the words of each half), with the
// cells to swap masked in the lower word of each pair.
template <int32_t Span>
__attribute__((target("avx2"))) inline void Avx2SwapVectors(uint64_t (&block)[64]) {
    const __m256i mask = _mm256_set1_epi64x(static_cast<long long>(kLowHalves<Span>));
    for (int32_t base = 0; base < 64; base += 2 * Span)
        for (int32_t k = base; k < base + Span; k += 4) {
            __m256i* low = reinterpret_cast<__m256i*>(block + k);
            __m256i* high = reinterpret_cast<__m256i*>(block + k + Span);
            __m256i a = _mm256_loadu_si256(low), b = _mm256_loadu_si256(high);
            __m256i swapped = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(a, Span), b), mask);
            _mm256_storeu_si256(low, _mm256_xor_si256(a, _mm256_slli_epi64(swapped, Span)));
            _mm256_storeu_si256(high, _mm256_xor_si256(b, swapped));
        }
}

template <int32_t Span>
__attribute__((target("avx2"))) inline __m256i Avx2Paired(__m256i v) {
    return Span == 2 ? _mm256_permute4x64_epi64(v, 0x4E) : _mm256_shuffle_epi32(v, 0x4E);
}

template <int32_t Span>
__attribute__((target("avx2"))) inline void Avx2SwapWithinVectors(uint64_t (&block)[64]) {
    constexpr auto kLow = static_cast<long long>(kLowHalves<Span>);
    const __m256i mask = Span == 2 ? _mm256_setr_epi64x(kLow, kLow, 0, 0) : _mm256_setr_epi64x(kLow, 0, kLow, 0);
    for (int32_t k = 0; k < 64; k += 4) {
        __m256i* words = reinterpret_cast<__m256i*>(block + k);
        __m256i v = _mm256_loadu_si256(words);
        __m256i swapped = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(v, Span), Avx2Paired<Span>(v)), mask);
        v = _mm256_xor_si256(v, _mm256_xor_si256(_mm256_slli_epi64(swapped, Span), Avx2Paired<Span>(swapped)));
        _mm256_storeu_si256(words, v);
    }
}

__attribute__((target("avx2"))) void Avx2TransposeBlock64(uint64_t (&block)[64]) {
    Avx2SwapVectors<32>(block);
    Avx2SwapVectors<16>(block);
    Avx2SwapVectors<8>(block);
    Avx2SwapVectors<4>(block);
    Avx2SwapWithinVectors<2>(block);
    Avx2SwapWithinVectors<1>(block);
}
#endif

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
    SwapQuarters<8>(pairs);
    SwapQuarters<4>(pairs);
    SwapQuarters<2>(pairs);
    SwapQuarters<1>(pairs);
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
void Transpose(const BitLines& lines, BitLines& out, LineInstructions instructions) {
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
    (void)instructions;
    int32_t blocks = LineWordCount(lines.side);
    uint64_t block[64];
    for (int32_t bi = 0; bi < blocks; ++bi)
        for (int32_t bj = 0; bj < blocks; ++bj) {
            for (int32_t k = 0; k < 64; ++k) block[k] = lines.words[64 * bi + k][bj];
#if defined(__x86_64__) || defined(__i386__)
            if (instructions == LineInstructions::kAvx2)
                Avx2TransposeBlock64(block);
            else
#endif
                TransposeBlock64(block);
            for (int32_t k = 0; k < 64; ++k) out.words[64 * bj + k][bi] = block[k];
        }
}

LineInstructions BestLineInstructions() {
    // The reading holds AVX2 on x86 only.
    return ThisCpu().avx2 ? LineInstructions::kAvx2 : LineInstructions::kPlain;
}
