// The pipeline of values in its default configuration is the exports'
// encoder: for random inputs of every class and length, at every level, the
// same version, mask and modules as SymbolEncoder gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoder/qr_pipeline.h"
#include "encoder_test_support.h"

namespace {

using encodertest::Bytes;
using encodertest::Length;

// Builds the input from runs of 1 to 12 bytes, each drawn from one pool, so digits, alphanumerics
// and other bytes alternate and the segmentation has to switch modes.
std::string RandomInput(std::mt19937& random, int32_t length) {
    static const std::string kPools[] = {"0123456789", "ABCXYZ $%*+-./:", "abcxyz#!?"};
    std::string input;
    while (Length(input) < length) {
        // Value 3 has no entry in kPools: it stands for arbitrary bytes, 0 to 255, and the
        // conditional below never indexes the table with it.
        int32_t pool = static_cast<int32_t>(random() % 4);
        int32_t run = 1 + static_cast<int32_t>(random() % 12);
        // The second condition cuts the last run short, so the result has exactly the requested
        // length.
        for (int32_t k = 0; k < run && Length(input) < length; ++k)
            input += pool == 3 ? static_cast<char>(random() % 256) : kPools[pool][random() % kPools[pool].size()];
    }
    return input;
}

TEST(EncoderPipeline, DefaultsAreTheExportsSymbol) {
    // The fixed seed gives the same inputs on each run, so a trial number in a failure message is
    // enough to reproduce it.
    std::mt19937 random(2207);
    const int32_t kSettings[4] = {15, 7, 25, 30};  // by level index M, L, Q, H
    auto encoder = encodertest::MakeEncoder();
    for (int32_t trial = 0; trial < 240; ++trial) {
        int32_t level = trial % 4;
        // The first 200 trials stay within 120 bytes; the last 40 go up to 2900, where an input
        // may not fit at the higher levels.
        int32_t length = 1 + static_cast<int32_t>(random() % (trial < 200 ? 120 : 2900));
        std::string input = RandomInput(random, length);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << length << " bytes, level " << level);
        EncodedSymbol exports;
        EncodeStatus expected = encodertest::EncodeInput(*encoder, input, length, kSettings[level], &exports);

        SymbolOptions options;
        options.level = level;
        std::vector<QrSymbol> symbols;
        // The status is compared before the skip below, so an input that one side rejects must be
        // rejected by the other with the same status.
        ASSERT_EQ(EncodeQrSymbols(Bytes(input), input.size(), options, &symbols), expected);
        if (expected != EncodeStatus::kEncoded) continue;
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].version, exports.version);
        EXPECT_EQ(symbols[0].mask, exports.mask);
        // The sides must agree before memcmp, which reads side * side cells from both matrices.
        int32_t side = exports.matrix.side;
        ASSERT_EQ(symbols[0].matrix.side, side);
        EXPECT_EQ(std::memcmp(symbols[0].matrix.cells.get(), exports.matrix.cells.get(), static_cast<size_t>(side * side)), 0);
    }
}

}  // namespace
