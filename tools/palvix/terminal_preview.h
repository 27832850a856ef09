#pragma once

#include <cstdio>

#include "encoder/module_matrix.h"

// Draws the symbol with a quiet zone of four modules, two module rows per
// line of text (UTF-8 half blocks). The colours are set explicitly, dark on
// white, so that a phone scans it off a dark terminal as well as a light one;
// inverted draws light on black, for readers that prefer that.
void ShowSymbol(const ModuleMatrix& symbol, bool inverted, std::FILE* out);
