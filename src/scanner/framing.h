// How a scanner's bytes become scans: where a frame ends (after a silence,
// or at the scanner's suffix), and what one frame holds (a symbology
// identifier, the data, a three-part payload). Plain code: no port, no file.
#pragma once

#include <cstdint>

#include "reader/frame_layout.h"

namespace scanner {

// The bytes a scanner ends each scan with (its "suffix"): CR, LF, CR LF,
// ETX or any one or two bytes; none at all is allowed.
struct Suffix {
    uint8_t bytes[2] = {0x0D, 0};
    uint32_t length = 1;

    bool EndsAt(const uint8_t* frame, uint32_t end) const;
};

// The position of the first suffix that ends at or after from + its
// length, in bytes[0, length); length when there is none. from lets a
// caller look only at what arrived since the last search, keeping a suffix
// split over two reads.
uint32_t FindSuffix(const uint8_t* bytes, uint32_t length, uint32_t from, const Suffix& suffix);

// What one frame holds, as spans of the frame.
struct ScanLayout {
    FrameSpan data;           // the scan's bytes: no identifier, no suffix
    char symbology[4] = {};   // "]Q1", "]C0", ...: empty when there is none
    bool payload = false;     // data is a three-part payload
    FrameSpan text;           // the payload's parts; for any other scan
    FrameSpan image;          //   text is the whole of data
    FrameSpan other;
};

// Lays out the length bytes of frame. dropSuffix: the frame may still end
// with the suffix (framing by silence), which is then taken off.
// symbologyIds: a frame that starts with "]", a letter and a digit carries
// the AIM symbology identifier, reported apart from the data.
ScanLayout LayOutScan(const uint8_t* frame, uint32_t length, const Suffix& suffix, bool dropSuffix,
                      bool symbologyIds);

}  // namespace scanner
