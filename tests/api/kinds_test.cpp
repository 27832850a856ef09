// Micro QR and rMQR through the shipped library: what a symbol reports, its
// modules where it is not square, its BMP, and the C++ wrapper. zxing reads
// them back in the oracle tests; here the numbers a program relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api_support.h"
#include "palvix.h"
#include "palvix.hpp"

namespace {

using apitest::SymbolPtr;

PalvixOptions Kind(int32_t kind, const std::function<void(PalvixOptions&)>& change = {}) {
    PalvixOptions options;
    EXPECT_EQ(PALVIX_OPTIONS_INIT(options), PALVIX_OK);
    options.kind = kind;
    if (change) change(options);
    return options;
}

SymbolPtr EncodeWith(const std::string& input, const PalvixOptions& options) {
    PalvixSymbol* symbol = nullptr;
    EXPECT_EQ(palvix_encode_with_options(input.data(), input.size(), &options, &symbol), PALVIX_OK) << input;
    return SymbolPtr(symbol);
}

std::vector<std::pair<int32_t, int32_t>> Segments(const PalvixSymbol* symbol) {
    std::vector<std::pair<int32_t, int32_t>> segments;
    for (int32_t i = 0; i < palvix_symbol_segment_count(symbol); ++i) {
        int32_t mode = 0, characters = 0;
        EXPECT_EQ(palvix_symbol_segment(symbol, i, &mode, &characters), 1);
        segments.emplace_back(mode, characters);
    }
    return segments;
}

uint32_t LittleEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k) value |= uint32_t{static_cast<uint8_t>(bytes[at + k])} << (8 * k);
    return value;
}

