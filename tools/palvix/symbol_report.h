// What the tool says about an encode: the facts of the symbol it made
// (--info), or why none was made, with the limit the input ran into.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "module_grid.h"

// The level's letter: L, M, Q or H.
const char* LevelName(int32_t level);

// Version, level, mask, segments and data bits of the symbol (grid) made
// from length bytes of input at the level.
void PrintSymbolInfo(const uint8_t* input, int32_t length, int32_t level, const ModuleGrid& grid,
                     std::FILE* out);

// The largest count m <= length such that the first m bytes of input fit a
// symbol at the level; 0 when not even one byte does.
int32_t MostBytesThatFit(const uint8_t* input, int32_t length, int32_t level);

// Why encoding length bytes of input at the level made no symbol, as the
// status says. what names the input ("the text", "the payload"); givenLength
// is its full length before the library cut it to what it takes.
std::string ExplainFailure(palvix::Status status, const uint8_t* input, int32_t length,
                           int32_t level, uint64_t givenLength, const std::string& what);
