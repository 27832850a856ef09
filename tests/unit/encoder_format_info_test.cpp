// Format and version information: the words of the standard's tables and
// where their bits lie.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/format_info.h"
#include "encoder_test_support.h"

namespace {

using encodertest::WordBits;

// ISO/IEC 18004, Annex C: the format words after masking. Rows: level L, M,
// Q, H (the standard's order). Columns: mask 0 to 7.
const char* const kStandardFormatWords[4][8] = {
    {"111011111000100", "111001011110011", "111110110101010", "111100010011101",
     "110011000101111", "110001100011000", "110110001000001", "110100101110110"},
    {"101010000010010", "101000100100101", "101111001111100", "101101101001011",
     "100010111111001", "100000011001110", "100111110010111", "100101010100000"},
    {"011010101011111", "011000001101000", "011111100110001", "011101000000110",
     "010010010110100", "010000110000011", "010111011011010", "010101111101101"},
    {"001011010001001", "001001110111110", "001110011100111", "001100111010000",
     "000011101100010", "000001001010101", "000110100001100", "000100000111011"},
};

TEST(EncoderFormatInfo, FormatWordsOfEveryLevelAndMask) {
    const EccLevel standardOrder[4] = {kLevelL, kLevelM, kLevelQ, kLevelH};
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t mask = 0; mask < 8; ++mask)
            EXPECT_EQ(WordBits(FormatWord(standardOrder[row], mask), 15),
                      kStandardFormatWords[row][mask])
                << "level " << standardOrder[row] << " mask " << mask;
}

// ISO/IEC 18004, Annex D: the version words of versions 7 to 40.
const uint32_t kStandardVersionWords[kMaxVersion + 1] = {
    0, 0, 0, 0, 0, 0, 0,
    0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928,
    0x10B78, 0x1145D, 0x12A17, 0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4,
    0x191E1, 0x1AFAB, 0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0,
    0x228BA, 0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69,
};

TEST(EncoderFormatInfo, VersionWordsOfVersionsSevenToForty) {
    EXPECT_EQ(WordBits(VersionWord(7), 18), "000111110010010100");
    EXPECT_EQ(WordBits(VersionWord(40), 18), "101000110001101001");
    for (int32_t version = 7; version <= kMaxVersion; ++version)
        EXPECT_EQ(VersionWord(version), kStandardVersionWords[version]) << "version " << version;
}

ModuleMatrix EmptyMatrix(int32_t version) {
    ModuleMatrix matrix;
    EXPECT_TRUE(matrix.Allocate(SymbolSide(version)));
    return matrix;
}

// The bits of a cell path as 0 and 1; '?' where a cell holds no function code.
std::string ReadPath(const ModuleMatrix& matrix, const std::vector<std::pair<int, int>>& cells) {
    std::string bits;
    for (auto [row, column] : cells) {
        uint8_t code = matrix.At(row, column);
        bits += code == kDarkFunction ? '1' : code == kLightFunction ? '0' : '?';
    }
    return bits;
}

// First copy: along row 8 from column 0 to 8, skipping column 6, then up
// column 8 from row 7 to row 0, skipping row 6. Second copy: up column 8
// from the bottom row to row side - 7, then along row 8 from column side - 8.
TEST(EncoderFormatInfo, FormatCopiesRunAroundTheFinders) {
    ModuleMatrix matrix = EmptyMatrix(3);
    int side = matrix.side;
    WriteFormatInfo(matrix, kLevelH, 5);
    WriteFormatInfo(matrix, kLevelQ, 3);  // the later call wins everywhere
    std::vector<std::pair<int, int>> first, second;
    for (int c = 0; c <= 8; ++c)
        if (c != 6) first.push_back({8, c});
    for (int r = 7; r >= 0; --r)
        if (r != 6) first.push_back({r, 8});
    for (int r = side - 1; r >= side - 7; --r) second.push_back({r, 8});
    for (int c = side - 8; c < side; ++c) second.push_back({8, c});
    EXPECT_EQ(ReadPath(matrix, first), kStandardFormatWords[2][3]);
    EXPECT_EQ(ReadPath(matrix, second), kStandardFormatWords[2][3]);
    EXPECT_EQ(matrix.At(side - 8, 8), kDarkFunction);  // the dark module
    EXPECT_EQ(matrix.At(8, 6), 0);  // timing cells stay untouched
    EXPECT_EQ(matrix.At(6, 8), 0);
}

// The block beside the top-right finder holds the word from (5, side - 9)
// (its first bit) to (0, side - 11) (its last), three bits to a row; the
// bottom-left block is its transpose.
TEST(EncoderFormatInfo, VersionBlocksBesideTheFinders) {
    ModuleMatrix matrix = EmptyMatrix(7);
    int side = matrix.side;
    WriteVersionInfo(matrix, 7);
    std::vector<std::pair<int, int>> topRight, bottomLeft;
    for (int row = 5; row >= 0; --row)
        for (int column = side - 9; column >= side - 11; --column) {
            topRight.push_back({row, column});
            bottomLeft.push_back({column, row});
        }
    EXPECT_EQ(ReadPath(matrix, topRight), "000111110010010100");
    EXPECT_EQ(ReadPath(matrix, bottomLeft), "000111110010010100");
    int written = 0;
    for (int i = 0; i < matrix.CellCount(); ++i) written += matrix.cells[i] != 0;
    EXPECT_EQ(written, 36);
}

TEST(EncoderFormatInfo, NoVersionBlocksBelowVersionSeven) {
    for (int32_t version = 1; version <= 6; ++version) {
        ModuleMatrix matrix = EmptyMatrix(version);
        WriteVersionInfo(matrix, version);
        for (int i = 0; i < matrix.CellCount(); ++i) ASSERT_EQ(matrix.cells[i], 0) << version;
    }
}

}  // namespace
