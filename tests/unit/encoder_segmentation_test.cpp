// Segmentation and version selection, with the cases their rules are known by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/segmentation.h"
#include "encoder_test_support.h"

namespace {

using encodertest::Bytes;
using encodertest::Length;

// The segments of an input as "mode:bytes" items: N numeric, A alphanumeric,
// B byte, e.g. "B:#abc N:1234567890 B:def".
std::string Segments(const std::string& input) {
    std::string listed;
    ForEachSegment(Bytes(input), Length(input), [&](const Segment& segment) {
        if (!listed.empty()) listed += ' ';
        listed += "?NAB"[segment.mode];
        listed += ':';
        listed += input.substr(static_cast<std::size_t>(segment.start),
                               static_cast<std::size_t>(segment.length));
    });
    return listed;
}

TEST(EncoderSegmentation, LookAheadRules) {
    struct Case {
        const char* input;
        const char* segments;
    };
    const Case cases[] = {
        {"0123456789", "N:0123456789"},
        {"12345", "N:12345"},
        {"12345678A", "A:12345678A"},
        {"123456789A", "N:123456789 A:A"},
        {"1234567#", "A:1234567 B:#"},
        {"12345678#", "A:12345678 B:#"},
        {"123456#", "B:123456#"},
        {"A1234567890", "A:A N:1234567890"},
        {"ABC12345678DEF", "A:ABC12345678DEF"},
        {"ABC123456789DEF", "A:ABC N:123456789 A:DEF"},
        {"ABCDEF#", "B:ABCDEF#"},
        {"ABCDEFG#", "A:ABCDEFG B:#"},
        {"ab12cd", "B:ab12cd"},
        {"abc", "B:abc"},
        {"#1234567", "B:# N:1234567"},
        {"#abc1234567890def", "B:#abc N:1234567890 B:def"},
        {"#AB1234567890###", "B:#AB N:1234567890 B:###"},
        {"x ABCDEFG y", "B:x A: ABCDEFG  B:y"},
        {"#AB12C#", "B:#AB12C#"},              // a run of 5, digits included, is absorbed
        {"#AB12CD3#", "B:# A:AB12CD3 B:#"},    // one of 7 is not
    };
    for (const Case& c : cases) EXPECT_EQ(Segments(c.input), c.segments) << c.input;
}

TEST(EncoderSegmentation, EveryByteValueIsTaken) {
    std::string input;
    for (int32_t byte = 0; byte < 256; ++byte) input += static_cast<char>(byte);
    int32_t covered = 0;
    ForEachSegment(Bytes(input), Length(input), [&](const Segment& segment) {
        EXPECT_EQ(segment.start, covered);
        EXPECT_GE(segment.length, 1);
        covered += segment.length;
    });
    EXPECT_EQ(covered, 256);
}

TEST(EncoderSegmentation, VersionSelection) {
    struct Case {
        std::string input;
        EccLevel level;
        int32_t version;
        int32_t bits;  // at that version; unused when version is 0
    };
    const Case cases[] = {
        {"01234567", kLevelM, 1, 41},
        {std::string(230, 'a'), kLevelL, 9, 1852},
        {std::string(231, 'a'), kLevelL, 10, 1868},  // 1860 bits would need 233 bytes
        {std::string(1367, 'a'), kLevelL, 26, 10956},
        {std::string(1368, 'a'), kLevelL, 27, 10964},
        {std::string(7089, '7'), kLevelL, 40, 23648},
        {std::string(7089, '7'), kLevelM, 0, 0},
        {std::string(2953, 'a'), kLevelL, 40, 23644},
        {std::string(2954, 'a'), kLevelL, 0, 0},
        {std::string(4296, 'A'), kLevelL, 40, 23645},
        {std::string(4297, 'A'), kLevelL, 0, 0},
        {std::string(1273, 'a'), kLevelH, 40, 10204},
        {std::string(1274, 'a'), kLevelH, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.size() << " x '" << c.input[0] << "' level "
                                        << c.level);
        int32_t bits = -1;
        EXPECT_EQ(SelectVersion(Bytes(c.input), Length(c.input), c.level, &bits), c.version);
        if (c.version != 0) {
            EXPECT_EQ(bits, c.bits);
        }
    }
}

TEST(EncoderSegmentation, SegmentBitsByMode) {
    struct Case {
        int32_t mode, length, versionGroup, bits;
    };
    const Case cases[] = {
        {kModeNumeric, 8, 0, 41}, {kModeNumeric, 3, 0, 24}, {kModeNumeric, 1, 2, 22},
        {kModeAlnum, 11, 0, 74},  {kModeAlnum, 2, 1, 26},   {kModeByte, 1, 0, 20},
        {kModeByte, 300, 1, 2420},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentBits(c.mode, c.length, c.versionGroup), c.bits)
            << "mode " << c.mode << " length " << c.length << " group " << c.versionGroup;
}

// A numeric segment's digits are counted eight at a time; the first byte
// that is no digit ends them at any place in a word, including the bytes
// whose low seven bits are a digit's (0xB0 to 0xB9) and the neighbours of
// the digits (0x2F, 0x3A).
TEST(EncoderSegmentation, DigitRunEndsAtEveryPlaceInAWord) {
    const uint8_t stoppers[] = {0x00, 0x2F, 0x3A, 'A', 0x7F, 0xB0, 0xB5, 0xB9, 0xFF};
    for (uint8_t stopper : stoppers)
        for (std::size_t digits = 9; digits <= 33; ++digits) {
            std::string stop(1, static_cast<char>(stopper));
            std::string input = std::string(digits, '1') + stop + std::string(9, '2');
            std::string expected = "N:" + std::string(digits, '1') + (IsAlnumChar(stopper) ? " A:" : " B:") +
                                   stop + " N:222222222";
            ASSERT_EQ(Segments(input), expected) << "stopper " << int{stopper} << " after " << digits;
        }
}

// Runs of other bytes are skipped eight at a time; an alphanumeric run of 7
// at any offset among them, whatever its first character and whatever other
// bytes surround it, must still be found.
TEST(EncoderSegmentation, AlnumRunAtEveryOffsetAmongOtherBytes) {
    const std::string alnumChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    const uint8_t fillers[] = {0x00, 0x1F, 0x21, 0x5B, 0x61, 0x7F, 0x80, 0xA0, 0xDA, 0xFF};
    for (uint8_t filler : fillers)
        for (char first : alnumChars)
            for (std::size_t offset = 1; offset < 20; ++offset) {
                std::string run = std::string(1, first) + "BCDEFG";
                std::string input(offset, static_cast<char>(filler));
                input += run + std::string(9, static_cast<char>(filler));
                std::string fill(1, static_cast<char>(filler));
                std::string expected = "B:" + std::string(offset, fill[0]) + " A:" + run + " B:" +
                                       std::string(9, fill[0]);
                ASSERT_EQ(Segments(input), expected)
                    << "filler " << int{filler} << " first " << first << " offset " << offset;
            }
}

// The input segmented once holds what NextSegment finds segment by segment,
// and "#ABCDEFG" over and over reaches the most segments 7089 bytes can have.
TEST(EncoderSegmentation, SegmentedOnceAsNextSegmentFindsThem) {
    std::string densest;
    while (densest.size() < 7089) densest += "#ABCDEFG";
    densest.resize(7089);
    uint32_t seed = 7;
    auto random = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    std::vector<std::string> inputs = {densest, "HELLO WORLD", std::string(7089, '7')};
    const std::string pieces[] = {"#", "ab", "ABCDEFG", "123456789", "12345678", "x", "\x80", " "};
    for (int k = 0; k < 200; ++k) {
        std::string input;
        std::size_t length = 1 + random() % 7089;
        while (input.size() < length) input += pieces[random() % 8];
        input.resize(length);
        inputs.push_back(input);
    }
    for (const std::string& input : inputs) {
        std::vector<Segment> walked;
        ForEachSegment(Bytes(input), Length(input), [&](const Segment& s) { walked.push_back(s); });
        std::vector<Segment> kept;
        InputSegments segments = SegmentInput(Bytes(input), Length(input));
        segments.ForEach([&](const Segment& s) { kept.push_back(s); });
        ASSERT_EQ(kept.size(), walked.size()) << input.size() << " bytes";
        ASSERT_LE(segments.Count(), 2 * (Length(input) / 8) + 1);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i].mode, walked[i].mode) << i;
            ASSERT_EQ(kept[i].start, walked[i].start) << i;
            ASSERT_EQ(kept[i].length, walked[i].length) << i;
        }
    }
    EXPECT_EQ(SegmentInput(Bytes(densest), Length(densest)).Count(), kMaxSegments);
}

}  // namespace