TEST(SymbolKinds, ReportKindSizeVersionLevelMaskAndSegments) {
    struct Case {
        const char* name;
        std::string input;
        PalvixOptions options;
        int32_t kind, width, height, version;
        const char* versionName;
        char level;
        int32_t mask;  // -1: any the kind has
        std::vector<std::pair<int32_t, int32_t>> segments;
    };
    const Case cases[] = {
        {"Micro QR, smallest", "12345", Kind(PALVIX_KIND_MICRO_QR), 1, 13, 13, 2, "M2", 'M', -1,
         {{PALVIX_MODE_NUMERIC, 5}}},
        {"Micro QR, M3 and up at L", "12345", Kind(PALVIX_KIND_MICRO_QR, [](PalvixOptions& o) { o.level = 'L'; o.min_version = 3; }),
         1, 15, 15, 3, "M3", 'L', -1, {{PALVIX_MODE_NUMERIC, 5}}},
        {"Micro QR, M1", "123", Kind(PALVIX_KIND_MICRO_QR, [](PalvixOptions& o) { o.level = 'L'; }), 1, 11, 11, 1, "M1", 'L', -1,
         {{PALVIX_MODE_NUMERIC, 3}}},
        {"Micro QR, mask 2", "HELLO", Kind(PALVIX_KIND_MICRO_QR, [](PalvixOptions& o) { o.mask = 2; }), 1, 13, 13, 2, "M2", 'M', 2,
         {{PALVIX_MODE_ALPHANUMERIC, 5}}},
        {"Micro QR, boost", "HELLO", Kind(PALVIX_KIND_MICRO_QR, [](PalvixOptions& o) { o.level = 'L'; o.boost = 1; }), 1, 13, 13, 2,
         "M2", 'M', -1, {{PALVIX_MODE_ALPHANUMERIC, 5}}},
        {"Micro QR, mixed", "AB1234567890", Kind(PALVIX_KIND_MICRO_QR, [](PalvixOptions& o) { o.level = 'L'; }), 1, 15, 15, 3, "M3",
         'L', -1, {{PALVIX_MODE_ALPHANUMERIC, 2}, {PALVIX_MODE_NUMERIC, 10}}},
        // R11x27 (297 modules) is smaller than R7x43 (301).
        {"rMQR, smallest area", "HELLO", Kind(PALVIX_KIND_RMQR), 2, 27, 11, 11, "R11x27", 'M', 4,
         {{PALVIX_MODE_ALPHANUMERIC, 5}}},
        {"rMQR, fixed size", "HELLO", Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.rmqr_height = 13; o.rmqr_width = 43; }), 2, 43,
         13, 18, "R13x43", 'M', 4, {{PALVIX_MODE_ALPHANUMERIC, 5}}},
        {"rMQR, width 139", "HELLO", Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.rmqr_width = 139; }), 2, 139, 7, 5, "R7x139",
         'M', 4, {{PALVIX_MODE_ALPHANUMERIC, 5}}},
        {"rMQR, the last size", "HELLO", Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.level = 'H'; o.min_version = 32; }), 2, 139,
         17, 32, "R17x139", 'H', 4, {{PALVIX_MODE_ALPHANUMERIC, 5}}},
        {"rMQR, boost", "1", Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.boost = 1; }), 2, 27, 11, 11, "R11x27", 'H', 4,
         {{PALVIX_MODE_NUMERIC, 1}}},
        {"rMQR, mask 4 asked", "1", Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.mask = 4; }), 2, 27, 11, 11, "R11x27", 'M', 4,
         {{PALVIX_MODE_NUMERIC, 1}}},
        {"rMQR, ECI is no segment", "Gr\xc3\xbc\xc3\x9f" "e",
         Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8_WHEN_NEEDED; }), 2, 0, 0, 0, nullptr, 'M', 4,
         {{PALVIX_MODE_BYTE, 7}}},
        {"QR Code names its version by its number", std::string(100, 'a'),
         Kind(PALVIX_KIND_QR, [](PalvixOptions& o) { o.min_version = o.max_version = 10; }), 0, 57, 57, 10, "10", 'M', -1,
         {{PALVIX_MODE_BYTE, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolPtr symbol = EncodeWith(c.input, c.options);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(palvix_symbol_kind(symbol.get()), c.kind);
        if (c.versionName != nullptr) {
            EXPECT_EQ(palvix_symbol_width(symbol.get()), c.width);
            EXPECT_EQ(palvix_symbol_height(symbol.get()), c.height);
            EXPECT_EQ(palvix_symbol_side(symbol.get()), c.width == c.height ? c.width : 0);
            EXPECT_EQ(palvix_symbol_version(symbol.get()), c.version);
            EXPECT_STREQ(palvix_symbol_version_name(symbol.get()), c.versionName);
        }
        EXPECT_EQ(palvix_symbol_level(symbol.get()), c.level);
        int32_t mask = palvix_symbol_mask(symbol.get());
        if (c.mask >= 0) {
            EXPECT_EQ(mask, c.mask);
        } else {
            EXPECT_GE(mask, 0);
            EXPECT_LE(mask, c.kind == PALVIX_KIND_MICRO_QR ? 3 : 7);
        }
        EXPECT_EQ(Segments(symbol.get()), c.segments);
        EXPECT_EQ(palvix_symbol_sequence(symbol.get(), nullptr, nullptr, nullptr), 0);
    }
    EXPECT_STREQ(palvix_symbol_version_name(nullptr), "");
}

// The modules of a symbol wider than high: inside it as the bitmap draws
// them, outside it light, and the BMP (width + 2 margin) x (height + 2
// margin) modules of scale pixels, bottom row first.
TEST(SymbolKinds, ModulesAndBitmapOfASymbolThatIsNotSquare) {
    for (const PalvixOptions& options :
         {Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.rmqr_height = 11; o.rmqr_width = 27; }),
          Kind(PALVIX_KIND_RMQR, [](PalvixOptions& o) { o.rmqr_height = 17; o.rmqr_width = 139; }),
          Kind(PALVIX_KIND_MICRO_QR)}) {
        SymbolPtr symbol = EncodeWith("PALVIX", options);
        ASSERT_NE(symbol, nullptr);
        const PalvixSymbol* s = symbol.get();
        int32_t width = palvix_symbol_width(s), height = palvix_symbol_height(s);
        SCOPED_TRACE(palvix_symbol_version_name(s));
        // Outside: past the right edge on the top row, below the bottom row.
        EXPECT_EQ(palvix_symbol_module(s, width, 0), 0);
        EXPECT_EQ(palvix_symbol_module(s, 0, height), 0);
        EXPECT_EQ(palvix_symbol_module(s, -1, 0), 0);
        // The finder pattern's corner and the timing pattern's end: dark at
        // (0, 0); the last column of the top row alternates from it, and
        // rMQR's corner finder pattern darkens the bottom-right module.
        EXPECT_EQ(palvix_symbol_module(s, 0, 0), 1);
        if (width != height) { EXPECT_EQ(palvix_symbol_module(s, width - 1, height - 1), 1); }

        const int32_t scale = 3, margin = 2;
        std::string bmp = apitest::Bitmap(s, scale, margin);
        ASSERT_FALSE(bmp.empty());
        int32_t pixelsWide = (width + 2 * margin) * scale, pixelsHigh = (height + 2 * margin) * scale;
        ASSERT_EQ(LittleEndian(bmp, 18), static_cast<uint32_t>(pixelsWide));
        ASSERT_EQ(LittleEndian(bmp, 22), static_cast<uint32_t>(pixelsHigh));
        size_t stride = (static_cast<size_t>(pixelsWide) + 31) / 32 * 4;
        ASSERT_EQ(bmp.size(), 62 + stride * static_cast<size_t>(pixelsHigh));
        EXPECT_EQ(LittleEndian(bmp, 2), bmp.size());
        EXPECT_EQ(LittleEndian(bmp, 34), stride * static_cast<size_t>(pixelsHigh));
        int32_t wrong = 0;
        for (int32_t py = 0; py < pixelsHigh; ++py)
            for (int32_t px = 0; px < pixelsWide; ++px) {
                size_t row = 62 + stride * static_cast<size_t>(pixelsHigh - 1 - py);
                int32_t pixel = (static_cast<uint8_t>(bmp[row + px / 8]) >> (7 - px % 8)) & 1;
                int32_t module = palvix_symbol_module(s, px / scale - margin, py / scale - margin);
                wrong += pixel != module;
            }
        EXPECT_EQ(wrong, 0);
        // Margin 0 at scale 1: one pixel a module.
        std::string plain = apitest::Bitmap(s, 1, 0);
        EXPECT_EQ(LittleEndian(plain, 18), static_cast<uint32_t>(width));
        EXPECT_EQ(LittleEndian(plain, 22), static_cast<uint32_t>(height));
    }
}

