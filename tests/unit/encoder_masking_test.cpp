// Mask selection: the penalty score with its cases, the masks, and the
// choice among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoder/masking.h"
#include "encoder/placement.h"
#include "encoder_test_support.h"
#include "symbol_encoder_test_api.h"
#include "test_files.h"

namespace {

// The 21 x 21 checkerboard (dark where row + column is odd) with the given
// cells set.
struct Cell {
    int32_t row, column;
    uint8_t colour;
};

ModuleMatrix Checkerboard(const std::vector<Cell>& changes) {
    ModuleMatrix matrix;
    EXPECT_TRUE(matrix.Allocate(21));
    for (int32_t r = 0; r < 21; ++r)
        for (int32_t c = 0; c < 21; ++c) matrix.At(r, c) = (r + c) % 2;
    for (const Cell& cell : changes) matrix.At(cell.row, cell.column) = cell.colour;
    return matrix;
}

std::vector<Cell> Block(int32_t top, int32_t left, int32_t rows, int32_t columns, uint8_t colour) {
    std::vector<Cell> cells;
    for (int32_t r = top; r < top + rows; ++r)
        for (int32_t c = left; c < left + columns; ++c) cells.push_back({r, c, colour});
    return cells;
}

TEST(EncoderMasking, PenaltyCases) {
    struct Case {
        const char* name;
        ModuleMatrix matrix;
        int32_t penalty;
    };
    ModuleMatrix light;
    ASSERT_TRUE(light.Allocate(21));
    std::vector<Cell> rowRunOfSix = Block(10, 3, 1, 6, 1);
    rowRunOfSix.push_back({10, 9, 0});  // the checkerboard would make it 7 long
    Case cases[] = {
        // 21 + 21 runs of 21 (19 each), 0 % dark (100), one 21 x 21 rectangle (1200)
        {"all light", std::move(light), 2098},
        {"checkerboard", Checkerboard({}), 0},
        {"2 x 2 dark block", Checkerboard(Block(3, 3, 2, 2, 1)), 3},
        // one rectangle of 3 rows and 4 columns; row 3 has a dark run of just 5
        {"3 x 4 dark block", Checkerboard(Block(3, 3, 3, 4, 1)), 18},
        {"row run of 6", Checkerboard(rowRunOfSix), 4},
        {"row run of 5", Checkerboard(Block(10, 3, 1, 5, 1)), 0},
        {"column run of 6", Checkerboard([] {
             std::vector<Cell> cells = Block(3, 10, 6, 1, 1);
             cells.push_back({9, 10, 0});
             return cells;
         }()),
         4},
    };
    for (Case& c : cases) EXPECT_EQ(MaskPenalty(c.matrix), c.penalty) << c.name;
}

TEST(EncoderMasking, MasksLeaveFunctionCellsAlone) {
    for (int32_t mask = 0; mask < kMaskCount; ++mask) {
        ModuleMatrix before = encodertest::FunctionPatterns(7);
        ModuleMatrix matrix = encodertest::FunctionPatterns(7);
        matrix.At(44, 44) = kDarkData;
        before.At(44, 44) = kDarkData;
        ApplyMask(matrix, mask);
        for (int32_t r = 0; r < matrix.side; ++r)
            for (int32_t c = 0; c < matrix.side; ++c) {
                uint8_t old = before.At(r, c);
                uint8_t expected = IsFunctionCell(old) || !MaskInverts(mask, r, c) ? old : 1 - old;
                ASSERT_EQ(matrix.At(r, c), expected) << "mask " << mask << " at " << r << "," << c;
            }
    }
}

// The score of every mask for the symbol of the version at the level that
// encoder has just built, from its codewords, as the mask trials see it.
std::vector<int32_t> MaskScores(const SymbolEncoder& encoder, int32_t version, int32_t level) {
    ModuleMatrix matrix = encodertest::FunctionPatterns(version, level);
    PlaceCodewords(matrix, SymbolEncoderTestApi::RsBlocks(encoder), SymbolEncoderTestApi::DataCodewords(encoder), SymbolEncoderTestApi::EccCodewords(encoder));
    std::vector<int32_t> scores;
    for (int32_t mask = 0; mask < kMaskCount; ++mask) {
        ModuleMatrix trial = encodertest::FunctionPatterns(version, level);
        std::copy(matrix.cells.get(), matrix.cells.get() + matrix.CellCount(), trial.cells.get());
        WriteFormatInfo(trial, level, mask);
        ApplyMask(trial, mask);
        ReduceToColours(trial);
        scores.push_back(MaskPenalty(trial));
    }
    return scores;
}

// Symbols in which two masks share the lowest score: the lower one is
// written.
TEST(EncoderMasking, TiesGoToTheLowerMask) {
    struct Case {
        const char* input;
        int32_t lowerMask, higherMask;
    };
    const Case cases[] = {{"TIE121", 2, 3}, {"TIE150", 2, 7}, {"TIE283", 3, 4}};
    testfiles::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto encoder = encodertest::MakeEncoder();
        EncodedSymbol symbol;
        ASSERT_EQ(encodertest::EncodeToFile(*encoder, c.input, encodertest::Length(c.input), 15, 1,
                                            dir.Path("tie.bmp"), &symbol),
                  EncodeStatus::kEncoded);
        std::vector<int32_t> scores = MaskScores(*encoder, symbol.version, kLevelM);
        int32_t lowest = *std::min_element(scores.begin(), scores.end());
        ASSERT_EQ(scores[c.lowerMask], lowest);
        ASSERT_EQ(scores[c.higherMask], lowest);
        EXPECT_EQ(symbol.mask, c.lowerMask);
    }
}

}  // namespace
