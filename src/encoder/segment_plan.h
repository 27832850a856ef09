// The plan of a data bit stream: the headers that come before the data (a
// structured append header, an ECI designator, an FNC1 indicator) and the
// data segments, and the bits they take at a version group.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/segmentation.h"
#include "encoder/symbol_options.h"

// The structured append header of one symbol of a sequence.
struct SequenceHeader {
    int32_t position = 0;  // from 0
    int32_t total = 1;     // 1 means no header
    uint8_t parity = 0;    // XOR of every data byte of the whole message
};

struct StreamHeaders {
    SequenceHeader sequence;
    int32_t eciDesignator = -1;  // -1: no ECI header
    Fnc1 fnc1 = Fnc1::kNone;
    int32_t applicationIndicator = 0;
};

// The rules a segment's characters follow. Under FNC1 the alphanumeric mode
// writes a percent sign as two of them and the group separator 0x1D as one
// percent sign (ISO/IEC 18004 7.4.8.1).
struct CharacterRules {
    bool fnc1 = false;
    bool kanji = false;  // Kanji pairs may form Kanji segments
};

struct SegmentPlan {
    StreamHeaders headers;
    std::vector<Segment> segments;  // cover the input in order, without a gap
};

// The characters a segment's count field holds.
int32_t SegmentCharacters(const Segment& segment, const uint8_t* input, const CharacterRules& rules);

// The bits of the headers before the data.
int32_t HeaderBits(const StreamHeaders& headers);

// The bits of the whole plan at the version group, or -1 when a segment
// holds more characters than its count field can say.
int32_t PlanBits(const SegmentPlan& plan, const uint8_t* input, const CharacterRules& rules,
                 int32_t versionGroup);

// The exports' segments of the input (NextSegment, one after the other).
// They are the default of the options as well, and fixed: the segments decide
// the version and so every bit of the symbols users already hold.
std::vector<Segment> CompatibleSegments(const uint8_t* input, int32_t length);
