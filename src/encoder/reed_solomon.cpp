#include "encoder/reed_solomon.h"

#include <array>
#include <cstring>

#include "encoder/capacity_tables.h"

namespace {

// GfLog[GfExp[i]] = i for i from 0 to 254; GfLog[0] is never read.
constexpr std::array<uint8_t, 256> GfLog = [] {
    std::array<uint8_t, 256> logs{};
    for (int32_t i = 0; i < 255; ++i) logs[GfExp[i]] = static_cast<uint8_t>(i);
    return logs;
}();

}  // namespace

uint8_t GfMultiply(uint8_t a, uint8_t b) {
    if (a == 0 || b == 0) return 0;
    return GfExp[(GfLog[a] + GfLog[b]) % 255];
}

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

// Multiplies the polynomial by (x + 2^j) for j = 0 to eccCount - 1.
void BuildGenerator(int32_t eccCount, uint8_t (&generator)[32]) {
    std::memset(generator, 0, sizeof generator);
    generator[0] = 1;
    for (int32_t j = 0; j < eccCount; ++j) {
        uint8_t root = GfExp[j];
        generator[j + 1] = generator[j];
        for (int32_t k = j; k >= 1; --k)
            generator[k] = GfMultiply(generator[k], root) ^ generator[k - 1];
        generator[0] = GfMultiply(generator[0], root);
    }
}

// A shift register of eccCount bytes: each data codeword is fed back through
// the generator's coefficients while the register moves one place forward.
void ComputeEcc(const RsBlock* blocks, const uint8_t* dataCodewords, uint8_t* eccCodewords) {
    int32_t blockCount = CountRsBlocks(blocks);
    uint8_t generator[32];
    int32_t generatorDegree = -1;
    for (int32_t b = 0; b < blockCount; ++b) {
        const RsBlock& block = blocks[b];
        int32_t n = block.eccCount;
        if (n != generatorDegree) {
            BuildGenerator(n, generator);
            generatorDegree = n;
        }
        uint8_t* remainder = eccCodewords + block.eccOffset;
        std::memset(remainder, 0, static_cast<std::size_t>(n));
        const uint8_t* data = dataCodewords + block.dataOffset;
        for (int32_t d = 0; d < block.dataCount; ++d) {
            uint8_t feedback = data[d] ^ remainder[0];
            for (int32_t k = 0; k < n - 1; ++k)
                remainder[k] = GfMultiply(feedback, generator[n - 1 - k]) ^ remainder[k + 1];
            remainder[n - 1] = GfMultiply(feedback, generator[0]);
        }
    }
}
