#include "encoder/segmentation.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "encoder/capacity_tables.h"
#include "encoder/cpu_features.h"

namespace {

// Runs at least this long are worth a segment of their own. Fixed on
// purpose, though a search for the shortest stream would sometimes pick
// other segments: the segments decide the version, and so the very bitmap
// that an input gives, which users compare byte for byte with the files
// they already have.
constexpr int32_t kMinNumericRun = 9;
constexpr int32_t kMinAlnumRun = 7;

constexpr bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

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

namespace {

// ---- the bytes' maps: a byte at a time, or 32 at a time with AVX2

void PlainMapBytes(const uint8_t* input, int32_t inputLength, ByteMaps& maps) {
    for (int32_t w = 0; w * 64 < inputLength; ++w) {
        uint64_t alnum = 0, digit = 0;
        int32_t end = std::min(64, inputLength - 64 * w);
        for (int32_t k = 0; k < end; ++k) {
            uint8_t byte = input[64 * w + k];
            alnum |= uint64_t{IsAlnumChar(byte)} << k;
            digit |= uint64_t{IsDigit(byte)} << k;
        }
        maps.alnum[w] = alnum;
        maps.digit[w] = digit;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// A byte's class is the AND of two 16-entry tables, one looked up by its low
// and one by its high half: bit h - 2 for the non-digit alphanumeric bytes
// of high half h (2 to 5), bit 7 for the digits. High halves 0, 1 and 6 to 15
// hold no alphanumeric byte and find no bit.
constexpr uint8_t kDigitClass = 0x80;

constexpr std::array<uint8_t, 16> kClassesByLowHalf = [] {
    std::array<uint8_t, 16> classes{};
    for (int32_t low = 0; low < 16; ++low) {
        for (int32_t high = 2; high <= 5; ++high) {
            uint8_t byte = static_cast<uint8_t>(high << 4 | low);
            if (AlnumValue[byte] >= 0 && !IsDigit(byte)) classes[low] |= static_cast<uint8_t>(1 << (high - 2));
        }
        if (IsDigit(static_cast<uint8_t>(0x30 | low))) classes[low] |= kDigitClass;
    }
    return classes;
}();

constexpr std::array<uint8_t, 16> kClassesByHighHalf = {0, 0, 1, 2 | kDigitClass, 4, 8};

// The two maps' bits of 32 bytes: the alphanumeric low, the digits high.
__attribute__((target("avx2"))) inline uint64_t Avx2ClassBits(const uint8_t* bytes, __m256i lowTable,
                                                            __m256i highTable) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i halves = _mm256_set1_epi8(0x0F);
    __m256i low = _mm256_shuffle_epi8(lowTable, _mm256_and_si256(x, halves));
    __m256i high = _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(x, 4), halves));
    __m256i classes = _mm256_and_si256(low, high);
    uint32_t other = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256())));
    uint32_t digit = static_cast<uint32_t>(_mm256_movemask_epi8(classes));
    return uint64_t{digit} << 32 | ~other;
}

// The last part word's bytes go through a zeroed copy: a zero byte is in
// neither map.
__attribute__((target("avx2"))) void Avx2MapBytes(const uint8_t* input, int32_t inputLength, ByteMaps& maps) {
    __m256i lowTable = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kClassesByLowHalf.data())));
    __m256i highTable = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kClassesByHighHalf.data())));
    for (int32_t w = 0; w * 64 < inputLength; ++w) {
        const uint8_t* bytes = input + 64 * w;
        uint8_t last[64];
        if (inputLength - 64 * w < 64) {
            std::memset(last, 0, sizeof last);
            std::memcpy(last, bytes, static_cast<std::size_t>(inputLength - 64 * w));
            bytes = last;
        }
        uint64_t first = Avx2ClassBits(bytes, lowTable, highTable);
        uint64_t second = Avx2ClassBits(bytes + 32, lowTable, highTable);
        maps.alnum[w] = (first & 0xFFFFFFFF) | second << 32;
        maps.digit[w] = first >> 32 | (second >> 32) << 32;
    }
}
#endif

// ---- the segments in the maps

// Bit p of the result for bit p + shift of the two words low, high.
inline uint64_t Ahead(uint64_t low, uint64_t high, int32_t shift) { return low >> shift | high << (64 - shift); }

