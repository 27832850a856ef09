#include "encoder/segment_encoders.h"

#include "encoder/capacity_tables.h"

namespace {

// Mode indicators, 4 bits each.
constexpr uint32_t kNumericIndicator = 0b0001;
constexpr uint32_t kAlnumIndicator = 0b0010;
constexpr uint32_t kByteIndicator = 0b0100;

void PutHeader(StreamState& state, uint8_t* codewords, uint32_t indicator, int32_t mode) {
    PutBits(state, codewords, indicator, 4);
    PutBits(state, codewords, static_cast<uint32_t>(state.length),
            CharCountBits[state.versionGroup][mode - 1]);
}

uint32_t DigitValue(uint8_t byte) { return byte - uint32_t{'0'}; }

}  // namespace

// The byte being filled keeps its bits in its low end until it is complete,
// so a finished byte holds its first bit as the most significant one. The
// new bits join the partial byte in one word, from which whole bytes leave.
void PutBits(StreamState& state, uint8_t* codewords, uint32_t value, int32_t bitCount) {
    uint32_t fresh = value & ((uint32_t{1} << bitCount) - 1);
    uint32_t pending = (uint32_t{codewords[state.byteIndex]} << bitCount) | fresh;
    int32_t total = state.bitCount + bitCount;
    while (total >= 8) {
        total -= 8;
        codewords[state.byteIndex++] = static_cast<uint8_t>(pending >> total);
    }
    if (total > 0) codewords[state.byteIndex] = static_cast<uint8_t>(pending & ((1u << total) - 1));
    state.bitCount = total;
}

// Three digits in 10 bits; a last pair in 7, a last single digit in 4.
void EncodeNumeric(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kNumericIndicator, kModeNumeric);
    const uint8_t* digits = input + state.start;
    int32_t i = 0;
    for (; i + 3 <= state.length; i += 3)
        PutBits(state, codewords,
                100 * DigitValue(digits[i]) + 10 * DigitValue(digits[i + 1]) +
                    DigitValue(digits[i + 2]),
                10);
    if (state.length - i == 2)
        PutBits(state, codewords, 10 * DigitValue(digits[i]) + DigitValue(digits[i + 1]), 7);
    else if (state.length - i == 1)
        PutBits(state, codewords, DigitValue(digits[i]), 4);
}

// Two characters in 11 bits (45 * first + second); a last single one in 6.
void EncodeAlnum(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kAlnumIndicator, kModeAlnum);
    const uint8_t* chars = input + state.start;
    int32_t i = 0;
    for (; i + 2 <= state.length; i += 2)
        PutBits(state, codewords,
                static_cast<uint32_t>(45 * AlnumValue[chars[i]] + AlnumValue[chars[i + 1]]), 11);
    if (i < state.length)
        PutBits(state, codewords, static_cast<uint32_t>(AlnumValue[chars[i]]), 6);
}

// Every byte completes the partial byte and leaves behind as many of its own
// low bits as that held, so the partial byte's length never changes.
void EncodeBytes(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kByteIndicator, kModeByte);
    const uint8_t* bytes = input + state.start;
    int32_t held = state.bitCount;
    uint32_t heldMask = (1u << held) - 1;
    uint8_t* out = codewords + state.byteIndex;
    uint32_t partial = *out;
    for (int32_t i = 0; i < state.length; ++i) {
        uint32_t pending = (partial << 8) | bytes[i];
        *out++ = static_cast<uint8_t>(pending >> held);
        partial = pending & heldMask;
    }
    if (held > 0) *out = static_cast<uint8_t>(partial);
    state.byteIndex = static_cast<int32_t>(out - codewords);
}

void EncodeSegment(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    switch (state.mode) {
        case kModeNumeric: EncodeNumeric(state, input, codewords); break;
        case kModeAlnum: EncodeAlnum(state, input, codewords); break;
        default: EncodeBytes(state, input, codewords); break;
    }
}
