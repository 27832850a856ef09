// Mask selection: each of the eight data masks is tried on a copy of the
// symbol and scored; the lowest score wins, the lower mask on a tie.
#pragma once

#include <cstdint>

#include "encoder/module_matrix.h"

inline constexpr int32_t kMaskCount = 8;

// True where mask (0 to 7) inverts the cell at row i, column j.
bool MaskInverts(int32_t mask, int32_t i, int32_t j);

// Inverts the data cells (code 4 or below) where the mask's condition holds;
// function cells keep their codes.
void ApplyMask(ModuleMatrix& matrix, int32_t mask);

// The penalty of a matrix of plain colours (0 and 1): row and column runs of
// 6 or more cells add their length less 2, the dark proportion adds 10 for
// every full 5 % away from 50 %, and a greedy cover of same-coloured
// rectangles adds 3 * (rows - 1) * (columns - 1) for each. There is no term
// for finder-like patterns. Overwrites the cells it visits, so the matrix is
// of no further use.
int32_t MaskPenalty(ModuleMatrix& matrix);

// Scores every mask on scratch (a matrix of the same side), then leaves the
// best mask applied to the data cells of matrix together with its format
// information, and returns it.
int32_t SelectMask(ModuleMatrix& matrix, ModuleMatrix& scratch, int32_t level);
