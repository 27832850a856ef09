// The layout of a QR Code symbol, in the order it is drawn: function
// patterns, format and version information, the codewords, the mask.
// BuildMatrix draws it in bit lines; DrawFunctionPatterns draws the same
// patterns on a matrix of cell codes, the plain form the bit lines are
// checked against (tests/unit/encoder_fast_paths_test.cpp).
#pragma once

#include <cstdint>

#include "encoder/bit_lines.h"
#include "encoder/masking.h"
#include "encoder/module_matrix.h"
#include "encoder/symbol_types.h"

// Every function pattern of the version, in the order a symbol is laid out:
// timing, finders, alignment, then the format cells of the level (with mask
// 0, reserving them until the mask is chosen) and the version information.
void DrawFunctionPatterns(ModuleMatrix& matrix, int32_t version, int32_t level);

// The same patterns straight into bit lines, the form the symbol is built in:
// functions marks every function cell (the format cells and everything past
// the side included), colours holds their colours by columns (line j is
// column j), every other bit 0. The function cells are the same by rows and
// by columns, and so are their colours but for the dark module; the format
// cells stay light, as each mask writes its own. A version is drawn on its
// first use and copied after, the drawing being the same for every symbol.
void DrawFunctionLines(int32_t version, BitLines& functions, BitLines& colours);

// A finished symbol: its version, its mask and its plain colours.
struct EncodedSymbol {
    int32_t version = 0;
    int32_t mask = 0;
    ModuleMatrix matrix;
};

// Allocates *matrix and lays out the symbol of the version at the level from
// its block table and codewords: function patterns, format and version
// information, the codewords, the mask (mask 0 to 7, or the best by the
// penalty for kChooseMask; the one applied to *chosenMask). The symbol is
// built in bit lines and written to *matrix once, as plain colours. False,
// with nothing drawn, when memory is short.
bool BuildMatrix(int32_t version, int32_t level, const RsBlock* blocks, const uint8_t* dataCodewords,
                 const uint8_t* eccCodewords, int32_t mask, ModuleMatrix* matrix, int32_t* chosenMask);
