#include "encoder/reed_solomon.h"

#include <array>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "encoder/capacity_tables.h"
#include "encoder/cpu_features.h"

namespace {

// GfLog[GfExp[i]] = i for i from 0 to 254; GfLog[0] is never read.
constexpr std::array<uint8_t, 256> GfLog = [] {
    std::array<uint8_t, 256> logs{};
    for (int32_t i = 0; i < 255; ++i) logs[GfExp[i]] = static_cast<uint8_t>(i);
    return logs;
}();

constexpr uint8_t Product(uint8_t a, uint8_t b) {
    if (a == 0 || b == 0) return 0;
    return GfExp[(GfLog[a] + GfLog[b]) % 255];
}

constexpr int32_t kMaxEccPerBlock = 30;
using Generator = std::array<uint8_t, 32>;

// Generators[n] is the generator of degree n: the product of (x + 2^j) for
// j = 0 to n - 1, coefficient of x^i at i, built by multiplying in one
// factor after another.
constexpr std::array<Generator, kMaxEccPerBlock + 1> Generators = [] {
    std::array<Generator, kMaxEccPerBlock + 1> generators{};
    Generator g{};
    g[0] = 1;
    generators[0] = g;
    for (int32_t j = 0; j < kMaxEccPerBlock; ++j) {
        uint8_t root = GfExp[j];
        g[j + 1] = g[j];
        for (int32_t k = j; k >= 1; --k) g[k] = Product(g[k], root) ^ g[k - 1];
        g[0] = Product(g[0], root);
        generators[j + 1] = g;
    }
    return generators;
}();

// The division register of up to 32 bytes in four words: byte k (the
// coefficient that leaves the register k steps from now) is bits 8k % 64 on
// of word k / 8.
constexpr int32_t kRegisterWords = 4;
using Register = std::array<uint64_t, kRegisterWords>;

// Feedback[f] is what a feedback byte f adds to the register: byte k is f
// times the generator's coefficient of x^(n-1-k). The table is linear in f,
// so it is built from the rows of the eight single bits by exclusive or.
struct FeedbackTable {
    Register rows[256];

    explicit FeedbackTable(int32_t n) {
        const Generator& g = Generators[n];
        rows[0] = {};
        for (int32_t bit = 0; bit < 8; ++bit) {
            uint8_t f = static_cast<uint8_t>(1 << bit);
            Register& row = rows[f];
            row = {};
            for (int32_t k = 0; k < n; ++k)
                row[k / 8] |= uint64_t{Product(f, g[n - 1 - k])} << (8 * (k % 8));
        }
        for (int32_t f = 3; f < 256; ++f) {
            int32_t lowest = f & -f;
            if (lowest == f) continue;
            for (int32_t w = 0; w < kRegisterWords; ++w) rows[f][w] = rows[lowest][w] ^ rows[f ^ lowest][w];
        }
    }
};

// Feeds the data codewords of one block through the register of `Words`
// words: each step moves the register one byte on and adds the feedback row.
template <int32_t Words>
Register Divide(const FeedbackTable& table, const uint8_t* data, int32_t count) {
    Register r{};
    for (int32_t d = 0; d < count; ++d) {
        const Register& row = table.rows[(data[d] ^ r[0]) & 0xFF];
        for (int32_t w = 0; w < Words; ++w) {
            uint64_t next = w + 1 < Words ? r[w + 1] << 56 : 0;
            r[w] = ((r[w] >> 8) | next) ^ row[w];
        }
    }
    return r;
}

// The feedback table of each error-correction length, built the first time a
// block of that length is divided and kept for the life of the process. Each
// length is a static of its own, so that later encodes, on any thread, find
// it by one check of its guard.
template <int32_t N>
const FeedbackTable& FeedbackTableOf() {
    static const FeedbackTable table(N);
    return table;
}

using FeedbackTableGetter = const FeedbackTable& (*)();

template <int32_t... N>
constexpr std::array<FeedbackTableGetter, sizeof...(N)> MakeFeedbackTableGetters(
    std::integer_sequence<int32_t, N...>) {
    return {&FeedbackTableOf<N>...};
}

// Index n (1 to 30) gives the table of length n; index 0 is never used.
constexpr std::array<FeedbackTableGetter, kMaxEccPerBlock + 1> FeedbackTables =
    MakeFeedbackTableGetters(std::make_integer_sequence<int32_t, kMaxEccPerBlock + 1>{});

Register DivideBlock(const FeedbackTable& table, int32_t n, const uint8_t* data, int32_t count) {
    switch ((n + 7) / 8) {
        case 1: return Divide<1>(table, data, count);
        case 2: return Divide<2>(table, data, count);
        case 3: return Divide<3>(table, data, count);
        default: return Divide<4>(table, data, count);
    }
}

void StoreRemainder(const Register& r, int32_t n, uint8_t* out) {
    for (int32_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(r[k / 8] >> (8 * (k % 8)));
}

void PlainEcc(const FeedbackTable& table, const RsBlock* blocks, int32_t blockCount,
              const uint8_t* dataCodewords, uint8_t* eccCodewords) {
    for (int32_t b = 0; b < blockCount; ++b) {
        const RsBlock& block = blocks[b];
        int32_t n = block.eccCount;
        StoreRemainder(DivideBlock(table, n, dataCodewords + block.dataOffset, block.dataCount), n,
                       eccCodewords + block.eccOffset);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The register in one AVX2 vector, byte k at byte k (the table's rows are
// laid out the same way in memory): a step is a byte shift across the two
// halves and one exclusive or with the row. Two blocks go side by side, so
// that the one's step fills the wait for the other's table row. The blocks
// of a symbol differ in length by at most one codeword, the longer last.
__attribute__((target("avx2"))) inline __m256i Avx2Step(const FeedbackTable& table, __m256i r,
                                                        uint8_t codeword) {
    uint32_t feedback = (codeword ^ static_cast<uint32_t>(_mm256_cvtsi256_si32(r))) & 0xFF;
    __m256i next = _mm256_alignr_epi8(_mm256_permute2x128_si256(r, r, 0x81), r, 1);
    __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&table.rows[feedback]));
    return _mm256_xor_si256(next, row);
}

__attribute__((target("avx2"))) void Avx2Ecc(const FeedbackTable& table, const RsBlock* blocks,
                                             int32_t blockCount, const uint8_t* dataCodewords,
                                             uint8_t* eccCodewords) {
    int32_t n = blocks[0].eccCount;
    alignas(32) uint8_t bytes[2][32];
    if (blockCount % 2 != 0) {  // the first block alone, the rest in pairs
        const uint8_t* x = dataCodewords + blocks[0].dataOffset;
        __m256i r = _mm256_setzero_si256();
        for (int32_t d = 0; d < blocks[0].dataCount; ++d) r = Avx2Step(table, r, x[d]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes[0]), r);
        std::memcpy(eccCodewords + blocks[0].eccOffset, bytes[0], static_cast<std::size_t>(n));
    }
    for (int32_t b = blockCount % 2; b < blockCount; b += 2) {
        const RsBlock& first = blocks[b];
        const RsBlock& second = blocks[b + 1];
        const uint8_t* x = dataCodewords + first.dataOffset;
        const uint8_t* y = dataCodewords + second.dataOffset;
        __m256i rx = _mm256_setzero_si256(), ry = rx;
        int32_t both = first.dataCount < second.dataCount ? first.dataCount : second.dataCount;
        int32_t d = 0;
        for (; d + 2 <= both; d += 2) {  // two steps a round: half the loop's own instructions
            rx = Avx2Step(table, rx, x[d]);
            ry = Avx2Step(table, ry, y[d]);
            rx = Avx2Step(table, rx, x[d + 1]);
            ry = Avx2Step(table, ry, y[d + 1]);
        }
        for (; d < both; ++d) {
            rx = Avx2Step(table, rx, x[d]);
            ry = Avx2Step(table, ry, y[d]);
        }
        for (int32_t e = d; e < first.dataCount; ++e) rx = Avx2Step(table, rx, x[e]);
        for (int32_t e = d; e < second.dataCount; ++e) ry = Avx2Step(table, ry, y[e]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes[0]), rx);
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes[1]), ry);
        std::memcpy(eccCodewords + first.eccOffset, bytes[0], static_cast<std::size_t>(n));
        std::memcpy(eccCodewords + second.eccOffset, bytes[1], static_cast<std::size_t>(n));
    }
}
#endif

}  // namespace

