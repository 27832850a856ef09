// What the tool says about an encode: the facts of the symbol it made
// (--info), or why none was made, with the limit the input ran into.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "boundary/qr_encoder.h"

// The level's letter: L, M, Q or H.
const char* LevelName(int32_t level);

// Version, level, mask, segments and data bits of the symbol that the
// encoder has just made from the first length bytes of its inputBytes.
void PrintSymbolInfo(const QrEncoder& encoder, int32_t length, std::FILE* out);

// The largest count m <= length such that the first m bytes of input fit a
// symbol at the level; 0 when not even one byte does.
int32_t MostBytesThatFit(const uint8_t* input, int32_t length, int32_t level);

// Why encoding the first length bytes of the encoder's inputBytes made no
// symbol. what names the input ("the text", "the payload"); givenLength is
// its full length before the library cut it to what it takes.
std::string ExplainFailure(const QrEncoder& encoder, int32_t length, uint64_t givenLength,
                           const std::string& what);
