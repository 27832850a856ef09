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

// Any two segments in a row cover at least 8 bytes: a segment shorter than
// 7 ends only before a run that the next segment takes whole, an
// alphanumeric run of 7 or more or a digit run of 9 or more. So n bytes have
// at most 2 * (n / 8) + 1 segments ("#ABCDEFG" over and over reaches it).
inline constexpr int32_t kMaxSegments = 2 * (kMaxInputBytes / 8) + 1;

// The input segmented once: the segments that both the version choice and
// the writing of the bits go by. Each is kept in 16 bits, its mode above its
// length (at most 7089, 13 bits); a segment starts where the one before it
// ends, so 3.5 KB hold the most segments an input can have.
class InputSegments {
public:
    int32_t Count() const { return count_; }

    // Calls visit(Segment) for each segment, in input order.
    template <typename Visitor>
    void ForEach(Visitor&& visit) const {
        int32_t start = 0;
        for (int32_t k = 0; k < count_; ++k) {
            Segment segment{packed_[k] >> kModeShift, start, packed_[k] & kLengthMask};
            visit(segment);
            start += segment.length;
        }
    }

    void Append(int32_t mode, int32_t length) {
        packed_[count_++] = static_cast<uint16_t>(mode << kModeShift | length);
    }

private:
    static constexpr int32_t kModeShift = 14;
    static constexpr int32_t kLengthMask = (1 << kModeShift) - 1;
    static_assert(kMaxInputBytes <= kLengthMask, "a segment's length fits below its mode");

    int32_t count_ = 0;
    uint16_t packed_[kMaxSegments];
};

// How the input's bytes are sorted into digits, alphanumeric and other bytes:
// a byte at a time, or 32 at a time by AVX2 table lookups on x86 (64-bit and
// 32-bit) where the processor has it. Both give the same maps.
enum class SegmentationInstructions { kPlain, kAvx2 };

SegmentationInstructions BestSegmentationInstructions();

// The input's bytes as bit maps: bit k % 64 of word k / 64 stands for byte k.
// The bits past the input and the whole word after its last are clear, so
// that a look ahead across a word's end finds no run there; the words after
// that one are left as they were.
struct ByteMaps {
    static constexpr int32_t kWords = kMaxInputBytes / 64 + 2;
    uint64_t alnum[kWords];  // the 45 alphanumeric characters, digits included
    uint64_t digit[kWords];
};

// Fills maps for the input (at most 7089 bytes).
void MapBytes(const uint8_t* input, int32_t inputLength, ByteMaps& maps,
              SegmentationInstructions instructions = BestSegmentationInstructions());

// The segments of the input (at most 7089 bytes), the same that NextSegment
// finds one after the other, found in the maps of its bytes.
InputSegments SegmentInput(const uint8_t* input, int32_t inputLength,
                           SegmentationInstructions instructions = BestSegmentationInstructions());

// The smallest version whose data capacity at the level holds the segments,
// or 0 when even version 40 does not. When dataBits is given and a version is
// found, it receives the bits the segments take at that version.
int32_t SelectVersion(const InputSegments& segments, int32_t level, int32_t* dataBits = nullptr);

// The same for the segments of the input (at most 7089 bytes).
int32_t SelectVersion(const uint8_t* input, int32_t inputLength, int32_t level,
                      int32_t* dataBits = nullptr);
