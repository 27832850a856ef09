// The three-part payload that MakeQrCode encodes, built from part files and
// checked byte for byte: which parts are taken, in which order, and the
// trailer. Most of these payloads fit no symbol, so only here can they be
// seen at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/encoding_entry.h"
#include "test_files.h"

namespace {

struct PackCase {
    const char* label;
    int text, image, other;  // part sizes; -1 leaves the path empty, -2 names a missing file
    std::string trailer;     // the expected eight trailer bytes
    int packedText, packedImage, packedOther;
};

// A part's bytes: its fill character, with a position mark every 7 bytes so
// that a shifted or cut part shows.
std::string PartBytes(int size, char fill) {
    std::string bytes(static_cast<std::size_t>(size), fill);
    for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST(PayloadBuild, TakesThePartsItsRulesTakeAndEndsWithTheirLengths) {
    const PackCase cases[] = {
        {"image only", -1, 100, -1, std::string("\x00\x00\x64\x00\x00\x00\x4e\xff", 8), 0, 100, 0},
        {"hello and other", 5, -1, 3, std::string("\x03\x00\x00\x00\x05\x00\x4e\xff", 8), 5, 0, 3},
        {"image left out at 7081", 7000, 81, 80, std::string("\x50\x00\x00\x00\x58\x1b\x4e\xff", 8), 7000, 0, 80},
        {"image just below 7081", 7000, 80, 1, std::string("\x00\x00\x50\x00\x58\x1b\x4e\xff", 8), 7000, 80, 0},
        {"long text keeps 7081", 9000, 5, 5, std::string("\x00\x00\x00\x00\xa9\x1b\x4e\xff", 8), 7081, 0, 0},
        {"empty parts left out", 0, 0, 4, std::string("\x04\x00\x00\x00\x00\x00\x4e\xff", 8), 0, 0, 4},
        {"missing text file", -2, 2, 3, std::string("\x03\x00\x02\x00\x00\x00\x4e\xff", 8), 0, 2, 3},
        {"all three", 300, 200, 100, std::string("\x64\x00\xc8\x00\x2c\x01\x4e\xff", 8), 300, 200, 100},
    };
    testfiles::TempDir dir;
    std::vector<uint8_t> built(kMaxInputBytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto part = [&](const char* name, int size, char fill) {
            if (size == -1) return std::string();
            if (size == -2) return dir.Path(name);
            return dir.Write(name, PartBytes(size, fill));
        };
        std::string textPath = part("t.bin", c.text, 'a');
        std::string imagePath = part("i.bin", c.image, 'B');
        std::string otherPath = part("o.bin", c.other, '9');

        PartLengths parts;
        uint32_t length = BuildPayload(built.data(), textPath.c_str(), imagePath.c_str(),
                                       otherPath.c_str(), &parts);

        std::string expected = PartBytes(c.packedText, 'a') + PartBytes(c.packedImage, 'B') +
                               PartBytes(c.packedOther, '9') + c.trailer;
        EXPECT_EQ(parts.text, static_cast<uint32_t>(c.packedText));
        EXPECT_EQ(parts.image, static_cast<uint32_t>(c.packedImage));
        EXPECT_EQ(parts.other, static_cast<uint32_t>(c.packedOther));
        ASSERT_EQ(length, expected.size());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(built.data()), length) == expected)
            << "the payload differs";
    }
}

TEST(PayloadBuild, NoReadablePartGivesNoPayload) {
    testfiles::TempDir dir;
    std::string empty = dir.Write("empty.bin", "");
    std::string missing = dir.Path("missing.bin");
    std::vector<uint8_t> built(kMaxInputBytes);
    EXPECT_EQ(BuildPayload(built.data(), "", "", ""), 0u);
    EXPECT_EQ(BuildPayload(built.data(), nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(BuildPayload(built.data(), missing.c_str(), empty.c_str(), missing.c_str()), 0u);
}

}  // namespace