TEST(SymbolKinds, TheWrapperOffersTheKinds) {
    auto rmqr = palvix::Symbol::Encode("HELLO", palvix::Options().Kind(PALVIX_KIND_RMQR).RmqrSize(13, 43).Level('H'));
    ASSERT_TRUE(rmqr);
    EXPECT_EQ(rmqr->Kind(), PALVIX_KIND_RMQR);
    EXPECT_EQ(rmqr->VersionName(), "R13x43");
    EXPECT_EQ(rmqr->Version(), 18);
    EXPECT_EQ(rmqr->Width(), 43);
    EXPECT_EQ(rmqr->Height(), 13);
    EXPECT_EQ(rmqr->Side(), 0);
    EXPECT_EQ(rmqr->Level(), 'H');
    auto bitmap = rmqr->Bitmap(2, 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), 62u + 12u * 34u);  // 94 pixels (12 bytes a row) by 34
    auto micro = palvix::Symbol::EncodeSequence("12345", palvix::Options().Kind(PALVIX_KIND_MICRO_QR).Versions(4, 4));
    ASSERT_TRUE(micro);
    ASSERT_EQ(micro->size(), 1u);
    EXPECT_EQ(micro->front().VersionName(), "M4");
    EXPECT_EQ(micro->front().Side(), 17);
    auto refused = palvix::Symbol::Encode("1", palvix::Options().Kind(PALVIX_KIND_MICRO_QR).Level('H'));
    EXPECT_EQ(refused.status(), palvix::Status::kLevelNotAllowed);
}

}  // namespace
