#include "encoder/data_codewords.h"

#include "encoder/capacity_tables.h"
#include "encoder/character_sets.h"
#include "encoder/segment_encoders.h"

namespace {

// The alphanumeric value of the percent sign, which under FNC1 also stands
// for the group separator.
constexpr uint32_t kPercentValue = 38;

void WriteEciDesignator(StreamState& state, uint8_t* codewords, int32_t designator) {
    PutBits(state, codewords, kEciIndicator, 4);
    uint32_t value = static_cast<uint32_t>(designator);
    if (designator < 128) {
        PutBits(state, codewords, value, 8);  // 0bbbbbbb
    } else if (designator < 16384) {
        PutBits(state, codewords, 0b10u << 14 | value, 16);  // 10bbbbbb bbbbbbbb
    } else {
        PutBits(state, codewords, 0b110u << 5 | value >> 16, 8);  // 110bbbbb and two bytes
        PutBits(state, codewords, value & 0xFFFF, 16);
    }
}

// Structured append first, then the ECI designator, then FNC1, as
// ISO/IEC 18004 orders them before the data.
void WriteHeaders(StreamState& state, uint8_t* codewords, const StreamHeaders& headers) {
    if (headers.sequence.total > 1) {
        PutBits(state, codewords, kStructuredAppendIndicator, 4);
        PutBits(state, codewords, static_cast<uint32_t>(headers.sequence.position), 4);
        PutBits(state, codewords, static_cast<uint32_t>(headers.sequence.total - 1), 4);
        PutBits(state, codewords, headers.sequence.parity, 8);
    }
    if (headers.eciDesignator >= 0) WriteEciDesignator(state, codewords, headers.eciDesignator);
    if (headers.fnc1 == Fnc1::kFirst) PutBits(state, codewords, kFnc1FirstIndicator, 4);
    if (headers.fnc1 == Fnc1::kSecond) {
        PutBits(state, codewords, kFnc1SecondIndicator, 4);
        PutBits(state, codewords, static_cast<uint32_t>(headers.applicationIndicator), 8);
    }
}

void PutSegmentHeader(StreamState& state, uint8_t* codewords, int32_t mode, int32_t characters) {
    PutBits(state, codewords, ModeIndicator(mode), 4);
    PutBits(state, codewords, static_cast<uint32_t>(characters), CharCountBits[state.versionGroup][mode - 1]);
}

// 13 bits a Shift-JIS pair.
void WriteKanji(StreamState& state, uint8_t* codewords, const uint8_t* input, const Segment& segment) {
    PutSegmentHeader(state, codewords, kModeKanji, segment.length / 2);
    for (int32_t i = segment.start; i < segment.start + segment.length; i += 2)
        PutBits(state, codewords, KanjiValue(input[i], input[i + 1]), 13);
}

// The alphanumeric mode under FNC1: a percent sign doubled, the group
// separator as one percent sign, pairs of values in 11 bits as always.
void WriteFnc1Alnum(StreamState& state, uint8_t* codewords, const uint8_t* input,
                    const Segment& segment, int32_t characters) {
    PutSegmentHeader(state, codewords, kModeAlnum, characters);
    int32_t pending = -1;
    auto put = [&](uint32_t value) {
        if (pending < 0) {
            pending = static_cast<int32_t>(value);
            return;
        }
        PutBits(state, codewords, 45 * static_cast<uint32_t>(pending) + value, 11);
        pending = -1;
    };
    for (int32_t i = segment.start; i < segment.start + segment.length; ++i) {
        uint8_t byte = input[i];
        if (byte == '%') put(kPercentValue);
        put(byte == 0x1D ? kPercentValue : static_cast<uint32_t>(AlnumValue[byte]));
    }
    if (pending >= 0) PutBits(state, codewords, static_cast<uint32_t>(pending), 6);
}

}  // namespace

// The plain modes go through the exports' own segment encoders.
DataCodewords WriteDataCodewords(const SegmentPlan& plan, const uint8_t* input,
                                 const CharacterRules& rules, int32_t version, int32_t level) {
    DataCodewords data;
    data.version = version;
    data.level = level;
    data.count = VersionRowOf(version).dataCapacity[level];
    StreamState state{};
    state.versionGroup = VersionGroup(version);
    WriteHeaders(state, data.bytes, plan.headers);
    for (const Segment& segment : plan.segments) {
        if (segment.mode == kModeKanji) {
            WriteKanji(state, data.bytes, input, segment);
            continue;
        }
        int32_t characters = SegmentCharacters(segment, input, rules);
        if (segment.mode == kModeAlnum && rules.fnc1) {
            WriteFnc1Alnum(state, data.bytes, input, segment, characters);
            continue;
        }
        state.mode = segment.mode;
        state.start = segment.start;
        state.length = segment.length;
        EncodeSegment(state, input, data.bytes);
    }
    WriteTerminatorAndPad(state, data.bytes, data.count);
    return data;
}
