// Real decoders read our bitmaps back: for every version at every level, a
// numeric, an alphanumeric, a byte and a mixed input (the latter two with
// the bytes 0x00 and 0x80-0xFF) decode with zxing-cpp and with zbarimg to
// exactly the input bytes. The bitmap has no quiet zone, so the test adds
// one of 4 modules and draws each module 3 pixels wide.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoder/capacity_tables.h"
#include "oracle_support.h"
#include "test_files.h"

namespace {

constexpr int32_t kPixelsPerModule = 3;

// A printable form of the first bytes, for messages.
std::string Preview(const std::string& bytes) {
    std::string shown;
    for (unsigned char byte : bytes.substr(0, 24))
        shown += byte >= 0x20 && byte < 0x7F ? std::string(1, char(byte)) : "\\x" + std::to_string(byte);
    return shown + (bytes.size() > 24 ? "..." : "");
}

class EncoderDecode : public testing::TestWithParam<int32_t> {};

TEST_P(EncoderDecode, BothDecodersReadBackTheExactBytes) {
    int32_t version = GetParam();
    std::mt19937 random(7000 + version);
    testfiles::TempDir dir;
    const oracle::InputKind kinds[] = {oracle::InputKind::kNumeric, oracle::InputKind::kAlnum,
                                       oracle::InputKind::kBytes, oracle::InputKind::kMixed};
    for (int32_t level = 0; level < 4; ++level)
        for (oracle::InputKind kind : kinds) {
            std::string input = oracle::InputForVersion(kind, version, level, random);
            SCOPED_TRACE(testing::Message() << oracle::KindName(kind) << " at level " << level
                                            << ", " << input.size() << " bytes: "
                                            << Preview(input));
            oracle::Grid grid =
                oracle::EncodeToGrid(input, oracle::SettingOfLevel(level), dir.Path("symbol.bmp"));
            ASSERT_EQ(grid.version, version);
            oracle::Image image = oracle::Framed(grid, kPixelsPerModule);
            std::string pgm = dir.Path("symbol.pgm");
            ASSERT_TRUE(oracle::WritePgm(image, pgm));
            EXPECT_EQ(oracle::DecodeWithZxing(image), input) << "zxing-cpp";
            EXPECT_EQ(oracle::DecodeWithZbar(pgm), input) << "zbarimg";
        }
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, EncoderDecode, testing::Range(kMinVersion, kMaxVersion + 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "Version" + std::to_string(info.param);
                         });

}  // namespace
