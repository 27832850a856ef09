// The Micro QR and rMQR tables against each other, against the geometry the
// encoders draw and against values the standards publish: capacities add up
// to the codewords the symbol has room for, and the format words equal those
// of the standards' annexes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "encoder/micro_qr.h"
#include "encoder/micro_qr_tables.h"
#include "encoder/rmqr.h"
#include "encoder/rmqr_tables.h"

namespace {

TEST(MicroQrTables, CodewordsAddUpAndFillTheModulesLeftByTheFunctionPatterns) {
    std::set<int32_t> symbolNumbers;
    for (int32_t version = 1; version <= kMicroVersionCount; ++version) {
        SCOPED_TRACE(version);
        const MicroVersionRow& row = kMicroVersions[version - 1];
        EXPECT_EQ(row.side, 2 * version + 9);
        EXPECT_EQ(row.terminatorBits, 2 * version + 1);
        // M1 and M3 end their data on a codeword of 4 bits.
        int32_t shortBits = version % 2 == 1 ? 4 : 0;
        KindGrid grid = MicroQrFunctionPatterns(version);
        EXPECT_EQ(grid.DataModuleCount(), 8 * row.totalCodewords - shortBits);
        for (int32_t k = 0; k < row.levelCount; ++k) {
            const MicroLevelRow& level = row.levels[k];
            SCOPED_TRACE(level.level);
            EXPECT_EQ(level.dataCodewords + level.eccCodewords, row.totalCodewords);
            EXPECT_EQ(level.dataBits, 8 * level.dataCodewords - shortBits);
            EXPECT_EQ(MicroLevelOf(version, level.level), &level);
            symbolNumbers.insert(level.symbolNumber);
        }
    }
    EXPECT_EQ(symbolNumbers, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(MicroLevelOf(1, 'M'), nullptr);
    EXPECT_EQ(MicroLevelOf(3, 'Q'), nullptr);
    EXPECT_EQ(MicroLevelOf(4, 'H'), nullptr);
}

// ISO/IEC 18004:2015 Annex C, Table C.1: the Micro QR format words by
// symbol number and mask.
TEST(MicroQrTables, FormatWordsAreThoseOfTheStandard) {
    struct Case {
        int32_t symbolNumber;
        int32_t mask;
        uint32_t word;
    };
    const Case cases[] = {{0, 0, 0x4445}, {0, 1, 0x4172}, {0, 2, 0x4E2B}, {0, 3, 0x4B1C}, {1, 0, 0x55AE},
                          {3, 2, 0x7C16}, {4, 0, 0x06DE}, {5, 1, 0x1202}, {6, 3, 0x2A51}, {7, 3, 0x3BBA}};
    for (const Case& c : cases)
        EXPECT_EQ(MicroQrFormatWord(c.symbolNumber, c.mask), c.word) << c.symbolNumber << " " << c.mask;
}

std::string Drawn(const KindGrid& grid) {
    std::string drawn;
    for (int32_t r = 0; r < grid.height; ++r) {
        for (int32_t c = 0; c < grid.width; ++c)
            drawn += grid.IsFunction(r, c) ? (grid.dark[grid.At(r, c)] ? '#' : '.') : ' ';
        drawn += '\n';
    }
    return drawn;
}

// M2: the finder and its separator, timing along the top and the left edge,
// the format modules (light until written).
TEST(MicroQrTables, FunctionPatternsOfM2) {
    EXPECT_EQ(Drawn(MicroQrFunctionPatterns(2)),
              "#######.#.#.#\n"
              "#.....#..    \n"
              "#.###.#..    \n"
              "#.###.#..    \n"
              "#.###.#..    \n"
              "#.....#..    \n"
              "#######..    \n"
              ".........    \n"
              "#........    \n"
              ".            \n"
              "#            \n"
              ".            \n"
              "#            \n");
}

// R11x27, the one size with neither alignment patterns nor its own timing
// column: finder and separator, the finder side's format modules (light
// until written), the sub-pattern and its format modules, the corner finder
// patterns at the top right and bottom left, timing all around.
TEST(RmqrTables, FunctionPatternsOfR11x27) {
    EXPECT_EQ(Drawn(RmqrFunctionPatterns(11)),
              "#######.#.#.#.#.#.#.#.#.###\n"
              "#.....#.....             .#\n"
              "#.###.#.....              #\n"
              "#.###.#.....              .\n"
              "#.###.#....               #\n"
              "#.....#....        ...... .\n"
              "#######.           ...#####\n"
              "........           ...#...#\n"
              "#                  ...#.#.#\n"
              "#.                 ...#...#\n"
              "###.#.#.#.#.#.#.#.#.#.#####\n");
}

// Data bits per size and level, ISO/IEC 23941:2022 Table 6, in the order of
// kRmqrVersions.
constexpr std::pair<int32_t, int32_t> kRmqrDataBits[kRmqrVersionCount] = {
    {48, 24},   {96, 56},   {160, 80},  {224, 112}, {352, 192}, {96, 56},   {168, 88},   {248, 136},
    {336, 176}, {504, 264}, {56, 40},   {152, 88},  {248, 120}, {344, 184}, {456, 232},  {672, 336},
    {96, 56},   {216, 104}, {304, 160}, {424, 232}, {584, 280}, {848, 432}, {264, 120},  {384, 208},
    {536, 248}, {704, 384}, {1016, 552}, {312, 168}, {448, 224}, {624, 304}, {800, 448}, {1216, 608},
};

TEST(RmqrTables, CodewordsAddUpAndFillTheModulesLeftByTheFunctionPatterns) {
    std::set<std::pair<int32_t, int32_t>> sizes;
    for (int32_t version = 1; version <= kRmqrVersionCount; ++version) {
        const RmqrVersionRow& row = kRmqrVersions[version - 1];
        SCOPED_TRACE(RmqrVersionName(version));
        sizes.insert({row.height, row.width});
        int32_t total = RmqrTotalCodewords(row.levelM);
        EXPECT_EQ(RmqrTotalCodewords(row.levelH), total);
        // What the codewords leave over are the remainder bits, fewer than 8.
        int32_t modules = RmqrFunctionPatterns(version).DataModuleCount();
        EXPECT_GE(modules - 8 * total, 0);
        EXPECT_LT(modules - 8 * total, 8);
        EXPECT_EQ(8 * RmqrDataCodewords(row.levelM), kRmqrDataBits[version - 1].first);
        EXPECT_EQ(8 * RmqrDataCodewords(row.levelH), kRmqrDataBits[version - 1].second);
        for (const RmqrLevelBlocks* blocks : {&row.levelM, &row.levelH}) {
            EXPECT_LE(blocks->eccPerBlock, 30);
            // A second group has blocks one data codeword longer.
            if (blocks->groups[1].count > 0) {
                EXPECT_EQ(blocks->groups[1].dataCodewords, blocks->groups[0].dataCodewords + 1);
            }
        }
        for (int32_t k = 0; k < row.alignmentCount; ++k) {
            EXPECT_EQ(row.alignmentColumns[k] % 2, 1);
            if (k > 0) {
                EXPECT_GT(row.alignmentColumns[k], row.alignmentColumns[k - 1] + 3);
            }
        }
        // Each count field holds the most characters of its mode that level
        // M has room for.
        int32_t dataBits = 8 * RmqrDataCodewords(row.levelM);
        for (KindMode mode : {KindMode::kNumeric, KindMode::kAlnum, KindMode::kByte, KindMode::kKanji}) {
            int32_t countBits = row.countBits[static_cast<int32_t>(mode) - 1];
            int32_t most = 0;
            while (kRmqrIndicatorBits + countBits + ModeDataBits(mode, most + 1) <= dataBits) ++most;
            EXPECT_LT(most, 1 << countBits) << static_cast<int32_t>(mode);
        }
    }
    EXPECT_EQ(sizes.size(), 32u);
}

// ISO/IEC 23941:2022 Annex C, Table C.1: the format words of both sides by
// level and version indicator.
TEST(RmqrTables, FormatWordsAreThoseOfTheStandard) {
    struct Case {
        char level;
        int32_t version;
        uint32_t finderSide;
        uint32_t subPatternSide;
    };
    const Case cases[] = {{'M', 1, 0x1FAB2, 0x20A7B},  {'M', 2, 0x1E597, 0x2155E},  {'M', 16, 0x1039A, 0x2F353},
                          {'M', 32, 0x008E2, 0x3F82B}, {'H', 1, 0x3F367, 0x003AE},  {'H', 17, 0x2F81F, 0x108D6},
                          {'H', 32, 0x20137, 0x1F1FE}};
    for (const Case& c : cases) {
        EXPECT_EQ(RmqrFormatWord(c.level, c.version, false), c.finderSide) << c.level << c.version;
        EXPECT_EQ(RmqrFormatWord(c.level, c.version, true), c.subPatternSide) << c.level << c.version;
    }
}

}  // namespace
