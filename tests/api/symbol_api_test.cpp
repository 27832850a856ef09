// palvix_encode and the palvix_symbol_* functions: the same symbol as the
// exports, bit for bit, and a status that says why when there is none.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "api/api_support.h"

namespace {

using apitest::Bitmap;
using apitest::Encode;

const std::string kVectorsDir = std::string(PALVIX_VECTORS_DIR) + "/encode/";

// The level that an ECCLevel setting gives: 7 L, 25 Q, 30 H, any other M.
char LevelOfSetting(int32_t setting) {
    switch (setting) {
        case 7: return 'L';
        case 25: return 'Q';
        case 30: return 'H';
        default: return 'M';
    }
}

// Every reference vector that the exports write (a scale of 1 or more): the
// in-memory symbol gives the same version, mask and bitmap file.
TEST(SymbolApi, ReferenceVectorsGiveTheExportsBitmap) {
    auto rows = testfiles::ReadTsvRows(kVectorsDir + "MANIFEST.tsv", 6);
    ASSERT_FALSE(rows.empty()) << "no manifest in " << kVectorsDir;
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        int32_t scale = std::stoi(row[2]);
        if (scale < 1) continue;  // the in-memory bitmap takes 1 pixel a module or more
        std::string input = testfiles::ReadFile(kVectorsDir + row[0] + ".in");
        PalvixStatus status = PALVIX_OK;
        auto symbol = Encode(input, LevelOfSetting(std::stoi(row[1])), &status);
        if (row[3] == "fail") {
            EXPECT_EQ(status, PALVIX_TOO_LONG);
            EXPECT_EQ(symbol, nullptr);
            continue;
        }
        ASSERT_EQ(status, PALVIX_OK);
        EXPECT_EQ(palvix_symbol_version(symbol.get()), std::stoi(row[4]));
        EXPECT_EQ(palvix_symbol_mask(symbol.get()), std::stoi(row[5]));
        EXPECT_EQ(palvix_symbol_side(symbol.get()), 4 * std::stoi(row[4]) + 17);
        EXPECT_TRUE(Bitmap(symbol.get(), scale) == testfiles::ReadFile(kVectorsDir + row[3]))
            << "the bitmap differs";
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// The same text through EnQrText and through palvix_encode, at each level
// and at two scales.
TEST(SymbolApi, SameBitmapAsEnQrText) {
    const std::string inputs[] = {
        "HELLO WORLD", "01234567", "https://example.com/a?b=c", std::string(500, 'x') + "0123456789",
        std::string(1273, 'q'),
    };
    testfiles::TempDir dir;
    for (const std::string& input : inputs)
        for (char level : {'L', 'M', 'Q', 'H'})
            for (int32_t scale : {1, 3}) {
                SCOPED_TRACE(input.substr(0, 20) + " " + level + " scale " + std::to_string(scale));
                std::string expected = apitest::ExportsBitmap(dir, input, level, scale);
                ASSERT_FALSE(expected.empty());
                auto symbol = Encode(input, level);
                ASSERT_NE(symbol, nullptr);
                EXPECT_TRUE(Bitmap(symbol.get(), scale) == expected);
            }
}

// Zero bytes are data: a file's bytes through the Palvix export give the
// same bitmap as the same bytes in memory.
TEST(SymbolApi, ZeroBytesAreEncodedLikeAFilesBytes) {
    testfiles::TempDir dir;
    std::string input("A\0B\0\0C 123", 10);
    std::string in = dir.Write("zeros.bin", input);
    std::string ini = dir.Write("settings.ini", "[QR]\r\nECCLevel=15\r\nScale=1\r\n");
    ASSERT_EQ(SetQrConFile(ini.c_str()), 1);
    std::string out = dir.Path("zeros.bmp");
    PalvixString result = Palvix(in.c_str(), out.c_str());
#ifdef _WIN32
    SysFreeString(result);
#else
    PalvixFreeString(result);
#endif
    auto symbol = Encode(input, 'M');
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(Bitmap(symbol.get()) == testfiles::ReadFile(out));
}

// palvix_symbol_module reads the bitmap's pixels: column x, row y from the
// top left (the file stores the bottom row first), light outside.
TEST(SymbolApi, ModulesAreTheBitmapsPixels) {
    auto symbol = Encode("MODULES 0123456789", 'H');
    ASSERT_NE(symbol, nullptr);
    int32_t side = palvix_symbol_side(symbol.get());
    std::string bmp = Bitmap(symbol.get());
    size_t stride = (static_cast<size_t>(side) + 31) / 32 * 4;
    int dark = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            auto byte = static_cast<uint8_t>(bmp[62 + stride * static_cast<size_t>(side - 1 - y) + x / 8]);
            ASSERT_EQ(palvix_symbol_module(symbol.get(), x, y), (byte >> (7 - x % 8)) & 1) << x << "," << y;
            dark += palvix_symbol_module(symbol.get(), x, y);
        }
    EXPECT_EQ(palvix_symbol_module(symbol.get(), 0, 0), 1);  // the finder's corner
    EXPECT_GT(dark, 0);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {side, 0}, {0, side}, {std::numeric_limits<int32_t>::min(), 3}})
        EXPECT_EQ(palvix_symbol_module(symbol.get(), x, y), 0) << x << "," << y;
}

