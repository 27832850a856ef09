#include "encoder/segmentation.h"

#include <cstring>

#include "encoder/capacity_tables.h"

namespace {

// Runs at least this long are worth a segment of their own. Fixed on
// purpose, though a search for the shortest stream would sometimes pick
// other segments: the segments decide the version, and so the very bitmap
// that an input gives, which users compare byte for byte with the files
// they already have.
constexpr int32_t kMinNumericRun = 9;
constexpr int32_t kMinAlnumRun = 7;

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

constexpr uint64_t kOnes = ~uint64_t{0} / 255;  // 0x01 in every byte

uint64_t LoadWord(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether all eight bytes of word are digits: per byte, bit 7 of its low
// seven bits plus 0x50 says at least 0x30, of them plus 0x46 at least 0x3A,
// and the byte's own bit 7 at least 0x80; no sum carries into the next byte.
bool AllDigits(uint64_t word) {
    uint64_t low7 = word & kOnes * 127;
    uint64_t digits = (low7 + kOnes * (0x80 - 0x30)) & ~(low7 + kOnes * (0x80 - 0x3A)) & ~word;
    return (digits & kOnes * 128) == kOnes * 128;
}

int32_t DigitRunAt(const uint8_t* input, int32_t position, int32_t inputLength) {
    int32_t end = position;
    while (end < inputLength && IsDigit(input[end])) ++end;
    return end - position;
}

// The same eight digits at a time, for the runs a numeric segment starts
// with, which are long more often than the runs met inside other segments.
int32_t LongDigitRunAt(const uint8_t* input, int32_t position, int32_t inputLength) {
    int32_t end = position;
    while (end + 8 <= inputLength && AllDigits(LoadWord(input + end))) end += 8;
    return end - position + DigitRunAt(input, end, inputLength);
}

// Whether any of the eight bytes of word lies in 0x20..0x5A, the span of all
// 45 alphanumeric characters: per byte, bit 7 of 0xDA less its low seven
// bits says they are below 0x5B, bit 7 of them plus 0x60 that they are above
// 0x1F, and the byte's own bit 7 clear that it is below 0x80; no sum or
// difference crosses into the next byte.
bool AnyByteInAlnumSpan(uint64_t word) {
    uint64_t low7 = word & kOnes * 127;
    return ((kOnes * (127 + 0x5B) - low7) & ~word & (low7 + kOnes * (127 - 0x1F)) & kOnes * 128) != 0;
}

// The end of the run of other bytes from position: eight at a time while
// none of them could be alphanumeric, as in lower-case text and most bytes
// from 0x80 up.
int32_t OtherRunEnd(const uint8_t* input, int32_t position, int32_t inputLength) {
    int32_t end = position;
    for (;;) {
        while (end + 8 <= inputLength && !AnyByteInAlnumSpan(LoadWord(input + end))) end += 8;
        int32_t stop = end + 8 < inputLength ? end + 8 : inputLength;
        while (end < stop && !IsAlnumChar(input[end])) ++end;
        if (end < stop || end == inputLength) return end;
    }
}

Mode StartingMode(uint8_t byte) {
    if (IsDigit(byte)) return kModeNumeric;
    return IsAlnumChar(byte) ? kModeAlnum : kModeByte;
}

// The alphanumeric run that a byte segment meets at position: its length and
// whether it stopped at a digit run long enough for a numeric segment.
struct AlnumRun {
    int32_t length;
    bool endsAtLongDigitRun;
};

AlnumRun MeasureAlnumRun(const uint8_t* input, int32_t position, int32_t inputLength) {
    AlnumRun run{0, false};
    int32_t j = position;
    while (j < inputLength && IsAlnumChar(input[j])) {
        if (IsDigit(input[j])) {
            int32_t digits = DigitRunAt(input, j, inputLength);
            if (digits >= kMinNumericRun) {
                run.endsAtLongDigitRun = true;
                break;
            }
            run.length += digits;
            j += digits;
        } else {
            ++run.length;
            ++j;
        }
    }
    return run;
}

}  // namespace

// A scan with look-ahead. The mode only moves from numeric towards byte: a
// numeric start falls back to alphanumeric when a non-digit comes too early,
// and alphanumeric to byte when an other byte does.
void NextSegment(StreamState& state, const uint8_t* input, int32_t inputLength) {
    int32_t i = state.start;
    if (i >= inputLength) {
        state.length = 0;
        return;
    }
    Mode mode = StartingMode(input[i]);
    int32_t count = 0;
    while (i < inputLength) {
        uint8_t byte = input[i];
        if (mode == kModeNumeric) {
            if (IsDigit(byte)) {
                int32_t digits = LongDigitRunAt(input, i, inputLength);
                count += digits;
                i += digits;
                continue;
            }
            if (count >= kMinNumericRun) break;
            mode = kModeAlnum;  // and the same byte goes on below
        }
        if (mode == kModeAlnum) {
            if (IsAlnumChar(byte)) {
                if (!IsDigit(byte)) {
                    ++count;
                    ++i;
                    continue;
                }
                int32_t digits = DigitRunAt(input, i, inputLength);
                if (digits >= kMinNumericRun) break;
                count += digits;
                i += digits;
                continue;
            }
            if (count >= kMinAlnumRun) break;
            mode = kModeByte;  // and the same byte goes on below
        }
        if (!IsAlnumChar(byte)) {
            int32_t end = OtherRunEnd(input, i, inputLength);
            count += end - i;
            i = end;
            continue;
        }
        AlnumRun run = MeasureAlnumRun(input, i, inputLength);
        if (run.length >= kMinAlnumRun) break;
        count += run.length;
        if (run.endsAtLongDigitRun) break;
        i += run.length;
    }
    state.mode = mode;
    state.length = count;
}

int32_t SegmentBits(int32_t mode, int32_t length, int32_t versionGroup) {
    int32_t header = 4 + CharCountBits[versionGroup][mode - 1];
    switch (mode) {
        case kModeNumeric: {
            constexpr int32_t kTailBits[3] = {0, 4, 7};  // by digits left over
            return header + 10 * (length / 3) + kTailBits[length % 3];
        }
        case kModeAlnum:
            return header + 11 * (length / 2) + 6 * (length % 2);
        case kModeKanji:
            return header + 13 * (length / 2);  // two bytes a character
        default:
            return header + 8 * length;
    }
}

namespace {

// The smallest version whose capacity at the level holds bits, or 41.
int32_t SmallestVersionFor(int32_t bits, int32_t level) {
    int32_t bytes = (bits + 7) / 8;
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version)
        if (VersionRowOf(version).dataCapacity[level] >= bytes) return version;
    return kMaxVersion + 1;
}

}  // namespace

