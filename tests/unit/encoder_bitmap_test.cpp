// The bitmap file: its sizes, header fields, palette and pixel layout, and
// the scales that cannot be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "boundary/bitmap_file.h"
#include "encoder/bitmap_writer.h"
#include "encoder_test_support.h"
#include "test_files.h"

namespace {

using encodertest::ReadLittleEndian;

// A matrix of random plain colours.
ModuleMatrix RandomMatrix(int32_t side, uint32_t seed) {
    ModuleMatrix matrix;
    EXPECT_TRUE(matrix.Allocate(side));
    std::mt19937 random(seed);
    for (int32_t i = 0; i < matrix.CellCount(); ++i) matrix.cells[i] = random() & 1;
    return matrix;
}

TEST(EncoderBitmap, SizesAndHeaderFields) {
    struct Case {
        int32_t side, scale, width, stride, fileSize;
    };
    const Case cases[] = {
        {21, 1, 21, 4, 146},        {21, 4, 84, 12, 1070},  {177, 1, 177, 24, 4310},
        {21, 8, 168, 24, 4094},     // 21 bytes of pixels, 3 of padding
        {21, 32, 672, 84, 56510},   // no padding at all
        {21, 0, 0, 0, 62},          // headers and palette only
    };
    testfiles::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " scale " << c.scale);
        std::string path = dir.Path("sizes.bmp");
        ASSERT_EQ(WriteBitmapFile(RandomMatrix(c.side, 1), c.scale, path.c_str()), EncodeStatus::kEncoded);
        std::string file = testfiles::ReadFile(path);
        ASSERT_EQ(file.size(), static_cast<std::size_t>(c.fileSize));
        EXPECT_EQ(file.substr(0, 2), "BM");
        const uint32_t fields[][3] = {
            // offset, size, value
            {2, 4, uint32_t(c.fileSize)}, {6, 4, 0}, {10, 4, 62}, {14, 4, 40},
            {18, 4, uint32_t(c.width)}, {22, 4, uint32_t(c.width)}, {26, 2, 1}, {28, 2, 1},
            {30, 4, 0}, {34, 4, uint32_t(c.stride * c.width)}, {38, 4, 0}, {42, 4, 0},
            {46, 4, 0}, {50, 4, 2}, {54, 4, 0x00FFFFFF}, {58, 4, 0},
        };
        for (const auto& field : fields)
            EXPECT_EQ(ReadLittleEndian(file, field[0], int32_t(field[1])), field[2])
                << "field at " << field[0];
    }
}

// Rows bottom-up, each module scale x scale pixels, the leftmost pixel in a
// byte's top bit, padding bits and bytes 0.
TEST(EncoderBitmap, PixelsMapToModules) {
    testfiles::TempDir dir;
    for (int32_t scale : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ModuleMatrix matrix = RandomMatrix(25, 7 + scale);
        std::string path = dir.Path("pixels.bmp");
        ASSERT_EQ(WriteBitmapFile(matrix, scale, path.c_str()), EncodeStatus::kEncoded);
        std::string file = testfiles::ReadFile(path);
        int32_t width = 25 * scale;
        int32_t stride = ((width + 7) / 8 + 3) / 4 * 4;
        for (int32_t y = 0; y < width; ++y) {
            const uint8_t* row =
                reinterpret_cast<const uint8_t*>(file.data()) + 62 + (width - 1 - y) * stride;
            for (int32_t x = 0; x < 8 * stride; ++x) {
                int bit = (row[x / 8] >> (7 - x % 8)) & 1;
                int expected = x < width ? matrix.At(y / scale, x / scale) : 0;
                ASSERT_EQ(bit, expected) << "pixel " << x << "," << y;
            }
        }
    }
}

// A bitmap too large for one buffer is written in pieces of rows: the same
// file, whatever the size of the pieces.
TEST(EncoderBitmap, PiecesMakeTheSameFile) {
    testfiles::TempDir dir;
    const std::string whole = dir.Path("whole.bmp"), pieces = dir.Path("pieces.bmp");
    for (int32_t scale : {1, 3, 8}) {
        ModuleMatrix matrix = RandomMatrix(29, 40 + scale);
        ASSERT_EQ(WriteBitmapFile(matrix, scale, whole.c_str()), EncodeStatus::kEncoded);
        for (std::size_t limit : {std::size_t{1}, std::size_t{100}, std::size_t{1000}}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", pieces of " << limit << " bytes");
            ASSERT_EQ(WriteBitmapFile(matrix, scale, pieces.c_str(), limit), EncodeStatus::kEncoded);
            EXPECT_TRUE(testfiles::ReadFile(pieces) == testfiles::ReadFile(whole));
        }
    }
}

// The top-left finder of a real symbol: the first 7 * scale pixel columns
// of the last 7 * scale rows in the file, its outer ring black.
TEST(EncoderBitmap, SymbolTopLeftIsTheLastRowsInTheFile) {
    testfiles::TempDir dir;
    auto encoder = encodertest::MakeEncoder();
    EncodedSymbol symbol;
    ASSERT_EQ(encodertest::EncodeToFile(*encoder, "HELLO", 5, 15, 2, dir.Path("finder.bmp"), &symbol),
              EncodeStatus::kEncoded);
    std::string file = testfiles::ReadFile(dir.Path("finder.bmp"));
    ASSERT_EQ(file.size(), 62u + 8 * 42);
    auto rowFromTop = [&](int32_t y) { return static_cast<uint8_t>(file[62 + (41 - y) * 8]); };
    EXPECT_EQ(rowFromTop(0), 0xFF);  // 8 pixels: the ring's 7 * 2 start here
    EXPECT_EQ(rowFromTop(2), 0xC0);  // ring, then light
    EXPECT_EQ(rowFromTop(4), 0xCF);  // ring, light, core
}

TEST(EncoderBitmap, ScaleLimits) {
    BitmapLayout layout{};
    ASSERT_TRUE(PlanBitmap(21, 6241, &layout));
    EXPECT_EQ(layout.width, 131061);
    EXPECT_EQ(layout.stride, 16384);
    EXPECT_EQ(layout.fileSize, 2147303486);  // just below 2^31
    EXPECT_FALSE(PlanBitmap(21, 6242, &layout));  // 62 + 16388 * 131082 bytes
    EXPECT_FALSE(PlanBitmap(21, -1, &layout));
    EXPECT_FALSE(PlanBitmap(177, std::numeric_limits<int32_t>::max(), &layout));
    EXPECT_TRUE(PlanBitmap(177, 0, &layout));
}

// A scale that gives no writable bitmap fails before anything is touched:
// a file already at the path keeps its bytes.
TEST(EncoderBitmap, UnwritableScaleLeavesTheFileAsItWas) {
    testfiles::TempDir dir;
    std::string path = dir.Write("kept.bmp", "old bytes");
    for (int32_t scale : {-1, -1000, 6242, std::numeric_limits<int32_t>::max()}) {
        auto encoder = encodertest::MakeEncoder();
        EncodedSymbol symbol;
        EXPECT_EQ(encodertest::EncodeToFile(*encoder, "HELLO", 5, 15, scale, path, &symbol),
                  EncodeStatus::kBadScale)
            << "scale " << scale;
        EXPECT_EQ(testfiles::ReadFile(path), "old bytes") << "scale " << scale;
    }
}

}  // namespace
