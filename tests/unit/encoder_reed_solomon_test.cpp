// Reed-Solomon: the block tables, the field arithmetic, the generator
// polynomials and the error-correction codewords of the standard's example.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/reed_solomon.h"
#include "encoder_test_support.h"
#include "symbol_encoder_test_api.h"
#include "test_files.h"

namespace {

// Covers zero and one as either operand, products with and without reduction, and an inverse pair.
// 2 * 128 is x^8, or 256, which reduces by 0x11D to 29; 0x8E * 2 is 0x11C, which reduces to 1.
TEST(EncoderReedSolomon, GfMultiply) {
    struct Case {
        uint8_t a, b, product;
    };
    const Case cases[] = {{0, 7, 0}, {7, 0, 0}, {1, 0x53, 0x53}, {0x53, 1, 0x53},
                          {2, 128, 29}, {128, 2, 29}, {2, 2, 4}, {0x8E, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(GfMultiply(c.a, c.b), c.product) << int{c.a} << " * " << int{c.b};
    // Commutativity on a sample: b starts at a and steps by 37, so a = 1 is paired with 1, 38, 75
    // and on to 223.
    for (int a = 1; a < 256; ++a)
        for (int b = a; b < 256; b += 37)
            ASSERT_EQ(GfMultiply(uint8_t(a), uint8_t(b)), GfMultiply(uint8_t(b), uint8_t(a)));
}

// Coefficients from the highest power x^n down to x^0.
std::vector<int> GeneratorFromTop(int32_t n) {
    // A generator of degree n has n + 1 coefficients, the leading 1 included; generator[i] belongs
    // to x^i, hence the reversed read below.
    uint8_t generator[32];
    BuildGenerator(n, generator);
    std::vector<int> fromTop;
    for (int32_t i = n; i >= 0; --i) fromTop.push_back(generator[i]);
    return fromTop;
}

TEST(EncoderReedSolomon, GeneratorPolynomials) {
    // These are field values, not exponents of the primitive element. Degree 10 is the one the
    // version 1, level M example below needs.
    EXPECT_EQ(GeneratorFromTop(7), (std::vector<int>{1, 127, 122, 154, 164, 11, 68, 117}));
    EXPECT_EQ(GeneratorFromTop(10),
              (std::vector<int>{1, 216, 194, 159, 111, 199, 94, 95, 113, 157, 193}));
}

// RsBlock values read as data count, error-correction count, data offset, error-correction offset.
// For version 40 at H, 20 blocks of 15 and 61 of 16 put the last one at data offset 20 * 15 + 60 *
// 16 = 1260 and error-correction offset 80 * 30 = 2400.
struct BlockTableCase {
    int32_t version;
    EccLevel level;
    std::vector<RsBlock> leading;  // the first records
    int32_t count;
    RsBlock last;
};

TEST(EncoderReedSolomon, BlockTables) {
    const BlockTableCase cases[] = {
        {5, kLevelQ, {{15, 18, 0, 0}, {15, 18, 15, 18}, {16, 18, 30, 36}, {16, 18, 46, 54}}, 4,
         {16, 18, 46, 54}},
        {1, kLevelH, {{9, 17, 0, 0}}, 1, {9, 17, 0, 0}},
        {40, kLevelH, {{15, 30, 0, 0}, {15, 30, 15, 30}}, 81, {16, 30, 1260, 2400}},
        {40, kLevelL, {{118, 30, 0, 0}}, 25, {119, 30, 2837, 720}},
    };
    for (const BlockTableCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " level " << c.level);
        // Starts zeroed because the last loop expects the records past the count to equal an empty
        // RsBlock.
        RsBlock blocks[kMaxRsBlocks] = {};
        EXPECT_EQ(BuildRsBlocks(blocks, c.version, c.level), c.count);
        // CountRsBlocks gets no version or level, so it has to recover the same count from the
        // records alone.
        EXPECT_EQ(CountRsBlocks(blocks), c.count);
        for (std::size_t k = 0; k < c.leading.size(); ++k) EXPECT_EQ(blocks[k], c.leading[k]) << k;
        EXPECT_EQ(blocks[c.count - 1], c.last);
        for (int32_t k = c.count; k < kMaxRsBlocks; ++k) EXPECT_EQ(blocks[k], RsBlock{}) << k;
    }
}

// Walks the blocks of each version and level with running sums, which ties the offsets to the
// counts and the totals to the capacity table.
TEST(EncoderReedSolomon, LongerBlocksComeLastAndTilesTheBuffers) {
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version)
        for (int32_t level = 0; level < 4; ++level) {
            RsBlock blocks[kMaxRsBlocks] = {};
            int32_t count = BuildRsBlocks(blocks, version, level);
            const VersionRow& row = VersionRowOf(version);
            int32_t data = 0;
            int32_t ecc = 0;
            for (int32_t k = 0; k < count; ++k) {
                // Each offset must equal the sum of the counts before it, which rules out gaps and
                // overlaps between blocks.
                ASSERT_EQ(blocks[k].dataOffset, data);
                ASSERT_EQ(blocks[k].eccOffset, ecc);
                if (k > 0) {
                    ASSERT_GE(blocks[k].dataCount, blocks[k - 1].dataCount);
                }
                // Together with the non-decreasing order, this allows at most two block lengths,
                // one codeword apart.
                ASSERT_LE(blocks[count - 1].dataCount - blocks[k].dataCount, 1);
                data += blocks[k].dataCount;
                ecc += blocks[k].eccCount;
            }
            EXPECT_EQ(data, row.dataCapacity[level]) << version << "/" << level;
            EXPECT_EQ(data + ecc, row.totalCodewords) << version << "/" << level;
        }
}

// The worked example of ISO/IEC 18004 (version 1, level M).
TEST(EncoderReedSolomon, StandardExample) {
    // Six codewords carry the segment; the pad codewords 0xEC and 0x11 then alternate to fill the
    // 16 that version 1 holds at M.
    const uint8_t data[16] = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                              0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    const uint8_t expected[10] = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    RsBlock blocks[kMaxRsBlocks] = {};
    BuildRsBlocks(blocks, 1, kLevelM);
    uint8_t ecc[kMaxEccCodewords] = {};
    ComputeEcc(blocks, data, ecc);
    EXPECT_EQ(std::vector<uint8_t>(ecc, ecc + 10), std::vector<uint8_t>(expected, expected + 10));
    // The block has ten error-correction codewords, so the entry after them must still be zero.
    EXPECT_EQ(ecc[10], 0);
}

TEST(EncoderReedSolomon, ZeroDataGivesZeroCodewords) {
    uint8_t data[kMaxDataCodewords] = {};
    uint8_t ecc[kMaxEccCodewords];
    // The nonzero fill proves that the zeros found below were written by ComputeEcc and were not
    // there beforehand.
    std::memset(ecc, 0xAA, sizeof ecc);
    RsBlock blocks[kMaxRsBlocks] = {};
    BuildRsBlocks(blocks, 40, kLevelH);
    ComputeEcc(blocks, data, ecc);
    // The check runs over the whole buffer, not just the part the blocks claim.
    for (int32_t i = 0; i < kMaxEccCodewords; ++i) ASSERT_EQ(ecc[i], 0) << i;
}

// Nothing of a large symbol's state reaches the next, smaller one.
TEST(EncoderReedSolomon, NextEncodeStartsFromNothing) {
    testfiles::TempDir dir;
    std::string large(1000, 'x');
    std::string small = "HELLO WORLD";
    // This encoder takes the large input and then the small one, while the other takes only the
    // small one; any difference between them is leftover state.
    auto both = encodertest::MakeEncoder();
    EncodedSymbol symbol;
    ASSERT_EQ(encodertest::EncodeToFile(*both, large, encodertest::Length(large), 30, 1, dir.Path("both.bmp"), &symbol),
              EncodeStatus::kEncoded);
    // Writes to the same path again, so the longer first image must be replaced completely for the
    // file comparison at the end to hold.
    ASSERT_EQ(encodertest::EncodeToFile(*both, small, encodertest::Length(small), 30, 1, dir.Path("both.bmp"), &symbol),
              EncodeStatus::kEncoded);
    auto alone = encodertest::MakeEncoder();
    ASSERT_EQ(encodertest::EncodeToFile(*alone, small, encodertest::Length(small), 30, 1, dir.Path("alone.bmp"),
                                        &symbol),
              EncodeStatus::kEncoded);
    // The comparisons span the full buffers because leftovers of the large symbol would lie past
    // the end of the small one's codewords and blocks.
    EXPECT_EQ(std::memcmp(SymbolEncoderTestApi::DataCodewords(*both), SymbolEncoderTestApi::DataCodewords(*alone), kMaxDataCodewords), 0);
    EXPECT_EQ(std::memcmp(SymbolEncoderTestApi::EccCodewords(*both), SymbolEncoderTestApi::EccCodewords(*alone), kMaxEccCodewords), 0);
    EXPECT_EQ(std::memcmp(SymbolEncoderTestApi::RsBlocks(*both), SymbolEncoderTestApi::RsBlocks(*alone), kMaxRsBlocks * sizeof(RsBlock)), 0);
    EXPECT_EQ(testfiles::ReadFile(dir.Path("both.bmp")), testfiles::ReadFile(dir.Path("alone.bmp")));
}

}  // namespace
