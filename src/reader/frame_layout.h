// Where the parts of one received frame lie. Plain code: no file, no port.
#pragma once

#include <cstdint>

// A run of bytes inside a frame.
struct FrameSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The bytes of a frame that go to each part file. An empty span leaves its
// file empty.
struct FrameLayout {
    FrameSpan text;   // "temp.txt": the text part, or the whole frame
    FrameSpan image;  // "temp.img"
    FrameSpan other;  // "temp.oth"
};

// Splits the n bytes at frame: one trailing carriage return is dropped (not
// from a frame cut short by the full buffer, whose last byte is not the
// scanner's end), then a frame that carries the payload trailer is cut along
// its three lengths and any other frame goes whole to the text part.
FrameLayout LayOutFrame(const uint8_t* frame, uint32_t n, bool cutShort = false);

// The length of the first scan among n bytes that queued up while the reader
// was not reading (the host's handler ran), with the carriage return that
// follows it: of the longest start of them that is a run of whole payloads
// (trailer markers included), the first payload. 0 when they do not start
// with a payload. Scans without a trailer (plain text) cannot be told apart
// from one another.
uint32_t QueuedPayloadLength(const uint8_t* bytes, uint32_t n);