EccInstructions BestEccInstructions() {
    // The reading holds AVX2 on x86 only.
    return ThisCpu().avx2 ? EccInstructions::kAvx2 : EccInstructions::kPlain;
}

uint8_t GfMultiply(uint8_t a, uint8_t b) { return Product(a, b); }

int32_t BuildRsBlocks(RsBlock* blocks, int32_t version, int32_t level) {
    const VersionRow& row = VersionRowOf(version);
    int32_t dataTotal = row.dataCapacity[level];
    int32_t blockCount = row.blockCount[level];
    int32_t eccPerBlock = (row.totalCodewords - dataTotal) / blockCount;
    int32_t shortLength = dataTotal / blockCount;
    int32_t longBlocks = dataTotal % blockCount;
    int32_t dataOffset = 0;
    for (int32_t k = 0; k < blockCount; ++k) {
        RsBlock& block = blocks[k];
        block.dataCount = k < blockCount - longBlocks ? shortLength : shortLength + 1;
        block.eccCount = eccPerBlock;
        block.dataOffset = dataOffset;
        block.eccOffset = k * eccPerBlock;
        dataOffset += block.dataCount;
    }
    return blockCount;
}

int32_t CountRsBlocks(const RsBlock* blocks) {
    int32_t count = 0;
    while (count < kMaxRsBlocks && blocks[count].dataCount != 0) ++count;
    return count;
}

void BuildGenerator(int32_t eccCount, uint8_t (&generator)[32]) {
    std::memcpy(generator, Generators[eccCount].data(), sizeof generator);
}

// The remainder comes from a shift register of eccCount bytes, fed one data
// codeword at a time; a table of the generator's multiples by every feedback
// byte makes each step a few word operations. Every block of a symbol has the
// same eccCount.
void ComputeEcc(const RsBlock* blocks, const uint8_t* dataCodewords, uint8_t* eccCodewords,
                EccInstructions instructions) {
    int32_t blockCount = CountRsBlocks(blocks);
    if (blockCount == 0) return;
    const FeedbackTable& table = FeedbackTables[blocks[0].eccCount]();
#if defined(__x86_64__) || defined(__i386__)
    if (instructions == EccInstructions::kAvx2)
        return Avx2Ecc(table, blocks, blockCount, dataCodewords, eccCodewords);
#endif
    (void)instructions;
    PlainEcc(table, blocks, blockCount, dataCodewords, eccCodewords);
}
