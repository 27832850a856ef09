#include "encoder/reed_solomon.h"

#include <array>
#include <cstring>
#include <utility>

#include "encoder/capacity_tables.h"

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

}  // namespace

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
// byte makes each step a few word operations.
void ComputeEcc(const RsBlock* blocks, const uint8_t* dataCodewords, uint8_t* eccCodewords) {
    int32_t blockCount = CountRsBlocks(blocks);
    for (int32_t b = 0; b < blockCount; ++b) {
        const RsBlock& block = blocks[b];
        int32_t n = block.eccCount;
        Register r = DivideBlock(FeedbackTables[n](), n, dataCodewords + block.dataOffset, block.dataCount);
        uint8_t* out = eccCodewords + block.eccOffset;
        for (int32_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(r[k / 8] >> (8 * (k % 8)));
    }
}
