// The fewest-bits segmentation and the bit stream of the symbol kinds with
// their own mode indicators and count widths (Micro QR, rMQR). One version's
// fields go in; the segments that cost the fewest bits in that version come
// out, found by a dynamic program over the segment boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoder/kind_symbol.h"

// The header fields of one version: for each mode (index mode - 1) the value
// and width of its mode indicator and the width of its character count; a
// count width of 0 marks a mode the version does not have.
struct ModeFields {
    int32_t indicatorBits;
    uint32_t indicator[4];
    int32_t countBits[4];
};

struct KindSegment {
    KindMode mode;
    size_t start;   // first byte of the input
    size_t length;  // bytes of the input (two per Kanji character)
};

// The characters a segment counts: its bytes, or its byte pairs in Kanji.
int32_t SegmentChars(const KindSegment& segment);

// The data bits of count characters in a mode, without the header.
int32_t ModeDataBits(KindMode mode, int32_t count);

// The 13-bit Kanji value of the Shift-JIS pair at data, or -1 when the pair
// is outside the two ranges of the Kanji mode (ISO/IEC 18004 7.4.6).
int32_t KanjiValue(const uint8_t* data);

struct Segmentation {
    std::vector<KindSegment> segments;
    int32_t bits = -1;  // all headers and data; -1 when the input cannot be written in maxBits
};

// The segments of the fewest bits over the modes the version has (Kanji only
// when kanji is set), when they take at most maxBits. A segment never counts
// more characters than its count field holds. The work grows with length
// times the characters maxBits holds.
Segmentation SegmentFewestBits(const uint8_t* data, size_t length, const ModeFields& fields, bool kanji,
                               int32_t maxBits);

// A bit stream, one element per bit, most significant bit of each field first.
struct BitStream {
    std::vector<uint8_t> bits;
    void Put(uint32_t value, int32_t count);
};

// Appends each segment's mode indicator, count and data bits.
void WriteSegments(const uint8_t* data, const std::vector<KindSegment>& segments, const ModeFields& fields,
                   BitStream& stream);
