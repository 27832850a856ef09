// The segment encoders and the bit writer: each segment becomes its mode
// indicator, its character count and its data bits, most significant first.
#pragma once

#include <cstdint>

#include "encoder/symbol_types.h"

// Appends the low bitCount bits of value (1 to 16 of them) to codewords at the
// stream position and advances it. No bound is checked: the version chosen
// for the input holds all of its segments.
void PutBits(StreamState& state, uint8_t* codewords, uint32_t value, int32_t bitCount);

// Each writes the segment given by state.start and state.length, which holds
// only bytes of its mode, with the count width of state.versionGroup.
void EncodeNumeric(StreamState& state, const uint8_t* input, uint8_t* codewords);
void EncodeAlnum(StreamState& state, const uint8_t* input, uint8_t* codewords);
void EncodeBytes(StreamState& state, const uint8_t* input, uint8_t* codewords);

// The encoder of state.mode.
void EncodeSegment(StreamState& state, const uint8_t* input, uint8_t* codewords);

// The terminator (four zero bits, fewer where the capacity ends), zero bits
// to the next byte boundary, then pad codewords 0xEC, 0x11, ... up to the
// capacity in codewords.
void WriteTerminatorAndPad(StreamState& state, uint8_t* codewords, int32_t capacity);
