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

uint32_t QueuedPayloadLength(const uint8_t* bytes, uint32_t n) {
    PartLengths parts;
    for (uint32_t end = kPayloadTrailerSize; end <= n; ++end) {
        if (bytes[end - 1] != kPayloadEnd || bytes[end - 2] != kPayloadMarker) continue;
        if (!ReadPayloadTrailer(bytes, end, &parts)) continue;
        return end < n && bytes[end] == kCarriageReturn ? end + 1 : end;
    }
    return 0;
}
