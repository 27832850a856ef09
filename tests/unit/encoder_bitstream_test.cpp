// The bit stream: what each segment encoder writes, and the whole data
// codeword sequence that an encode builds (segments, terminator, pad).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/segment_encoders.h"
#include "encoder_test_support.h"
#include "symbol_encoder_test_api.h"

namespace {

using encodertest::BitString;
using encodertest::Bytes;
using encodertest::WithoutSpaces;

// The bits that one segment of the whole input writes at the version group.
std::string SegmentStream(const std::string& input, int32_t mode, int32_t versionGroup = 0) {
    std::vector<uint8_t> codewords(input.size() + 8, 0);
    StreamState state{};
    state.mode = mode;
    state.length = static_cast<int32_t>(input.size());
    state.versionGroup = versionGroup;
    EncodeSegment(state, Bytes(input), codewords.data());
    // The byte being filled holds its bits in its low end.
    if (state.bitCount > 0) codewords[state.byteIndex] <<= 8 - state.bitCount;
    return BitString(codewords.data(), 8 * state.byteIndex + state.bitCount);
}

TEST(EncoderBitStream, SegmentsAtVersionOne) {
    struct Case {
        const char* input;
        int32_t mode;
        const char* bits;
    };
    const Case cases[] = {
        {"01234567", kModeNumeric, "0001 0000001000 0000001100 0101011001 1000011"},
        {"12", kModeNumeric, "0001 0000000010 0001100"},
        {"007", kModeNumeric, "0001 0000000011 0000000111"},
        {"000", kModeNumeric, "0001 0000000011 0000000000"},
        {"1234", kModeNumeric, "0001 0000000100 0001111011 0100"},
        {"AB", kModeAlnum, "0010 000000010 00111001101"},
        {"HELLO WORLD", kModeAlnum,
         "0010 000001011 01100001011 01111000110 10001011100 10110111000 10011010100 001101"},
        {"a", kModeByte, "0100 00000001 01100001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentStream(c.input, c.mode), WithoutSpaces(c.bits)) << c.input;
}

TEST(EncoderBitStream, ByteSegmentsKeepEveryByteAsItIs) {
    std::string input = std::string("\x00\x80\xFF", 3);
    EXPECT_EQ(SegmentStream(input, kModeByte),
              WithoutSpaces("0100 00000011 00000000 10000000 11111111"));
}

TEST(EncoderBitStream, CountWidthsGrowWithTheVersionGroup) {
    EXPECT_EQ(SegmentStream(std::string(300, 'a'), kModeByte, 1).substr(0, 20),
              WithoutSpaces("0100 0000000100101100"));
    EXPECT_EQ(SegmentStream("1", kModeNumeric, 1), WithoutSpaces("0001 000000000001 0001"));
    EXPECT_EQ(SegmentStream("1", kModeNumeric, 2), WithoutSpaces("0001 00000000000001 0001"));
    EXPECT_EQ(SegmentStream("A", kModeAlnum, 1), WithoutSpaces("0010 00000000001 001010"));
    EXPECT_EQ(SegmentStream("A", kModeAlnum, 2), WithoutSpaces("0010 0000000000001 001010"));
}

TEST(EncoderBitStream, PutBitsCrossesByteBoundaries) {
    uint8_t codewords[4] = {};
    StreamState state{};
    PutBits(state, codewords, 0b101, 3);
    PutBits(state, codewords, 0xFFFF, 16);
    PutBits(state, codewords, 0, 4);
    EXPECT_EQ(state.byteIndex, 2);
    EXPECT_EQ(state.bitCount, 7);
    EXPECT_EQ(codewords[0], 0b10111111);
    EXPECT_EQ(codewords[1], 0xFF);
    EXPECT_EQ(codewords[2], 0b1110000);  // the 7 newest bits, in the low end
}

// Whole data codeword sequences: segments, the terminator cut short at the
// capacity, zero bits to the byte boundary and the alternating pad codewords.
TEST(EncoderBitStream, DataCodewordsOfWholeEncodes) {
    struct Case {
        const char* input;
        int32_t eccSetting;
        std::vector<int> codewords;
    };
    const Case cases[] = {
        {"01234567", 15, {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17}},
        {"HELLO WORLD", 25, {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236}},
        // ends on a byte boundary: one zero byte, then the pad
        {"AB", 15, {32, 17, 205, 0, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17}},
        // 3 free bits: they are filled and a zero byte follows
        {"12", 15, {16, 8, 96, 0, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17}},
        // 6 free bits: only they are filled
        {"1", 15, {16, 4, 64, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17, 236}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto encoder = encodertest::MakeEncoder();
        EncodedSymbol symbol;
        ASSERT_EQ(encodertest::EncodeInput(*encoder, c.input, encodertest::Length(c.input), c.eccSetting, &symbol),
                  EncodeStatus::kEncoded);
        EXPECT_EQ(symbol.version, 1);
        const uint8_t* dataCodewords = SymbolEncoderTestApi::DataCodewords(*encoder);
        std::vector<int> written(dataCodewords, dataCodewords + c.codewords.size());
        EXPECT_EQ(written, c.codewords);
        EXPECT_EQ(dataCodewords[c.codewords.size()], 0) << "nothing past the capacity";
    }
}

// 7089 digits at L fill version 40's 2956 codewords to the last bit: no
// terminator and no pad. The digits 123 repeat, so the stream's data part
// repeats 0001111011 after its 18 header bits.
TEST(EncoderBitStream, StreamThatFillsTheCapacityHasNoTerminator) {
    std::string digits;
    while (digits.size() < 7089) digits += "123";
    auto encoder = encodertest::MakeEncoder();
    EncodedSymbol symbol;
    ASSERT_EQ(encodertest::EncodeInput(*encoder, digits, 7089, 7, &symbol), EncodeStatus::kEncoded);
    EXPECT_EQ(symbol.version, 40);
    std::string bits = BitString(SymbolEncoderTestApi::DataCodewords(*encoder), 8 * kMaxDataCodewords);
    EXPECT_EQ(bits.substr(0, 18), WithoutSpaces("0001 01101110110001"));  // count 7089
    EXPECT_EQ(bits.substr(bits.size() - 20), "00011110110001111011");
}

// A segment encoder's bits against a plain writer's, one PutBits a field, at
// every number of bits (0 to 7) the partial byte holds before it and every
// length from 1 to the input's.
using SegmentWriter = void (*)(StreamState&, const uint8_t*, uint8_t*);
using PlainWriter = void (*)(StreamState&, uint8_t*, const std::string&, int32_t length);

void ExpectPlainBits(int32_t mode, SegmentWriter write, PlainWriter writePlain, const std::string& input) {
    for (int32_t before = 0; before < 8; ++before)
        for (int32_t length = 1; length <= static_cast<int32_t>(input.size()); ++length) {
            uint8_t written[64] = {}, expected[64] = {};
            StreamState state{}, plain{};
            if (before > 0) {
                PutBits(state, written, 0x55u >> (8 - before), before);
                PutBits(plain, expected, 0x55u >> (8 - before), before);
            }
            state.mode = mode;
            state.length = length;
            write(state, Bytes(input), written);
            writePlain(plain, expected, input, length);
            ASSERT_EQ(BitString(written, 512), BitString(expected, 512)) << before << " bits before, " << length;
            ASSERT_EQ(state.byteIndex, plain.byteIndex) << before << " bits before, " << length;
            ASSERT_EQ(state.bitCount, plain.bitCount) << before << " bits before, " << length;
        }
}

// A byte segment is written eight bytes at a time where it can be, around
// every step of eight.
TEST(EncoderBitStream, ByteSegmentAtEveryBitOffset) {
    std::string input;
    for (int32_t k = 0; k < 40; ++k) input += static_cast<char>(0x5A ^ (37 * k));
    auto plainBytes = [](StreamState& plain, uint8_t* expected, const std::string& text, int32_t length) {
        PutBits(plain, expected, 4, 4);
        PutBits(plain, expected, static_cast<uint32_t>(length), 8);
        for (int32_t k = 0; k < length; ++k) PutBits(plain, expected, static_cast<uint8_t>(text[k]), 8);
    };
    ExpectPlainBits(kModeByte, EncodeBytes, plainBytes, input);
}

// A numeric segment is written two groups of three digits a step, up to 20
// digits.
TEST(EncoderBitStream, NumericSegmentAtEveryLength) {
    auto plainDigits = [](StreamState& plain, uint8_t* expected, const std::string& digits, int32_t length) {
        PutBits(plain, expected, 1, 4);
        PutBits(plain, expected, static_cast<uint32_t>(length), 10);
        int32_t k = 0;
        for (; k + 3 <= length; k += 3)
            PutBits(plain, expected, static_cast<uint32_t>(std::stoi(digits.substr(k, 3))), 10);
        if (length - k == 2) PutBits(plain, expected, static_cast<uint32_t>(std::stoi(digits.substr(k, 2))), 7);
        if (length - k == 1) PutBits(plain, expected, static_cast<uint32_t>(digits[k] - '0'), 4);
    };
    ExpectPlainBits(kModeNumeric, EncodeNumeric, plainDigits, "90817263544536271809");
}

}  // namespace
