// The smallest segmentation against a plain twin: a shortest path over the
// input whose steps are whole segments, each costed by its exact bit count.
// The two must agree on random mixed inputs at every version group, and
// neither may take more bits than the exports' segments.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/character_sets.h"
#include "encoder/segment_plan.h"
#include "encoder/smallest_segmentation.h"
#include "encoder_test_support.h"

namespace {

using encodertest::Bytes;
using encodertest::Length;

// Whether bytes [start, end) can form one segment of the mode.
bool Fits(const std::string& input, int32_t mode, int32_t start, int32_t end, const CharacterRules& rules) {
    for (int32_t i = start; i < end; ++i) {
        auto byte = static_cast<uint8_t>(input[static_cast<size_t>(i)]);
        switch (mode) {
            case kModeNumeric:
                if (byte < '0' || byte > '9') return false;
                break;
            case kModeAlnum:
                if (AlnumValue[byte] < 0 && !(rules.fnc1 && byte == 0x1D)) return false;
                break;
            case kModeKanji:
                if (!rules.kanji || (end - start) % 2 != 0) return false;
                if ((i - start) % 2 == 0 &&
                    !IsKanjiPair(byte, static_cast<uint8_t>(input[static_cast<size_t>(i) + 1])))
                    return false;
                break;
            default: break;
        }
    }
    return true;
}

// The fewest bits of any cut of the input into segments: every segment of
// every mode between every two positions is tried.
int32_t TwinBits(const std::string& input, int32_t group, const CharacterRules& rules) {
    int32_t n = Length(input);
    std::vector<int32_t> best(static_cast<size_t>(n) + 1, std::numeric_limits<int32_t>::max());
    best[0] = 0;
    for (int32_t end = 1; end <= n; ++end)
        for (int32_t start = 0; start < end; ++start) {
            if (best[static_cast<size_t>(start)] == std::numeric_limits<int32_t>::max()) continue;
            for (int32_t mode = kModeNumeric; mode <= kModeKanji; ++mode) {
                if (!Fits(input, mode, start, end, rules)) continue;
                SegmentPlan one;
                one.segments.push_back(Segment{mode, start, end - start});
                int32_t bits = PlanBits(one, Bytes(input), rules, group);
                if (bits >= 0 && best[static_cast<size_t>(start)] + bits < best[static_cast<size_t>(end)])
                    best[static_cast<size_t>(end)] = best[static_cast<size_t>(start)] + bits;
            }
        }
    return best[static_cast<size_t>(n)];
}

// Digits, capitals, lower case, symbols of both sets, the group separator,
// Shift-JIS pairs and high bytes, in runs of random length.
std::string RandomMixedInput(std::mt19937& random, int32_t length) {
    static const std::string kPools[] = {"0123456789", "ABCDEFXYZ $%*+-./:", "abcxyz#!?", "%\x1D"};
    static const char* const kKanji[] = {"\x93\xfa", "\x96\x7b", "\x8c\xea", "\xe0\x40", "\xeb\xbf"};
    std::string input;
    while (Length(input) < length) {
        int32_t kind = static_cast<int32_t>(random() % 6);
        int32_t run = 1 + static_cast<int32_t>(random() % 9);
        for (int32_t k = 0; k < run && Length(input) < length; ++k) {
            if (kind == 4) input += kKanji[random() % 5];
            else if (kind == 5) input += static_cast<char>(0x80 + random() % 0x80);
            else input += kPools[kind][random() % kPools[kind].size()];
        }
    }
    return input;
}

TEST(EncoderSmallestSegmentation, MatchesThePlainTwinAndNeverExceedsTheExportsSegments) {
    std::mt19937 random(2201);
    const CharacterRules kRules[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    int32_t smaller = 0;
    for (int32_t trial = 0; trial < 400; ++trial) {
        std::string input = RandomMixedInput(random, 1 + trial % 40);
        for (const CharacterRules& rules : kRules)
            for (int32_t group = 0; group < 3; ++group) {
                SCOPED_TRACE(testing::Message() << "trial " << trial << " group " << group << " fnc1 "
                                                << rules.fnc1 << " kanji " << rules.kanji);
                SegmentPlan smallest;
                smallest.segments = SmallestSegments(Bytes(input), Length(input), group, rules);
                SegmentPlan compatible;
                compatible.segments = CompatibleSegments(Bytes(input), Length(input));
                int32_t bits = PlanBits(smallest, Bytes(input), rules, group);
                int32_t compatibleBits = PlanBits(compatible, Bytes(input), rules, group);
                ASSERT_EQ(bits, TwinBits(input, group, rules));
                ASSERT_LE(bits, compatibleBits);
                if (bits < compatibleBits) ++smaller;

                // The segments cover the input in order, each in its mode.
                int32_t next = 0;
                for (const Segment& segment : smallest.segments) {
                    ASSERT_EQ(segment.start, next);
                    ASSERT_TRUE(Fits(input, segment.mode, segment.start, segment.start + segment.length, rules));
                    next += segment.length;
                }
                ASSERT_EQ(next, Length(input));
            }
    }
    EXPECT_GT(smaller, 0);
}

// Inputs whose best cut is known: the count-field widths of the group decide.
TEST(EncoderSmallestSegmentation, KnownCuts) {
    struct Case {
        const char* input;
        int32_t group;
        const char* segments;  // mode letters and byte lengths
    };
    const Case cases[] = {
        {"123456", 0, "N6"},
        {"HELLO WORLD", 0, "A11"},
        {"hello", 0, "B5"},
        {"a1234567b", 0, "B1 N7 B1"},  // seven digits pay for a numeric segment at 8-bit byte counts
        {"a123b", 0, "B5"},
        {"ABCDEa", 0, "B6"},
        {"\x93\xfa\x96\x7b", 0, "K4"},
        {"0123456789ABCDEFGH", 2, "N10 A8"},
    };
    for (const Case& c : cases) {
        std::string input = c.input;
        std::string listed;
        for (const Segment& segment :
             SmallestSegments(Bytes(input), Length(input), c.group, CharacterRules{false, true})) {
            if (!listed.empty()) listed += ' ';
            listed += "?NABK"[segment.mode];
            listed += std::to_string(segment.length);
        }
        EXPECT_EQ(listed, c.segments) << c.input;
    }
}

}  // namespace
