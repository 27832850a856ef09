// Codeword placement: the data codewords and then the error-correction
// codewords, each interleaved across the blocks, along the two-column zigzag
// from the bottom-right corner.
#pragma once

#include <cstdint>

#include "encoder/bit_lines.h"
#include "encoder/module_matrix.h"

// Puts the bits of all codewords of the blocks, most significant first, into
// the free cells of the matrix (code below 4) as 0 or 1. Free cells left over
// (the remainder bits) keep 0.
void PlaceCodewords(ModuleMatrix& matrix, const RsBlock* blocks, const uint8_t* dataCodewords,
                    const uint8_t* eccCodewords);

// How the bits are gathered into a strip's cells: with shifts and masks, or
// with BMI2's PEXT and PDEP on x86 (64-bit and 32-bit) where they are fast.
// Both place the same bits.
enum class PlacementInstructions { kBaseline, kBmi2 };

PlacementInstructions BestPlacementInstructions();

// The same on bit lines by columns (line j is column j), as the symbol is
// built: the free cells are those clear in functions, and each takes its bit
// in columns, whose free cells must be 0. PlaceCodewords is its plain twin.
void PlaceCodewordLines(BitLines& columns, const BitLines& functions, const RsBlock* blocks,
                        const uint8_t* dataCodewords, const uint8_t* eccCodewords,
                        PlacementInstructions instructions = BestPlacementInstructions());
