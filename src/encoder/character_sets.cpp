#include "encoder/character_sets.h"

bool IsKanjiPair(uint8_t lead, uint8_t trail) {
    bool leadInRange = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEB);
    bool trailInRange = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
    if (!leadInRange || !trailInRange) return false;
    if (lead == 0xEB && trail > 0xBF) return false;  // the range ends at 0xEBBF
    return true;
}

uint32_t KanjiValue(uint8_t lead, uint8_t trail) {
    uint32_t pair = uint32_t{lead} << 8 | trail;
    uint32_t offset = pair - (pair <= 0x9FFC ? 0x8140u : 0xC140u);
    return (offset >> 8) * 0xC0 + (offset & 0xFF);
}

bool IsAllKanji(const uint8_t* input, size_t length) {
    if (length % 2 != 0) return false;
    for (size_t i = 0; i < length; i += 2)
        if (!IsKanjiPair(input[i], input[i + 1])) return false;
    return true;
}

// The shortest form of each code point, by its lead byte (RFC 3629, 4).
bool IsUtf8(const uint8_t* input, size_t length) {
    size_t i = 0;
    while (i < length) {
        uint8_t lead = input[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int32_t trailCount;
        uint8_t low = 0x80, high = 0xBF;  // the range of the first trail byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailCount = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailCount = 2;
            if (lead == 0xE0) low = 0xA0;   // no overlong form
            if (lead == 0xED) high = 0x9F;  // no surrogate
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailCount = 3;
            if (lead == 0xF0) low = 0x90;   // no overlong form
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (length - i <= static_cast<size_t>(trailCount)) return false;
        for (int32_t k = 1; k <= trailCount; ++k) {
            uint8_t trail = input[i + k];
            if (trail < (k == 1 ? low : 0x80) || trail > (k == 1 ? high : 0xBF)) return false;
        }
        i += static_cast<size_t>(trailCount) + 1;
    }
    return true;
}

bool HasNonAscii(const uint8_t* input, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (input[i] >= 0x80) return true;
    return false;
}
