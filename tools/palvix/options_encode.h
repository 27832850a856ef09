// text and file with qrencode's symbol options: the symbol (or the symbols of
// a structured append sequence) made with the library's options, drawn as
// the output type asks.
#pragma once

#include "options.h"
#include "symbol_drawing.h"

// How the options draw a symbol of side modules at level: scale, margin,
// colours, resolution, and the dots per module a --size length gives. False,
// with error set, when the length holds no whole dot per module.
bool StyleOf(const Options& options, int side, int scale, char level, DrawStyle* style, std::string* error);

// Encodes the command's input with options.symbol at level ('L' to 'H'),
// scale pixels a module; returns the exit status (0 done, 1 failed).
int RunEncodeWithSymbolOptions(const Options& options, char level, int scale);
