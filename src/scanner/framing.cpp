#include "scanner/framing.h"

#include <cstring>

#include "shared/payload.h"

namespace scanner {

namespace {

// AIM symbology identifier (ISO/IEC 15424): ']', the code character, a
// modifier digit.
constexpr uint32_t kSymbologyIdLength = 3;

bool IsLetter(uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

bool StartsWithSymbologyId(const uint8_t* frame, uint32_t length) {
    return length >= kSymbologyIdLength && frame[0] == ']' && IsLetter(frame[1]) && frame[2] >= '0' &&
           frame[2] <= '9';
}

}  // namespace

bool Suffix::EndsAt(const uint8_t* frame, uint32_t end) const {
    return length > 0 && end >= length && std::memcmp(frame + end - length, bytes, length) == 0;
}

uint32_t FindSuffix(const uint8_t* bytes, uint32_t length, uint32_t from, const Suffix& suffix) {
    if (suffix.length == 0) return length;
    // A suffix may have begun just before from.
    uint32_t start = from >= suffix.length - 1 ? from - (suffix.length - 1) : 0;
    for (uint32_t end = start + suffix.length; end <= length; ++end)
        if (suffix.EndsAt(bytes, end)) return end - suffix.length;
    return length;
}

ScanLayout LayOutScan(const uint8_t* frame, uint32_t length, const Suffix& suffix, bool dropSuffix,
                      bool symbologyIds) {
    ScanLayout layout;
    if (dropSuffix && suffix.EndsAt(frame, length)) length -= suffix.length;
    uint32_t start = 0;
    if (symbologyIds && StartsWithSymbologyId(frame, length)) {
        std::memcpy(layout.symbology, frame, kSymbologyIdLength);
        start = kSymbologyIdLength;
    }
    layout.data = {start, length - start};
    PartLengths parts;
    layout.payload = ReadPayloadTrailer(frame + start, length - start, &parts);
    if (!layout.payload) {
        layout.text = layout.data;
        return layout;
    }
    layout.text = {start, parts.text};
    layout.image = {start + parts.text, parts.image};
    layout.other = {start + parts.text + parts.image, parts.other};
    return layout;
}

}  // namespace scanner