// The bits p of word w from which at least kLength (9 or 7) bits are set,
// p itself and the next kLength - 1: runs of 2, then 4, then 8 by doubling,
// and the last step takes the rest. Of the next word only the lowest bits
// matter, so its own look ahead may fall short. A scan that starts outside a
// run meets such a bit first where a long enough run starts.
template <int32_t kLength>
inline uint64_t RunsAhead(const uint64_t* map, int32_t w) {
    static_assert(kLength == 7 || kLength == 9, "runs of 7 or 9");
    uint64_t low = map[w], high = map[w + 1];
    uint64_t low2 = low & Ahead(low, high, 1), high2 = high & high >> 1;
    uint64_t low4 = low2 & Ahead(low2, high2, 2), high4 = high2 & high2 >> 2;
    return kLength == 9 ? low4 & Ahead(low4, high4, 4) & Ahead(low, high, 8) : low4 & Ahead(low4, high4, 3);
}

// The first bit from position on (below limit, at most the input length)
// that word(w) has set, or limit.
template <typename Word>
int32_t FirstSet(Word word, int32_t position, int32_t limit) {
    int32_t w = position / 64;
    uint64_t bits = word(w) & (~uint64_t{0} << (position % 64));
    while (bits == 0) {
        if (++w * 64 >= limit) return limit;
        bits = word(w);
    }
    return std::min(limit, 64 * w + __builtin_ctzll(bits));
}

bool Has(const uint64_t* map, int32_t position) { return (map[position / 64] >> (position % 64)) & 1; }

// NextSegment's scan over the maps, each of its stretches ended by the first
// bit of a map: a numeric start runs to the first non-digit; alphanumeric to
// the first other byte or digit run of 9; a byte segment to the first
// alphanumeric run of 7 or digit run of 9, whichever comes first, except
// that a digit run of 9 within the first 7 bytes of that alphanumeric run
// (which NextSegment counts only up to it) ends the byte segment at itself.
Segment SegmentAt(const ByteMaps& maps, int32_t start, int32_t inputLength) {
    auto longDigitRuns = [&](int32_t w) { return RunsAhead<kMinNumericRun>(maps.digit, w); };
    int32_t end = start;
    if (Has(maps.alnum, start)) {
        if (Has(maps.digit, start)) {
            end = FirstSet([&](int32_t w) { return ~maps.digit[w]; }, start, inputLength);
            if (end == inputLength || end - start >= kMinNumericRun) return {kModeNumeric, start, end - start};
        }
        end = FirstSet([&](int32_t w) { return ~maps.alnum[w] | longDigitRuns(w); }, end, inputLength);
        if (end == inputLength || end - start >= kMinAlnumRun || Has(maps.alnum, end))
            return {kModeAlnum, start, end - start};
    }
    int32_t alnumRun =
        FirstSet([&](int32_t w) { return RunsAhead<kMinAlnumRun>(maps.alnum, w); }, end, inputLength);
    int32_t digitRun = FirstSet(longDigitRuns, end, std::min(inputLength, alnumRun + kMinAlnumRun));
    end = digitRun < alnumRun + kMinAlnumRun ? digitRun : alnumRun;
    return {kModeByte, start, end - start};
}

}  // namespace

SegmentationInstructions BestSegmentationInstructions() {
    // The reading holds AVX2 on x86 only.
    return ThisCpu().avx2 ? SegmentationInstructions::kAvx2 : SegmentationInstructions::kPlain;
}

void MapBytes(const uint8_t* input, int32_t inputLength, ByteMaps& maps, SegmentationInstructions instructions) {
    int32_t used = (inputLength + 63) / 64;
    maps.alnum[used] = maps.digit[used] = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (instructions == SegmentationInstructions::kAvx2) return Avx2MapBytes(input, inputLength, maps);
#endif
    (void)instructions;
    PlainMapBytes(input, inputLength, maps);
}

InputSegments SegmentInput(const uint8_t* input, int32_t inputLength, SegmentationInstructions instructions) {
    ByteMaps maps;
    MapBytes(input, inputLength, maps, instructions);
    InputSegments segments;
    for (int32_t start = 0; start < inputLength;) {
        Segment segment = SegmentAt(maps, start, inputLength);
        segments.Append(segment.mode, segment.length);
        start += segment.length;
    }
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
