#include "encoder/segment_encoders.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoder/byte_words.h"
#include "encoder/capacity_tables.h"

namespace {

void PutHeader(StreamState& state, uint8_t* codewords, Mode mode) {
    PutBits(state, codewords, ModeIndicator(mode), 4);
    PutBits(state, codewords, static_cast<uint32_t>(state.length),
            CharCountBits[state.versionGroup][mode - 1]);
}

uint32_t DigitValue(uint8_t byte) { return byte - uint32_t{'0'}; }

uint32_t GroupOfThree(const uint8_t* digits) {
    return 100 * DigitValue(digits[0]) + 10 * DigitValue(digits[1]) + DigitValue(digits[2]);
}

// The stream at state for a run of short fields, with the bits not yet
// written, the partial byte's first, in the low end of a word; whole bytes
// leave it once it holds 32 or more. Finish writes the rest and moves state.
class StreamWriter {
public:
    StreamWriter(StreamState& state, uint8_t* codewords)
        : state_(state), codewords_(codewords), out_(codewords + state.byteIndex),
          pending_(*out_), count_(state.bitCount) {}

    void Put(uint32_t value, int32_t bitCount) {
        pending_ = (pending_ << bitCount) | value;
        count_ += bitCount;
        if (count_ >= 32) WriteWholeBytes();
    }

    void Finish() {
        WriteWholeBytes();
        if (count_ > 0) *out_ = static_cast<uint8_t>(pending_ & ((1u << count_) - 1));
        state_.byteIndex = static_cast<int32_t>(out_ - codewords_);
        state_.bitCount = count_;
    }

private:
    void WriteWholeBytes() {
        for (; count_ >= 8; count_ -= 8) *out_++ = static_cast<uint8_t>(pending_ >> (count_ - 8));
    }

    StreamState& state_;
    uint8_t* codewords_;
    uint8_t* out_;
    uint64_t pending_;
    int32_t count_;
};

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

// Three digits in 10 bits, two such groups a step; a last pair in 7, a last
// single digit in 4.
void EncodeNumeric(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kModeNumeric);
    const uint8_t* digits = input + state.start;
    StreamWriter writer(state, codewords);
    int32_t i = 0;
    for (; i + 6 <= state.length; i += 6)
        writer.Put(GroupOfThree(digits + i) << 10 | GroupOfThree(digits + i + 3), 20);
    if (i + 3 <= state.length) {
        writer.Put(GroupOfThree(digits + i), 10);
        i += 3;
    }
    if (state.length - i == 2)
        writer.Put(10 * DigitValue(digits[i]) + DigitValue(digits[i + 1]), 7);
    else if (state.length - i == 1)
        writer.Put(DigitValue(digits[i]), 4);
    writer.Finish();
}

// Two characters in 11 bits (45 * first + second); a last single one in 6.
void EncodeAlnum(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kModeAlnum);
    const uint8_t* chars = input + state.start;
    StreamWriter writer(state, codewords);
    int32_t i = 0;
    for (; i + 2 <= state.length; i += 2)
        writer.Put(static_cast<uint32_t>(45 * AlnumValue[chars[i]] + AlnumValue[chars[i + 1]]), 11);
    if (i < state.length) writer.Put(static_cast<uint32_t>(AlnumValue[chars[i]]), 6);
    writer.Finish();
}

// Every byte completes the partial byte and leaves behind as many of its own
// low bits as that held, so the partial byte's length never changes. Eight
// bytes go at a time as one word, first byte highest, shifted down under the
// held bits: one load, one store and two byte swaps. With no bits held the
// partial byte is 0, so the same shifts serve.
void EncodeBytes(StreamState& state, const uint8_t* input, uint8_t* codewords) {
    PutHeader(state, codewords, kModeByte);
    const uint8_t* bytes = input + state.start;
    const int32_t length = state.length;
    const int32_t held = state.bitCount;
    const uint32_t heldMask = (1u << held) - 1;
    uint8_t* out = codewords + state.byteIndex;
    uint32_t partial = held > 0 ? *out : 0;
    int32_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step, with the SSE2 that every 64-bit x86 has: each
    // byte written is the held bits of the byte before above the rest of its
    // own, both shifted in 16-bit lanes and masked back to their bytes. The
    // first byte, whose byte before is the partial one, goes alone.
    if (length > 16) {
        *out++ = static_cast<uint8_t>((partial << 8 | bytes[0]) >> held);
        __m128i down = _mm_cvtsi32_si128(held), up = _mm_cvtsi32_si128(8 - held);
        __m128i ownBits = _mm_set1_epi8(static_cast<char>(0xFF >> held));
        for (i = 1; i + 16 <= length; i += 16, out += 16) {
            __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i - 1));
            __m128i low = _mm_and_si128(ownBits, _mm_srl_epi16(own, down));
            __m128i high = _mm_andnot_si128(ownBits, _mm_sll_epi16(before, up));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(high, low));
        }
        partial = bytes[i - 1] & heldMask;
    }
#endif
    for (; i + 8 <= length; i += 8, out += 8) {
        uint64_t word = LoadHighFirst(bytes + i);
        StoreHighFirst(uint64_t{partial} << 1 << (63 - held) | word >> held, out);
        partial = static_cast<uint32_t>(word) & heldMask;
    }
    for (; i < length; ++i) {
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

void WriteTerminatorAndPad(StreamState& state, uint8_t* codewords, int32_t capacity) {
    constexpr uint8_t kPadCodewords[2] = {0xEC, 0x11};  // alternate, 0xEC first
    if (state.bitCount > 0) {
        int32_t freeBits = 8 - state.bitCount;
        codewords[state.byteIndex] = static_cast<uint8_t>(codewords[state.byteIndex] << freeBits);
        state.bitCount = 0;
        ++state.byteIndex;
        if (freeBits < 4 && state.byteIndex < capacity) ++state.byteIndex;  // a whole zero byte
    } else if (state.byteIndex < capacity) {
        ++state.byteIndex;  // a whole zero byte
    }
    for (int32_t pad = 0; state.byteIndex < capacity; pad ^= 1)
        codewords[state.byteIndex++] = kPadCodewords[pad];
}
