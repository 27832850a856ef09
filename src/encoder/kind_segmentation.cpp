#include "encoder/kind_segmentation.h"

#include <algorithm>
#include <array>
#include <limits>

#include "encoder/capacity_tables.h"

namespace {

constexpr int32_t kModeCount = 4;

constexpr KindMode ModeAt(int32_t index) { return static_cast<KindMode>(index + 1); }

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// run[i]: how many characters of the mode start at byte i without a break
// (Kanji: byte pairs, so a run there covers 2 * run[i] bytes).
std::vector<size_t> RunLengths(const uint8_t* data, size_t length, KindMode mode) {
    std::vector<size_t> run(length + 2, 0);
    for (size_t k = length; k-- > 0;) {
        switch (mode) {
            case KindMode::kNumeric: run[k] = IsDigit(data[k]) ? run[k + 1] + 1 : 0; break;
            case KindMode::kAlnum: run[k] = AlnumValue[data[k]] >= 0 ? run[k + 1] + 1 : 0; break;
            case KindMode::kByte: run[k] = run[k + 1] + 1; break;
            case KindMode::kKanji: run[k] = k + 1 < length && KanjiValue(data + k) >= 0 ? run[k + 2] + 1 : 0; break;
        }
    }
    return run;
}

}  // namespace

int32_t SegmentChars(const KindSegment& segment) {
    return static_cast<int32_t>(segment.mode == KindMode::kKanji ? segment.length / 2 : segment.length);
}

int32_t ModeDataBits(KindMode mode, int32_t count) {
    switch (mode) {
        case KindMode::kNumeric: return 10 * (count / 3) + (count % 3 == 0 ? 0 : count % 3 == 1 ? 4 : 7);
        case KindMode::kAlnum: return 11 * (count / 2) + 6 * (count % 2);
        case KindMode::kByte: return 8 * count;
        case KindMode::kKanji: return 13 * count;
    }
    return 0;
}

int32_t KanjiValue(const uint8_t* data) {
    int32_t code = data[0] << 8 | data[1];
    if (data[1] < 0x40 || data[1] > 0xFC || data[1] == 0x7F) return -1;
    if (code >= 0x8140 && code <= 0x9FFC) code -= 0x8140;
    else if (code >= 0xE040 && code <= 0xEBBF) code -= 0xC140;
    else return -1;
    return (code >> 8) * 0xC0 + (code & 0xFF);
}

Segmentation SegmentFewestBits(const uint8_t* data, size_t length, const ModeFields& fields, bool kanji,
                               int32_t maxBits) {
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    std::array<std::vector<size_t>, kModeCount> runs;
    for (int32_t m = 0; m < kModeCount; ++m)
        if (fields.countBits[m] > 0 && (ModeAt(m) != KindMode::kKanji || kanji))
            runs[m] = RunLengths(data, length, ModeAt(m));

    // best[i]: the fewest bits that write the first i bytes; from[i] the last
    // segment of that writing.
    std::vector<int32_t> best(length + 1, kNone);
    std::vector<KindSegment> from(length + 1);
    best[0] = 0;
    for (size_t start = 0; start < length; ++start) {
        if (best[start] == kNone) continue;
        for (int32_t m = 0; m < kModeCount; ++m) {
            if (runs[m].empty()) continue;
            KindMode mode = ModeAt(m);
            size_t bytesPerChar = mode == KindMode::kKanji ? 2 : 1;
            size_t maxChars = std::min(runs[m][start], (size_t{1} << fields.countBits[m]) - 1);
            int32_t header = fields.indicatorBits + fields.countBits[m];
            for (size_t chars = 1; chars <= maxChars; ++chars) {
                size_t end = start + chars * bytesPerChar;
                int32_t bits = best[start] + header + ModeDataBits(mode, static_cast<int32_t>(chars));
                if (bits > maxBits) break;  // longer segments of the mode only cost more
                if (bits < best[end]) {
                    best[end] = bits;
                    from[end] = {mode, start, end - start};
                }
            }
        }
    }
    Segmentation result;
    if (best[length] == kNone) return result;
    result.bits = best[length];
    for (size_t end = length; end > 0; end = from[end].start) result.segments.insert(result.segments.begin(), from[end]);
    return result;
}

void BitStream::Put(uint32_t value, int32_t count) {
    for (int32_t bit = count - 1; bit >= 0; --bit) bits.push_back(static_cast<uint8_t>((value >> bit) & 1));
}

void WriteSegments(const uint8_t* data, const std::vector<KindSegment>& segments, const ModeFields& fields,
                   BitStream& stream) {
    for (const KindSegment& segment : segments) {
        int32_t m = static_cast<int32_t>(segment.mode) - 1;
        stream.Put(fields.indicator[m], fields.indicatorBits);
        stream.Put(static_cast<uint32_t>(SegmentChars(segment)), fields.countBits[m]);
        const uint8_t* bytes = data + segment.start;
        size_t n = segment.length;
        switch (segment.mode) {
            case KindMode::kNumeric:
                for (size_t k = 0; k < n; k += 3) {
                    size_t group = std::min<size_t>(3, n - k);
                    uint32_t value = 0;
                    for (size_t g = 0; g < group; ++g) value = value * 10 + (bytes[k + g] - '0');
                    stream.Put(value, group == 3 ? 10 : group == 2 ? 7 : 4);
                }
                break;
            case KindMode::kAlnum:
                for (size_t k = 0; k < n; k += 2) {
                    if (k + 1 < n) stream.Put(static_cast<uint32_t>(AlnumValue[bytes[k]] * 45 + AlnumValue[bytes[k + 1]]), 11);
                    else stream.Put(static_cast<uint32_t>(AlnumValue[bytes[k]]), 6);
                }
                break;
            case KindMode::kByte:
                for (size_t k = 0; k < n; ++k) stream.Put(bytes[k], 8);
                break;
            case KindMode::kKanji:
                for (size_t k = 0; k + 1 < n; k += 2) stream.Put(static_cast<uint32_t>(KanjiValue(bytes + k)), 13);
                break;
        }
    }
}
