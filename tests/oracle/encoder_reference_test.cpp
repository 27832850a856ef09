// Our symbols against Nayuki's qrcodegen: given the same segments, level,
// version and mask, its module grid must equal ours module for module. It
// builds the bit stream, blocks, interleaving, placement, format and version
// information independently of our code.
#include <gtest/gtest.h>

#include <qrcodegen.hpp>

#include <random>
#include <string>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/segmentation.h"
#include "oracle_support.h"
#include "test_files.h"
#include "unit/encoder_test_support.h"

namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

// Our segments, rebuilt as the reference encoder's.
std::vector<QrSegment> ReferenceSegments(const std::string& input) {
    std::vector<QrSegment> segments;
    ForEachSegment(encodertest::Bytes(input), encodertest::Length(input), [&](const Segment& s) {
        std::string part = input.substr(static_cast<std::size_t>(s.start),
                                        static_cast<std::size_t>(s.length));
        if (s.mode == kModeNumeric)
            segments.push_back(QrSegment::makeNumeric(part.c_str()));
        else if (s.mode == kModeAlnum)
            segments.push_back(QrSegment::makeAlphanumeric(part.c_str()));
        else
            segments.push_back(QrSegment::makeBytes(std::vector<uint8_t>(part.begin(), part.end())));
    });
    return segments;
}

QrCode::Ecc ReferenceLevel(int32_t level) {
    constexpr QrCode::Ecc kLevels[4] = {QrCode::Ecc::MEDIUM, QrCode::Ecc::LOW,
                                        QrCode::Ecc::QUARTILE, QrCode::Ecc::HIGH};
    return kLevels[level];
}

// The first module where the grids differ, or "" when they are equal.
std::string FirstDifference(const oracle::Grid& ours, const QrCode& reference) {
    if (reference.getSize() != ours.side) return "sizes differ";
    for (int32_t r = 0; r < ours.side; ++r)
        for (int32_t c = 0; c < ours.side; ++c)
            if (reference.getModule(c, r) != (ours.modules[static_cast<std::size_t>(r) * ours.side + c] == 1))
                return "module at row " + std::to_string(r) + ", column " + std::to_string(c);
    return "";
}

void ExpectSameAsReference(const std::string& input, int32_t level, const std::string& path) {
    oracle::Grid ours = oracle::EncodeToGrid(input, oracle::SettingOfLevel(level), path);
    ASSERT_NE(ours.side, 0) << "no symbol";
    QrCode reference = QrCode::encodeSegments(ReferenceSegments(input), ReferenceLevel(level),
                                              ours.version, ours.version, ours.mask, false);
    EXPECT_EQ(FirstDifference(ours, reference), "")
        << "version " << ours.version << " mask " << ours.mask;
}

// Two inputs for every version and level, of a random kind, one of them
// filling its version as far as it goes: 320 symbols.
TEST(EncoderReference, RandomInputsOfEveryVersionAndLevel) {
    std::mt19937 random(20240611);
    testfiles::TempDir dir;
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version)
        for (int32_t level = 0; level < 4; ++level)
            for (bool fill : {false, true}) {
                auto kind = static_cast<oracle::InputKind>(random() % 4);
                std::string input = oracle::InputForVersion(kind, version, level, random, fill);
                SCOPED_TRACE(testing::Message() << "target version " << version << " level "
                                                << level << ", " << input.size() << " bytes "
                                                << oracle::KindName(kind));
                ExpectSameAsReference(input, level, dir.Path("symbol.bmp"));
            }
}

// Inputs at the edges of the stream: the whole capacity, a final byte of 5
// to 7 bits, each kind of segment boundary, every byte value.
TEST(EncoderReference, EdgeInputs) {
    std::string everyByte;
    for (int32_t byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    struct Case {
        const char* name;
        std::string input;
        int32_t level;
    };
    const Case cases[] = {
        {"7089 digits fill version 40 at L", std::string(7089, '9'), kLevelL},
        {"4296 capitals at L", std::string(4296, 'Z'), kLevelL},
        {"2953 bytes at L", std::string(2953, '\xFF'), kLevelL},
        {"1273 bytes at H", std::string(1273, '\0'), kLevelH},
        {"every byte value", everyByte, kLevelQ},
        {"segment boundaries", "#AB1234567890###x ABCDEFG y12345678A1234567#", kLevelM},
        {"one digit", "7", kLevelH},
        {"numeric 13 of version 1 at M: 4 + 10 + 44 bits", "1234567890123", kLevelM},
    };
    testfiles::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsReference(c.input, c.level, dir.Path("edge.bmp"));
    }
}

}  // namespace
