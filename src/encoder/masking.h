// Mask selection: each of the eight data masks is tried on a copy of the
// symbol and scored; the lowest score wins, the lower mask on a tie.
//
// WriteMaskedSymbol runs the trials on bit lines (bit_penalty.h) for speed,
// four at a time in the lanes of a vector where the processor has wide ones;
// MaskPenalty below is the same score on a matrix, a cell at a time, kept as
// the readable definition the fast trials are checked against
// (tests/unit/encoder_fast_paths_test.cpp).
#pragma once

#include <cstdint>

#include "encoder/bit_lines.h"
#include "encoder/bit_penalty.h"
#include "encoder/mask_patterns.h"
#include "encoder/module_matrix.h"

// Inverts the data cells (code 4 or below) where the mask's condition holds;
// function cells keep their codes.
void ApplyMask(ModuleMatrix& matrix, int32_t mask);

// The penalty of a matrix of plain colours (0 and 1): row and column runs of
// 6 or more cells add their length less 2, the dark proportion adds 10 for
// every full 5 % away from 50 %, and a greedy cover of same-coloured
// rectangles adds 3 * (rows - 1) * (columns - 1) for each. There is no term
// for finder-like patterns. The matrix may be overwritten, so it is of no
// further use. Computed on bit lines (bit_penalty.h), not a cell at a time.
//
// This score is the library's own, not the evaluation of ISO/IEC 18004
// (7.8.3): it has three of the standard's four kinds of term, with its own
// thresholds, and measures blocks by a greedy cover instead of counting 2 x 2
// squares. Any mask gives a valid symbol; the score only decides which one is
// written, and the bitmaps users already hold were chosen by this score, so
// it must not be "corrected" to the standard's.
int32_t MaskPenalty(ModuleMatrix& matrix);

// The instructions the trials' lanes are filled and the colours written
// with: plain words, or AVX2 on x86 where the processor has it.
enum class MaskingInstructions { kPlain, kAvx2 };
MaskingInstructions BestMaskingInstructions();

// Asks WriteMaskedSymbol to choose the mask by its penalty score.
inline constexpr int32_t kChooseMask = -1;

// Writes the symbol as plain colours (0 light, 1 dark) to matrix, which has
// its side: the mask (0 to 7, or for kChooseMask the one whose trial scores
// lowest) applied to its data cells, with that mask's format information.
// Returns the mask. The format cells of symbol's lines are written over.
// inLanes runs the trials four at a time (bit_penalty.h) rather than one by
// one; both choose the same mask. instructions are those the lanes are
// filled and the colours written with; they give the same bytes.
int32_t WriteMaskedSymbol(SymbolLines& symbol, int32_t level, int32_t mask, ModuleMatrix& matrix,
                          bool inLanes = PenaltyLanesPay(),
                          MaskingInstructions instructions = BestMaskingInstructions());

// Every mask's score as the trials of WriteMaskedSymbol compute it, in full:
// for the tests, which check them against the plain penalty.
void MaskTrialScores(SymbolLines& symbol, int32_t level, bool inLanes, MaskingInstructions instructions,
                     int32_t (&scores)[kMaskCount]);