InputSegments SegmentInput(const uint8_t* input, int32_t inputLength) {
    InputSegments segments;
    ForEachSegment(input, inputLength,
                   [&](const Segment& segment) { segments.Append(segment.mode, segment.length); });
    return segments;
}

// Counts with the narrowest count widths first and widens them only when the
// version found needs it; each search starts again at version 1.
int32_t SelectVersion(const InputSegments& segments, int32_t level, int32_t* dataBits) {
    int32_t bits = 0;
    int32_t segmentsOfMode[4] = {};
    segments.ForEach([&](const Segment& segment) {
        bits += SegmentBits(segment.mode, segment.length, 0);
        ++segmentsOfMode[segment.mode];
    });
    int32_t version = SmallestVersionFor(bits, level);
    if (version >= 10) {
        bits += 2 * segmentsOfMode[kModeNumeric] + 2 * segmentsOfMode[kModeAlnum] +
                8 * segmentsOfMode[kModeByte];
        version = SmallestVersionFor(bits, level);
    }
    if (version >= 27) {
        bits += 2 * segmentsOfMode[kModeNumeric] + 2 * segmentsOfMode[kModeAlnum];
        version = SmallestVersionFor(bits, level);
    }
    if (version > kMaxVersion) return 0;
    if (dataBits != nullptr) *dataBits = bits;
    return version;
}

int32_t SelectVersion(const uint8_t* input, int32_t inputLength, int32_t level, int32_t* dataBits) {
    return SelectVersion(SegmentInput(input, inputLength), level, dataBits);
}
