#include "shared/payload.h"

namespace {

void PutU16(uint8_t* dest, uint32_t value) {
    dest[0] = static_cast<uint8_t>(value & 0xFF);
    dest[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint32_t GetU16(const uint8_t* source) { return source[0] | (source[1] << 8); }

}  // namespace

void WritePayloadTrailer(uint8_t* dest, const PartLengths& parts) {
    PutU16(dest, parts.other);
    PutU16(dest + 2, parts.image);
    PutU16(dest + 4, parts.text);
    dest[6] = kPayloadMarker;
    dest[7] = kPayloadEnd;
}

bool ReadPayloadTrailer(const uint8_t* frame, uint32_t n, PartLengths* parts) {
    if (n < static_cast<uint32_t>(kPayloadTrailerSize)) return false;
    const uint8_t* trailer = frame + n - kPayloadTrailerSize;
    PartLengths found;
    found.other = GetU16(trailer);
    found.image = GetU16(trailer + 2);
    found.text = GetU16(trailer + 4);
    // The marker byte is written but not checked.
    if (frame[n - 1] != kPayloadEnd || found.Total() + kPayloadTrailerSize != n) return false;
    *parts = found;
    return true;
}
