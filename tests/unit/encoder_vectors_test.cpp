// The reference vectors: every input with its settings gives exactly the
// bitmap beside it, with the version and mask the manifest names; a "fail"
// row encodes nothing and writes no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "encoder_test_support.h"
#include "test_files.h"

namespace {

const std::string kVectorsDir = std::string(PALVIX_VECTORS_DIR) + "/encode/";

struct VectorRow {
    std::string name;
    int32_t eccSetting;
    int32_t scale;
    std::string expected;  // file name of the bitmap, or "fail"
    int32_t version;       // 0 for a fail row
    int32_t mask;
};

std::vector<VectorRow> ReadManifest() {
    std::vector<VectorRow> rows;
    for (const auto& fields : testfiles::ReadTsvRows(kVectorsDir + "MANIFEST.tsv", 6)) {
        auto number = [](const std::string& field) { return field == "-" ? 0 : std::stoi(field); };
        rows.push_back({fields[0], std::stoi(fields[1]), std::stoi(fields[2]), fields[3],
                        number(fields[4]), number(fields[5])});
    }
    return rows;
}

TEST(EncoderVectors, EveryRowGivesItsBitmapExactly) {
    std::vector<VectorRow> rows = ReadManifest();
    ASSERT_FALSE(rows.empty()) << "no manifest in " << kVectorsDir;
    testfiles::TempDir dir;
    for (const VectorRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string input = testfiles::ReadFile(kVectorsDir + row.name + ".in");
        ASSERT_FALSE(input.empty());
        auto encoder = encodertest::MakeEncoder();
        std::string out = dir.Path(row.name + ".bmp");
        EncodedSymbol symbol;
        bool encoded = encodertest::EncodeToFile(*encoder, input, encodertest::Length(input), row.eccSetting,
                                                 row.scale, out, &symbol) == EncodeStatus::kEncoded;
        if (row.expected == "fail") {
            EXPECT_FALSE(encoded);
            EXPECT_FALSE(testfiles::Exists(out));
            continue;
        }
        ASSERT_TRUE(encoded);
        EXPECT_EQ(symbol.version, row.version);
        EXPECT_EQ(symbol.mask, row.mask);
        std::string expected = testfiles::ReadFile(kVectorsDir + row.expected);
        std::string written = testfiles::ReadFile(out);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "the bitmap differs";
    }
}

}  // namespace
