#include "platform/posix/ansi_text.h"

#include <cstdint>

namespace platform {

namespace {

// Code page 1252: the UTF-16 unit that each byte from 0x80 to 0x9F stands for
// (index = byte - 0x80). Every other byte b stands for U+00b. The five bytes
// the page leaves unassigned stand for the control characters of their own
// number, so that every byte comes back as it was.
constexpr char16_t kBytes80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char AnsiFromUnit(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (unsigned index = 0; index < 32; ++index) {
        if (kBytes80To9F[index] == unit) return static_cast<char>(0x80 + index);
    }
    return kUnmappableCharacter;
}

constexpr char32_t kIllFormed = 0xFFFFFFFF;

// How many continuation bytes a lead byte of 0x80 or more announces; 0 for a
// byte that starts no well-formed sequence (a continuation byte, C0 and C1,
// which could only start overlong forms, and F5 to FF, beyond U+10FFFF).
int ContinuationCount(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

// Whether the bits gathered so far, with `remaining` continuation bytes still
// to come, can start a well-formed sequence: a four-byte form holds U+10000
// to U+10FFFF, a three-byte form at least U+0800 and no surrogate.
bool CanContinue(char32_t bits, int remaining) {
    if (remaining == 2) return bits >= 0x10 && bits < 0x110;
    if (remaining == 1) return bits >= 0x20 && !(bits >= 0x360 && bits < 0x380);
    return true;
}

// Decodes the sequence that starts at bytes[pos] and moves pos past it. An
// ill-formed sequence ends at the first byte that shows it so; that byte
// starts the next sequence, unless it is a continuation byte that completed a
// forbidden value. A sequence cut off by the end of the text takes the rest.
char32_t DecodeUtf8(std::string_view bytes, size_t& pos) {
    uint8_t lead = static_cast<uint8_t>(bytes[pos++]);
    if (lead < 0x80) return lead;
    int count = ContinuationCount(lead);
    if (count == 0) return kIllFormed;
    if (bytes.size() - pos < static_cast<size_t>(count)) {
        pos = bytes.size();
        return kIllFormed;
    }
    constexpr uint8_t kLeadBits[4] = {0x7F, 0x1F, 0x0F, 0x07};  // by continuation count
    char32_t value = lead & kLeadBits[count];
    for (int remaining = count - 1; remaining >= 0; --remaining) {
        uint8_t bits = static_cast<uint8_t>(bytes[pos]) ^ 0x80;
        if (bits >= 0x40) return kIllFormed;  // not a continuation byte
        value = (value << 6) | bits;
        ++pos;
        if (!CanContinue(value, remaining)) return kIllFormed;
    }
    return value;
}

}  // namespace

std::string AnsiFromUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t point = DecodeUtf8(bytes, pos);
        if (point == kIllFormed) {
            text += kUnmappableCharacter;
        } else if (point >= 0x10000) {
            text.append(2, kUnmappableCharacter);  // two UTF-16 units, neither in the page
        } else {
            text += AnsiFromUnit(static_cast<char16_t>(point));
        }
    }
    return text;
}

std::string AnsiFromUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size() / 2);
    for (size_t pos = 0; pos + 1 < bytes.size(); pos += 2) {
        auto first = static_cast<uint8_t>(bytes[pos]);
        auto second = static_cast<uint8_t>(bytes[pos + 1]);
        auto unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        text += AnsiFromUnit(unit);
    }
    return text;
}

}  // namespace platform
