// The reference vectors: every input with its settings gives exactly the
// bitmap beside it, with the version and mask the manifest names; a "fail"
// row encodes nothing and writes no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "encoder_test_support.h"
#include "encoder_vectors.h"
#include "test_files.h"

namespace {

using encodertest::kVectorsDir;
using encodertest::ReadManifest;
using encodertest::VectorRow;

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
