// The layout of a QR Code symbol, in the order it is drawn: function
// patterns, format and version information, the codewords, the mask, then
// every cell reduced to its colour.
#pragma once

#include <cstdint>

#include "encoder/module_matrix.h"
#include "encoder/symbol_types.h"

// Every function pattern of the version, in the order a symbol is laid out:
// timing, finders, alignment, then the format cells of the level (with mask
// 0, reserving them until the mask is chosen) and the version information.
void DrawFunctionPatterns(ModuleMatrix& matrix, int32_t version, int32_t level);

// Asks BuildMatrix to choose the mask by its penalty score.
inline constexpr int32_t kChooseMask = -1;

// A finished symbol: its version, its mask and its plain colours.
struct EncodedSymbol {
    int32_t version = 0;
    int32_t mask = 0;
    ModuleMatrix matrix;
};

// Allocates *matrix (and the scratch matrix of the mask trials) and lays out
// the symbol of the version at the level from its block table and codewords:
// function patterns, format and version information, the codewords, the
// mask (mask 0 to 7, or the best by the penalty for kChooseMask; the one
// applied to *chosenMask), then every cell reduced to its colour. False,
// with nothing drawn, when memory is short.
bool BuildMatrix(int32_t version, int32_t level, const RsBlock* blocks, const uint8_t* dataCodewords,
                 const uint8_t* eccCodewords, int32_t mask, ModuleMatrix* matrix, int32_t* chosenMask);
