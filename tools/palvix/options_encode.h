// text and file with qrencode's symbol options: the symbol (or the symbols of
// a structured append sequence) made with the library's options, drawn as
// the output type asks.
#pragma once

#include "options.h"

// Encodes the command's input with options.symbol at level ('L' to 'H'),
// scale pixels a module; returns the exit status (0 done, 1 failed).
int RunEncodeWithSymbolOptions(const Options& options, char level, int scale);
