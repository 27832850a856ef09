// zxing-cpp 3 (zxing-wasm) reads our symbols back and reports what it read:
// for every version at every level a mixed input (0x00 and 0x80-0xFF
// included) comes back as exactly its bytes, with the version and level we
// chose, as a plain QR Code symbol ("]Q1").
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoder/capacity_tables.h"
#include "oracle_support.h"
#include "test_files.h"
#include "zxing_wasm.h"

namespace {

oracle::ModuleRows RowsOf(const oracle::Grid& grid) {
    oracle::ModuleRows rows;
    for (int32_t y = 0; y < grid.side; ++y) {
        std::string row;
        for (int32_t x = 0; x < grid.side; ++x) row += grid.modules[y * grid.side + x] ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

TEST(Zxing3Decode, EveryVersionAndLevelReadsBackWithItsVersionAndLevel) {
    const char* const kLevelNames = "MLQH";  // the encoder's level order
    struct Case {
        std::string input;
        int32_t version;
        int32_t level;
    };
    std::vector<Case> cases;
    std::vector<oracle::ModuleRows> grids;
    std::mt19937 random(9100);
    testfiles::TempDir dir;
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version)
        for (int32_t level = 0; level < 4; ++level) {
            std::string input = oracle::InputForVersion(oracle::InputKind::kMixed, version, level, random);
            oracle::Grid grid =
                oracle::EncodeToGrid(input, oracle::SettingOfLevel(level), dir.Path("symbol.bmp"));
            ASSERT_EQ(grid.version, version);
            cases.push_back({input, version, level});
            grids.push_back(RowsOf(grid));
        }

    std::vector<std::vector<oracle::ZxingSymbol>> read = oracle::ReadWithZxingWasm(grids);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "version " << cases[i].version << " level "
                                        << kLevelNames[cases[i].level]);
        ASSERT_EQ(read[i].size(), 1u);
        const oracle::ZxingSymbol& symbol = read[i][0];
        EXPECT_EQ(symbol.format, "QRCode");
        EXPECT_EQ(symbol.version, std::to_string(cases[i].version));
        EXPECT_EQ(symbol.ecLevel, std::string(1, kLevelNames[cases[i].level]));
        EXPECT_EQ(symbol.symbologyIdentifier, "]Q1");
        EXPECT_EQ(symbol.sequenceSize, -1);
        EXPECT_EQ(symbol.bytes, cases[i].input);
    }
}

}  // namespace