TEST(SymbolApi, EncodeFailuresSayWhy) {
    struct Case {
        const char* name;
        std::string input;
        bool nullData;
        char level;
        PalvixStatus status;
    };
    const Case cases[] = {
        {"no bytes", "", false, 'M', PALVIX_EMPTY},
        {"no bytes, no pointer", "", true, 'M', PALVIX_EMPTY},
        {"7089 digits at M", std::string(7089, '7'), false, 'M', PALVIX_TOO_LONG},
        {"2954 bytes at L", std::string(2954, 'a'), false, 'L', PALVIX_TOO_LONG},
        {"1274 bytes at H", std::string(1274, 'a'), false, 'H', PALVIX_TOO_LONG},
        {"more than any symbol holds", std::string(100000, '1'), false, 'L', PALVIX_TOO_LONG},
        {"bytes without a pointer", "abc", true, 'M', PALVIX_BAD_ARGUMENT},
        {"level in lower case", "abc", false, 'm', PALVIX_BAD_ARGUMENT},
        {"unknown level", "abc", false, 'X', PALVIX_BAD_ARGUMENT},
        {"level zero", "abc", false, '\0', PALVIX_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        char sentinel = 0;
        auto* symbol = reinterpret_cast<PalvixSymbol*>(&sentinel);  // must be overwritten
        const void* data = c.nullData ? nullptr : c.input.data();
        size_t length = c.nullData && !c.input.empty() ? 3 : c.input.size();
        EXPECT_EQ(palvix_encode(data, length, c.level, &symbol), c.status)
            << c.name;
        EXPECT_EQ(symbol, nullptr) << c.name;
    }
    EXPECT_EQ(palvix_encode("abc", 3, 'M', nullptr), PALVIX_BAD_ARGUMENT);
    // The largest inputs still fit.
    EXPECT_EQ(palvix_symbol_version(Encode(std::string(7089, '7'), 'L').get()), 40);
    EXPECT_EQ(palvix_symbol_version(Encode(std::string(1273, 'a'), 'H').get()), 40);
}

TEST(SymbolApi, NullSymbolReadsAsNothing) {
    EXPECT_EQ(palvix_symbol_side(nullptr), 0);
    EXPECT_EQ(palvix_symbol_version(nullptr), 0);
    EXPECT_EQ(palvix_symbol_mask(nullptr), -1);
    EXPECT_EQ(palvix_symbol_module(nullptr, 0, 0), 0);
    palvix_symbol_free(nullptr);
    palvix_free(nullptr);
}

TEST(SymbolApi, BitmapFailuresSayWhy) {
    auto symbol = Encode("HELLO", 'M');
    ASSERT_NE(symbol, nullptr);
    struct Case {
        const char* name;
        const PalvixSymbol* symbol;
        int32_t scale;
        int32_t margin;
    };
    const Case cases[] = {
        {"no symbol", nullptr, 1, 0},
        {"scale 0", symbol.get(), 0, 0},
        {"negative scale", symbol.get(), -1, 0},
        {"negative margin", symbol.get(), 1, -1},
        {"file beyond 2 GB", symbol.get(), 6242, 0},
        {"margin beyond 2 GB", symbol.get(), 1000, 100000},
        {"largest margin", symbol.get(), 1, std::numeric_limits<int32_t>::max()},
        {"largest scale", symbol.get(), std::numeric_limits<int32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        void* bytes = &bytes;  // must be overwritten
        size_t length = 99;
        EXPECT_EQ(palvix_symbol_bmp(c.symbol, c.scale, c.margin, &bytes, &length), PALVIX_BAD_ARGUMENT)
            << c.name;
        EXPECT_EQ(bytes, nullptr) << c.name;
        EXPECT_EQ(length, 0u) << c.name;
    }
    size_t length = 0;
    void* bytes = nullptr;
    EXPECT_EQ(palvix_symbol_bmp(symbol.get(), 1, 0, nullptr, &length), PALVIX_BAD_ARGUMENT);
    EXPECT_EQ(palvix_symbol_bmp(symbol.get(), 1, 0, &bytes, nullptr), PALVIX_BAD_ARGUMENT);
}

// A margin of light modules on every side: the symbol's own pixels sit
// margin * scale pixels in from each edge, and all else is light.
TEST(SymbolApi, MarginFramesTheSymbolInLight) {
    auto symbol = Encode("MARGIN", 'Q');
    ASSERT_NE(symbol, nullptr);
    const int32_t side = palvix_symbol_side(symbol.get()), scale = 3, margin = 4;
    const int32_t width = (side + 2 * margin) * scale;
    std::string bmp = Bitmap(symbol.get(), scale, margin);
    const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    ASSERT_EQ(bmp.size(), 62 + stride * static_cast<size_t>(width));
    std::string plain = Bitmap(symbol.get(), scale, 0);
    // The headers differ in the sizes only.
    EXPECT_EQ(bmp.compare(0, 2, plain, 0, 2), 0);
    EXPECT_EQ(bmp.compare(6, 12, plain, 6, 12), 0);
    EXPECT_EQ(bmp.compare(26, 8, plain, 26, 8), 0);
    EXPECT_EQ(bmp.compare(38, 24, plain, 38, 24), 0);
    for (int32_t py = 0; py < width; ++py)
        for (int32_t px = 0; px < width; ++px) {
            auto byte = static_cast<uint8_t>(bmp[62 + stride * static_cast<size_t>(width - 1 - py) + px / 8]);
            int pixel = (byte >> (7 - px % 8)) & 1;
            int32_t x = px / scale - margin, y = py / scale - margin;
            ASSERT_EQ(pixel, palvix_symbol_module(symbol.get(), x, y)) << px << "," << py;
        }
}

}  // namespace
