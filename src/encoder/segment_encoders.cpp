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
// so a finished byte holds its first bit as the most significant one.
void PutBits(StreamState& state, uint8_t* codewords, uint32_t value, int32_t bitCount) {
    for (int32_t bit = bitCount - 1; bit >= 0; --bit) {
        uint8_t& current = codewords[state.byteIndex];
        current = static_cast<uint8_t>((current << 1) | ((value >> bit) & 1));
        if (++state.bitCount == 8) {
            state.bitCount = 0;
            ++state.byteIndex;
        }
    }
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

void EncodeBytes(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kByteIndicator, kModeByte);
    for (int32_t i = 0; i < state.length; ++i)
        PutBits(state, codewords, input[state.start + i], 8);
}

void EncodeSegment(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    switch (state.mode) {
        case kModeNumeric: EncodeNumeric(state, input, codewords); break;
        case kModeAlnum: EncodeAlnum(state, input, codewords); break;
        default: EncodeBytes(state, input, codewords); break;
    }
}
