// The module matrix: function patterns, alignment coordinates, and the cells
// they leave for the codewords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/format_info.h"
#include "encoder/module_matrix.h"
#include "encoder_test_support.h"

namespace {

using encodertest::FunctionPatterns;

// One line per row: '#' dark function module, '.' light one, '-' a free cell.
std::string Picture(const ModuleMatrix& matrix) {
    std::string picture;
    for (int32_t r = 0; r < matrix.side; ++r) {
        for (int32_t c = 0; c < matrix.side; ++c) {
            uint8_t code = matrix.At(r, c);
            picture += code == kDarkFunction ? '#' : code == kLightFunction ? '.' : '-';
        }
        picture += '\n';
    }
    return picture;
}

// Finders with separators, timing patterns dark at both ends, the one
// alignment pattern at (18, 18), the format word of level M, mask 0
// (101010000010010) in both copies, and the dark module at (17, 8).
TEST(EncoderMatrix, VersionTwoLayout) {
    const char* expected =
        "#######..--------.#######\n"
        "#.....#.#--------.#.....#\n"
        "#.###.#..--------.#.###.#\n"
        "#.###.#..--------.#.###.#\n"
        "#.###.#.#--------.#.###.#\n"
        "#.....#..--------.#.....#\n"
        "#######.#.#.#.#.#.#######\n"
        ".........--------........\n"
        "#.#.#.#..--------...#..#.\n"
        "------.------------------\n"
        "------#------------------\n"
        "------.------------------\n"
        "------#------------------\n"
        "------.------------------\n"
        "------#------------------\n"
        "------.------------------\n"
        "------#---------#####----\n"
        "........#-------#...#----\n"
        "#######..-------#.#.#----\n"
        "#.....#..-------#...#----\n"
        "#.###.#.#-------#####----\n"
        "#.###.#..----------------\n"
        "#.###.#.#----------------\n"
        "#.....#..----------------\n"
        "#######.#----------------\n";
    EXPECT_EQ(Picture(FunctionPatterns(2)), expected);
}

// ISO/IEC 18004, Annex E, Table E.1: the row and column coordinates of the
// alignment pattern centres, versions 2 to 40.
const std::vector<int32_t> kStandardCoordinates[kMaxVersion + 1] = {
    {}, {},
    {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34},
    {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50}, {6, 30, 54}, {6, 32, 58}, {6, 34, 62},
    {6, 26, 46, 66}, {6, 26, 48, 70}, {6, 26, 50, 74}, {6, 30, 54, 78}, {6, 30, 56, 82},
    {6, 30, 58, 86}, {6, 34, 62, 90},
    {6, 28, 50, 72, 94}, {6, 26, 50, 74, 98}, {6, 30, 54, 78, 102}, {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110}, {6, 30, 58, 86, 114}, {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122}, {6, 30, 54, 78, 102, 126}, {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134}, {6, 34, 60, 86, 112, 138}, {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150}, {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158}, {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166}, {6, 30, 58, 86, 114, 142, 170},
};

TEST(EncoderMatrix, AlignmentCoordinatesOfEveryVersion) {
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        int32_t coordinates[7];
        int32_t count = AlignmentCoordinates(SymbolSide(version),
                                             VersionRowOf(version).alignmentCount, coordinates);
        EXPECT_EQ(std::vector<int32_t>(coordinates, coordinates + count),
                  kStandardCoordinates[version])
            << "version " << version;
    }
}

// Alignment patterns centred on the timing patterns (versions 7 and up)
// keep the timing colours there: every coordinate is even.
TEST(EncoderMatrix, TimingPatternsRunUnbrokenBetweenTheFinders) {
    for (int32_t version : {1, 7, 32, 40}) {
        ModuleMatrix matrix = FunctionPatterns(version);
        for (int32_t k = 8; k <= matrix.side - 9; ++k) {
            uint8_t expected = FunctionCode(k % 2 == 0);
            ASSERT_EQ(matrix.At(6, k), expected) << "version " << version << " column " << k;
            ASSERT_EQ(matrix.At(k, 6), expected) << "version " << version << " row " << k;
        }
    }
}

// The cells left free are exactly the codewords' bits and the remainder
// bits: this ties the function patterns to the capacity table.
TEST(EncoderMatrix, FreeCellsHoldEveryCodewordAndTheRemainderBits) {
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        int32_t remainder = encodertest::RemainderBits(version);
        ModuleMatrix matrix = FunctionPatterns(version);
        int32_t free = 0;
        for (int32_t i = 0; i < matrix.CellCount(); ++i) {
            uint8_t code = matrix.cells[i];
            ASSERT_TRUE(code == 0 || code == kLightFunction || code == kDarkFunction);
            free += IsFreeCell(code);
        }
        EXPECT_EQ(free, 8 * VersionRowOf(version).totalCodewords + remainder)
            << "version " << version;
    }
}

}  // namespace
