// The module matrix: a finished symbol's plain colours (1 dark), and, in
// cell codes, a symbol under construction with the function patterns drawn
// on it (timing, finder and separator, alignment): the plain form that the
// encoder's bit lines are checked against. The whole layout of a symbol, in
// order, is symbol_layout.h.
#pragma once

#include <cstdint>
#include <memory>

#include "encoder/symbol_types.h"

// Cell codes. Data cells hold 0 or 1 and are free for placement while below
// 4; function cells hold their colour plus 5 and are never masked. The final
// reduction turns every cell into its colour: 0 light, 1 dark.
inline constexpr uint8_t kLightData = 0;
inline constexpr uint8_t kDarkData = 1;
inline constexpr uint8_t kLightFunction = 5;
inline constexpr uint8_t kDarkFunction = 6;
inline constexpr uint8_t kFunctionOffset = 5;

constexpr bool IsFreeCell(uint8_t code) { return code < 4; }
constexpr bool IsFunctionCell(uint8_t code) { return code > 4; }
constexpr uint8_t FunctionCode(int32_t dark) { return static_cast<uint8_t>(kFunctionOffset + dark); }

// side x side cells, row-major, row 0 at the top, column 0 at the left.
struct ModuleMatrix {
    int32_t side = 0;
    std::unique_ptr<uint8_t[]> cells;

    // A matrix of side x side zero cells; false (and no cells) when the
    // memory cannot be had.
    bool Allocate(int32_t newSide);

    // The same with the cells left as the allocator gives them, for a matrix
    // that is written before it is read.
    bool AllocateUncleared(int32_t newSide);

    uint8_t& At(int32_t row, int32_t column) { return cells[row * side + column]; }
    uint8_t At(int32_t row, int32_t column) const { return cells[row * side + column]; }
    int32_t CellCount() const { return side * side; }
};

// Row 6 and column 6, dark on even indices. The finder patterns drawn later
// cover both ends.
void DrawTimingPatterns(ModuleMatrix& matrix);

// The three 7 x 7 finder patterns with their light separators.
void DrawFinderPatterns(ModuleMatrix& matrix);

// The row and column coordinates of the alignment pattern centres of a
// symbol with alignmentCount patterns: writes them to coordinates and returns
// how many there are (0 for version 1, else 2 to 7).
int32_t AlignmentCoordinates(int32_t side, int32_t alignmentCount, int32_t (&coordinates)[7]);

// A 5 x 5 alignment pattern on every pair of coordinates that misses the
// finder patterns.
void DrawAlignmentPatterns(ModuleMatrix& matrix, int32_t alignmentCount);

// Turns every function cell into its colour: 5 into 0 and 6 into 1.
void ReduceToColours(ModuleMatrix& matrix);
