// Segmentation of the input into numeric, alphanumeric and byte segments, and
// the choice of the smallest version that holds them.
#pragma once

#include <cstdint>

#include "encoder/capacity_tables.h"
#include "encoder/symbol_types.h"

// True for the 45 characters of the alphanumeric mode (digits included).
inline bool IsAlnumChar(uint8_t byte) { return AlnumValue[byte] >= 0; }

// Finds the segment that starts at state.start: sets state.length (0 when
// start is not below inputLength) and, when there is a segment, state.mode.
// A run of 9 or more digits gets a numeric segment of its own, a run of 7 or
// more alphanumeric bytes an alphanumeric one; shorter runs are absorbed by
// the segment around them. Writes no other field.
void NextSegment(StreamState& state, const uint8_t* input, int32_t inputLength);

// Bits that a segment's mode indicator, count and data take with the count
// widths of the given version group.
int32_t SegmentBits(int32_t mode, int32_t length, int32_t versionGroup);

// The smallest version whose data capacity at the level holds the segments of
// the input, or 0 when even version 40 does not. When dataBits is given and a
// version is found, it receives the bits the segments take at that version.
int32_t SelectVersion(const uint8_t* input, int32_t inputLength, int32_t level,
                      int32_t* dataBits = nullptr);

// One segment as NextSegment finds it.
struct Segment {
    int32_t mode;
    int32_t start;
    int32_t length;
};

// Calls visit(Segment) for each segment of the input, in input order.
template <typename Visitor>
void ForEachSegment(const uint8_t* input, int32_t inputLength, Visitor&& visit) {
    StreamState state{};
    for (NextSegment(state, input, inputLength); state.length > 0;
         NextSegment(state, input, inputLength)) {
        visit(Segment{state.mode, state.start, state.length});
        state.start += state.length;
    }
}
