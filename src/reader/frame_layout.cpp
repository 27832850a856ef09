#include "reader/frame_layout.h"

#include "shared/payload.h"

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;

}  // namespace

FrameLayout LayOutFrame(const uint8_t* frame, uint32_t n, bool cutShort) {
    // Scanners end a scan with a carriage return; only one is theirs.
    if (!cutShort && n > 0 && frame[n - 1] == kCarriageReturn) --n;

    FrameLayout layout;
    PartLengths parts;
    if (!ReadPayloadTrailer(frame, n, &parts)) {
        layout.text = {0, n};
        return layout;
    }
    layout.text = {0, parts.text};
    layout.image = {parts.text, parts.image};
    layout.other = {parts.text + parts.image, parts.other};
    return layout;
}

namespace {

constexpr uint32_t kNoStart = UINT32_MAX;

// Where the queued scan that ends at end begins: a payload, marker and end
// byte included, perhaps followed by its carriage return. Its trailer gives
// its length, so a scan that ends there has one start only. kNoStart when
// no payload ends there.
uint32_t ScanStart(const uint8_t* bytes, uint32_t end) {
    uint32_t payloadEnd = end > 0 && bytes[end - 1] == kCarriageReturn ? end - 1 : end;
    if (payloadEnd < kPayloadTrailerSize || bytes[payloadEnd - 2] != kPayloadMarker) return kNoStart;
    // The three part lengths, 16 bits each, little-endian, before the marker.
    const uint8_t* lengths = bytes + payloadEnd - kPayloadTrailerSize;
    uint32_t total = kPayloadTrailerSize;
    for (int part = 0; part < 3; ++part) total += lengths[2 * part] | lengths[2 * part + 1] << 8;
    if (total > payloadEnd) return kNoStart;
    PartLengths parts;
    return ReadPayloadTrailer(bytes + payloadEnd - total, total, &parts) ? payloadEnd - total : kNoStart;
}

}  // namespace

// Bytes inside a part may look like a trailer, so the shortest payload at
// the start may be a false one. A run of payloads, though, has one way only
// to be cut into payloads from its end: each trailer names its own start.
// So the scans are found backwards from the longest start of the run that
// can be cut into payloads whole, and the first of them is the answer; what
// follows them is a plain scan (or several), which nothing tells apart.
// Such a cut is wrong only when that plain rest itself ends like a payload.
uint32_t QueuedPayloadLength(const uint8_t* bytes, uint32_t n) {
    for (uint32_t covered = n; covered >= kPayloadTrailerSize; --covered) {
        uint32_t end = covered;
        uint32_t start = ScanStart(bytes, end);
        while (start != kNoStart && start > 0) {
            end = start;
            start = ScanStart(bytes, end);
        }
        if (start == 0) return end;
    }
    return 0;
}
