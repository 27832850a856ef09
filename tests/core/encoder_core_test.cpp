// The encoder core on its own, linked with nothing of the platform or the
// boundary: every reference vector's input gives exactly the bitmap beside
// it, rendered in memory, with the version and mask the manifest names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/bitmap_writer.h"
#include "encoder/symbol_encoder.h"
#include "unit/encoder_vectors.h"

namespace {

using encodertest::kVectorsDir;

TEST(EncoderCore, EveryVectorRendersItsBitmapInMemory) {
    std::vector<encodertest::VectorRow> rows = encodertest::ReadManifest();
    ASSERT_FALSE(rows.empty()) << "no manifest in " << kVectorsDir;
    auto encoder = std::make_unique<SymbolEncoder>();
    for (const encodertest::VectorRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string input = testfiles::ReadFile(kVectorsDir + row.name + ".in");
        ASSERT_FALSE(input.empty());
        EncodedSymbol symbol;
        EncodeStatus status = encoder->EncodeSymbol(reinterpret_cast<const uint8_t*>(input.data()),
                                                    static_cast<int32_t>(input.size()),
                                                    EccLevelFromSetting(row.eccSetting), &symbol);
        if (row.expected == "fail") {
            EXPECT_NE(status, EncodeStatus::kEncoded);
            continue;
        }
        ASSERT_EQ(status, EncodeStatus::kEncoded);
        EXPECT_EQ(symbol.version, row.version);
        EXPECT_EQ(symbol.mask, row.mask);
        BitmapBytes bitmap;
        ASSERT_EQ(RenderBitmap(symbol.matrix, row.scale, &bitmap), EncodeStatus::kEncoded);
        std::string expected = testfiles::ReadFile(kVectorsDir + row.expected);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bitmap.bytes.get()), bitmap.size) == expected)
            << "the bitmap differs";
    }
}

}  // namespace
