// The constant tables: the figures quoted for them, and the relations
// between their columns that the block and buffer sizes rely on.
#include <gtest/gtest.h>

#include <set>

#include "encoder/capacity_tables.h"

namespace {

TEST(EncoderTables, QuotedRows) {
    struct Case {
        int32_t version;
        EccLevel level;
        int32_t data, total, blocks;
    };
    const Case cases[] = {
        {1, kLevelM, 16, 26, 1}, {1, kLevelL, 19, 26, 1},    {1, kLevelQ, 13, 26, 1},
        {1, kLevelH, 9, 26, 1},  {5, kLevelQ, 62, 134, 4},   {40, kLevelL, 2956, 3706, 25},
        {40, kLevelH, 1276, 3706, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " level " << c.level);
        const VersionRow& row = VersionRowOf(c.version);
        EXPECT_EQ(row.dataCapacity[c.level], c.data);
        EXPECT_EQ(row.totalCodewords, c.total);
        EXPECT_EQ(row.blockCount[c.level], c.blocks);
    }
    EXPECT_EQ(VersionRowOf(1).alignmentCount, 0);
}

// What the block table and the codeword buffers are sized by.
TEST(EncoderTables, EveryRowFitsTheBlockAndBufferSizes) {
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        const VersionRow& row = VersionRowOf(version);
        for (int32_t level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
            int32_t eccTotal = row.totalCodewords - row.dataCapacity[level];
            EXPECT_EQ(eccTotal % row.blockCount[level], 0);
            EXPECT_LE(eccTotal / row.blockCount[level], 30);
            EXPECT_LE(row.blockCount[level], kMaxRsBlocks);
            EXPECT_LE(row.dataCapacity[level], kMaxDataCodewords);
            EXPECT_LE(eccTotal, kMaxEccCodewords);
        }
        if (version > 1) {
            int32_t k = 2;
            while (k * k < row.alignmentCount + 3) ++k;
            EXPECT_EQ(k * k, row.alignmentCount + 3) << "version " << version;
        }
    }
}

TEST(EncoderTables, AlphanumericValues) {
    struct Case {
        char byte;
        int32_t value;
    };
    const Case cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'Z', 35}, {' ', 36}, {'$', 37},
                          {'/', 43}, {':', 44}, {'a', -1}, {'z', -1}, {'#', -1}, {'\0', -1}};
    for (const Case& c : cases)
        EXPECT_EQ(AlnumValue[static_cast<uint8_t>(c.byte)], c.value) << "byte " << int{c.byte};
    for (int32_t byte = 0x80; byte <= 0xFF; ++byte) EXPECT_EQ(AlnumValue[byte], -1);
}

TEST(EncoderTables, GfExpIsThePowersOfTwo) {
    const uint8_t head[] = {1, 2, 4, 8, 16, 32, 64, 128, 29, 58, 116, 232, 205, 135, 19, 38};
    const uint8_t tail[] = {27, 54, 108, 216, 173, 71, 142};
    for (std::size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(GfExp[i], head[i]) << i;
    for (std::size_t i = 0; i < std::size(tail); ++i)
        EXPECT_EQ(GfExp[255 - std::size(tail) + i], tail[i]) << i;
    EXPECT_EQ(GfExp[25], 3);
    EXPECT_EQ((GfExp[254] << 1) ^ kFieldPolynomial, GfExp[0]);  // the cycle closes
    std::set<uint8_t> distinct(GfExp.begin(), GfExp.end());
    EXPECT_EQ(distinct.size(), 255u);
    EXPECT_EQ(distinct.count(0), 0u);
}

}  // namespace
