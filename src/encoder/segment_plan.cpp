#include "encoder/segment_plan.h"

#include <cstddef>

#include "encoder/capacity_tables.h"

int32_t SegmentCharacters(const Segment& segment, const uint8_t* input, const CharacterRules& rules) {
    switch (segment.mode) {
        case kModeKanji: return segment.length / 2;
        case kModeAlnum: {
            if (!rules.fnc1) return segment.length;
            int32_t characters = segment.length;
            for (int32_t i = segment.start; i < segment.start + segment.length; ++i)
                if (input[i] == '%') ++characters;  // written as %%
            return characters;
        }
        default: return segment.length;
    }
}

namespace {

int32_t EciDesignatorBits(int32_t designator) {
    if (designator < 128) return 8;
    return designator < 16384 ? 16 : 24;
}

int32_t DataBits(int32_t mode, int32_t characters) {
    switch (mode) {
        case kModeNumeric: {
            constexpr int32_t kTailBits[3] = {0, 4, 7};  // by digits left over
            return 10 * (characters / 3) + kTailBits[characters % 3];
        }
        case kModeAlnum: return 11 * (characters / 2) + 6 * (characters % 2);
        case kModeKanji: return 13 * characters;
        default: return 8 * characters;
    }
}

}  // namespace

// Structured append: indicator, position, total - 1, parity (4 + 4 + 4 + 8);
// ECI: indicator and designator; FNC1 second position: indicator and the
// application indicator.
int32_t HeaderBits(const StreamHeaders& headers) {
    int32_t bits = 0;
    if (headers.sequence.total > 1) bits += 20;
    if (headers.eciDesignator >= 0) bits += 4 + EciDesignatorBits(headers.eciDesignator);
    if (headers.fnc1 == Fnc1::kFirst) bits += 4;
    if (headers.fnc1 == Fnc1::kSecond) bits += 12;
    return bits;
}

int32_t PlanBits(const SegmentPlan& plan, const uint8_t* input, const CharacterRules& rules,
                 int32_t versionGroup) {
    int32_t bits = HeaderBits(plan.headers);
    for (const Segment& segment : plan.segments) {
        int32_t countBits = CharCountBits[versionGroup][segment.mode - 1];
        int32_t characters = SegmentCharacters(segment, input, rules);
        if (characters >= (1 << countBits)) return -1;
        bits += 4 + countBits + DataBits(segment.mode, characters);
    }
    return bits;
}

// Found once into the compact list, then copied out at their count.
std::vector<Segment> CompatibleSegments(const uint8_t* input, int32_t length) {
    InputSegments found = SegmentInput(input, length);
    std::vector<Segment> segments;
    segments.reserve(static_cast<std::size_t>(found.Count()));
    found.ForEach([&](const Segment& segment) { segments.push_back(segment); });
    return segments;
}
