// The three-part payload: a text part, an image part and an "other" part,
// followed by an 8-byte trailer that gives their lengths in reverse order:
//   O (u16 LE), I (u16 LE), T (u16 LE), 0x4E, 0xFF
#pragma once

#include <cstdint>

inline constexpr int kPayloadTrailerSize = 8;
inline constexpr int kMaxTextPart = 7081;   // the text part alone may fill the parts
inline constexpr int kMaxPartsTotal = 7081;  // a later part must keep the total below this
inline constexpr uint8_t kPayloadMarker = 0x4E;
inline constexpr uint8_t kPayloadEnd = 0xFF;

struct PartLengths {
    uint32_t text = 0;
    uint32_t image = 0;
    uint32_t other = 0;
    uint32_t Total() const { return text + image + other; }
};

// Writes the trailer for the given part lengths at dest (8 bytes).
void WritePayloadTrailer(uint8_t* dest, const PartLengths& parts);

// Reads the trailer of the n bytes at frame. True when they form a payload:
// at least 8 bytes, the last one 0xFF, and T + I + O + 8 == n.
bool ReadPayloadTrailer(const uint8_t* frame, uint32_t n, PartLengths* parts);
