// What the tool says about an encode: the facts of the symbol it made
// (--info), or why none was made, with the limit the input ran into.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "palvix.hpp"

// Kind, version, level, mask, segments and the place in a sequence of the
// symbol; with dataBits also the data bits its segments take of the bits its
// version holds (for a QR Code symbol of data segments alone, as
// palvix_encode makes them).
void PrintSymbolInfo(const palvix::Symbol& symbol, std::FILE* out, bool dataBits);

// The largest count m <= length such that the first m bytes of input fit a
// symbol at the level; 0 when not even one byte does.
int32_t MostBytesThatFit(const uint8_t* input, int32_t length, char level);

// Why encoding length bytes of input at the level made no symbol, as the
// status says. what names the input ("the text", "the payload"); givenLength
// is its full length before it was cut to what a symbol may take.
std::string ExplainFailure(palvix::Status status, const uint8_t* input, int32_t length, char level,
                           uint64_t givenLength, const std::string& what);
