// Codeword placement: interleaving across the blocks and the zigzag path.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/placement.h"
#include "encoder/reed_solomon.h"
#include "encoder_test_support.h"

namespace {

using encodertest::FunctionPatterns;

// The symbol's codewords numbered: data codeword k (in dataCodewords order)
// is k, error-correction codeword k is 200 - k, so that every one of a
// small symbol can be told apart.
struct NumberedCodewords {
    RsBlock blocks[kMaxRsBlocks] = {};
    uint8_t data[kMaxDataCodewords] = {};
    uint8_t ecc[kMaxEccCodewords] = {};

    NumberedCodewords(int32_t version, int32_t level) {
        BuildRsBlocks(blocks, version, level);
        for (int32_t k = 0; k < kMaxDataCodewords; ++k) data[k] = static_cast<uint8_t>(k);
        for (int32_t k = 0; k < kMaxEccCodewords; ++k) ecc[k] = static_cast<uint8_t>(200 - k);
    }
};

// The codewords along one strip, two cells per row (right-hand one first),
// from fromRow to toRow: 8 bits each, most significant first.
std::vector<int> ReadStrip(const ModuleMatrix& matrix, int32_t rightColumn, int32_t fromRow,
                           int32_t toRow) {
    std::vector<int> codewords;
    int value = 0, bits = 0;
    int32_t step = fromRow <= toRow ? 1 : -1;
    for (int32_t row = fromRow; row != toRow + step; row += step)
        for (int32_t column : {rightColumn, rightColumn - 1}) {
            value = value << 1 | matrix.At(row, column);
            if (++bits == 8) {
                codewords.push_back(value);
                value = bits = 0;
            }
        }
    return codewords;
}

// Version 5 at Q: blocks of 15, 15, 16 and 16 data codewords at offsets 0,
// 15, 30 and 46. The first strip (columns 36, 35, rows 36 up to 9) holds the
// first seven codewords of the interleaved sequence: codeword 0 of blocks 0
// to 3, then codeword 1 of blocks 0 to 2.
TEST(EncoderPlacement, FirstStripTakesTheInterleavedSequenceUpward) {
    ModuleMatrix matrix = FunctionPatterns(5, kLevelQ);
    NumberedCodewords codewords(5, kLevelQ);
    PlaceCodewords(matrix, codewords.blocks, codewords.data, codewords.ecc);
    EXPECT_EQ(ReadStrip(matrix, 36, 36, 9), (std::vector<int>{0, 15, 30, 46, 1, 16, 31}));
}

// Version 1: the first strip holds codewords 0 to 2 from the bottom up; the
// walk passes over the format cells and the finder to row 0, turns, and the
// second strip takes codewords 3 to 5 from row 9 down.
TEST(EncoderPlacement, SecondStripIsWalkedDownward) {
    ModuleMatrix matrix = FunctionPatterns(1);
    NumberedCodewords codewords(1, kLevelM);
    codewords.data[0] = 0b10100000;  // its first bits go to (20, 20), (20, 19), (19, 20)
    PlaceCodewords(matrix, codewords.blocks, codewords.data, codewords.ecc);
    EXPECT_EQ(matrix.At(20, 20), 1);
    EXPECT_EQ(matrix.At(20, 19), 0);
    EXPECT_EQ(matrix.At(19, 20), 1);
    EXPECT_EQ(ReadStrip(matrix, 20, 20, 9), (std::vector<int>{0b10100000, 1, 2}));
    EXPECT_EQ(ReadStrip(matrix, 18, 9, 20), (std::vector<int>{3, 4, 5}));
}

// All-ones codewords: every free cell but the remainder cells turns dark,
// and no function cell (column 6 among them) changes.
TEST(EncoderPlacement, EveryBitFindsAFreeCellAndOnlyTheRemainderStaysLight) {
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        ModuleMatrix before = FunctionPatterns(version);
        ModuleMatrix matrix = FunctionPatterns(version);
        NumberedCodewords codewords(version, kLevelM);
        std::fill(std::begin(codewords.data), std::end(codewords.data), 0xFF);
        std::fill(std::begin(codewords.ecc), std::end(codewords.ecc), 0xFF);
        PlaceCodewords(matrix, codewords.blocks, codewords.data, codewords.ecc);
        int32_t dark = 0, light = 0;
        for (int32_t i = 0; i < matrix.CellCount(); ++i) {
            if (IsFunctionCell(before.cells[i])) {
                ASSERT_EQ(matrix.cells[i], before.cells[i]) << "version " << version;
                continue;
            }
            dark += matrix.cells[i] == kDarkData;
            light += matrix.cells[i] == kLightData;
        }
        EXPECT_EQ(dark, 8 * VersionRowOf(version).totalCodewords) << "version " << version;
        EXPECT_EQ(light, encodertest::RemainderBits(version)) << "version " << version;
    }
}

// Version 2's seven remainder cells are the last free cells of the strip of
// columns 1 and 0, walked downward: rows 13 (left cell) to 16.
TEST(EncoderPlacement, RemainderCellsOfVersionTwo) {
    ModuleMatrix matrix = FunctionPatterns(2);
    NumberedCodewords codewords(2, kLevelM);
    std::fill(std::begin(codewords.data), std::end(codewords.data), 0xFF);
    std::fill(std::begin(codewords.ecc), std::end(codewords.ecc), 0xFF);
    PlaceCodewords(matrix, codewords.blocks, codewords.data, codewords.ecc);
    std::vector<std::pair<int, int>> light;
    for (int32_t r = 0; r < matrix.side; ++r)
        for (int32_t c = 0; c < matrix.side; ++c)
            if (matrix.At(r, c) == kLightData) light.push_back({r, c});
    EXPECT_EQ(light, (std::vector<std::pair<int, int>>{
                         {13, 0}, {14, 0}, {14, 1}, {15, 0}, {15, 1}, {16, 0}, {16, 1}}));
}

}  // namespace
