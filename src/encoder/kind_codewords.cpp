#include "encoder/kind_codewords.h"

#include <algorithm>

#include "encoder/reed_solomon.h"

void FinishDataBits(BitStream& stream, int32_t dataBits, int32_t terminatorBits) {
    auto remaining = [&] { return dataBits - static_cast<int32_t>(stream.bits.size()); };
    stream.Put(0, std::min(terminatorBits, remaining()));
    int32_t toBoundary = (8 - static_cast<int32_t>(stream.bits.size()) % 8) % 8;
    stream.Put(0, std::min(toBoundary, remaining()));
    for (bool first = true; remaining() >= 8; first = !first) stream.Put(first ? 0xEC : 0x11, 8);
    stream.Put(0, remaining());
}

std::vector<uint8_t> PackCodewords(const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> codewords((bits.size() + 7) / 8, 0);
    for (size_t k = 0; k < bits.size(); ++k)
        codewords[k / 8] |= static_cast<uint8_t>(bits[k] << (7 - k % 8));
    return codewords;
}

std::vector<uint8_t> BlockEcc(const uint8_t* data, int32_t dataCount, int32_t eccCount) {
    // ComputeEcc reads the records up to the first with no data codewords.
    RsBlock blocks[2] = {{dataCount, eccCount, 0, 0}, {0, 0, 0, 0}};
    std::vector<uint8_t> ecc(static_cast<size_t>(eccCount));
    ComputeEcc(blocks, data, ecc.data());
    return ecc;
}

std::vector<uint8_t> InterleaveWithEcc(const std::vector<uint8_t>& data, int32_t eccPerBlock,
                                       const std::vector<BlockGroup>& groups) {
    std::vector<std::vector<uint8_t>> dataBlocks;
    std::vector<std::vector<uint8_t>> eccBlocks;
    size_t offset = 0;
    for (const BlockGroup& group : groups)
        for (int32_t b = 0; b < group.count; ++b) {
            const uint8_t* first = data.data() + offset;
            dataBlocks.emplace_back(first, first + group.dataCodewords);
            eccBlocks.push_back(BlockEcc(first, group.dataCodewords, eccPerBlock));
            offset += static_cast<size_t>(group.dataCodewords);
        }
    std::vector<uint8_t> sequence;
    for (const auto* blocks : {&dataBlocks, &eccBlocks}) {
        size_t longest = 0;
        for (const auto& block : *blocks) longest = std::max(longest, block.size());
        for (size_t i = 0; i < longest; ++i)
            for (const auto& block : *blocks)
                if (i < block.size()) sequence.push_back(block[i]);
    }
    return sequence;
}
