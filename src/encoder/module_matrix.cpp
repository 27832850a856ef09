#include "encoder/module_matrix.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "encoder/capacity_tables.h"

bool ModuleMatrix::Allocate(int32_t newSide) {
    if (!AllocateUncleared(newSide)) return false;
    std::memset(cells.get(), 0, static_cast<std::size_t>(CellCount()));
    return true;
}

bool ModuleMatrix::AllocateUncleared(int32_t newSide) {
    std::size_t count = static_cast<std::size_t>(newSide) * static_cast<std::size_t>(newSide);
    cells.reset(new (std::nothrow) uint8_t[count]);
    side = cells ? newSide : 0;
    return cells != nullptr;
}

void DrawTimingPatterns(ModuleMatrix& matrix) {
    for (int32_t k = 0; k < matrix.side; ++k) {
        uint8_t code = FunctionCode(k % 2 == 0);
        matrix.At(k, 6) = code;
        matrix.At(6, k) = code;
    }
}

namespace {

int32_t ChebyshevDistance(int32_t dr, int32_t dc) { return std::max(std::abs(dr), std::abs(dc)); }

// A finder pattern with its separator, by offset from the centre: dark at
// Chebyshev distance 3 and within 1 of it, light at 2 and at 4.
constexpr std::array<std::array<uint8_t, 9>, 9> kFinderCodes = [] {
    std::array<std::array<uint8_t, 9>, 9> codes{};
    for (int32_t dr = -4; dr <= 4; ++dr)
        for (int32_t dc = -4; dc <= 4; ++dc) {
            int32_t distance = std::max(dr < 0 ? -dr : dr, dc < 0 ? -dc : dc);
            codes[dr + 4][dc + 4] = FunctionCode(distance == 3 || distance <= 1);
        }
    return codes;
}();

// The separator is drawn only where it lies inside the symbol.
void DrawFinderPattern(ModuleMatrix& matrix, int32_t centreRow, int32_t centreColumn) {
    int32_t firstColumn = std::max(centreColumn - 4, 0);
    int32_t lastColumn = std::min(centreColumn + 4, matrix.side - 1);
    for (int32_t row = std::max(centreRow - 4, 0); row <= std::min(centreRow + 4, matrix.side - 1); ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            matrix.At(row, column) = kFinderCodes[row - centreRow + 4][column - centreColumn + 4];
}

// Dark on the outer ring and in the centre, light between.
void DrawAlignmentPattern(ModuleMatrix& matrix, int32_t centreRow, int32_t centreColumn) {
    for (int32_t dr = -2; dr <= 2; ++dr)
        for (int32_t dc = -2; dc <= 2; ++dc) {
            matrix.At(centreRow + dr, centreColumn + dc) =
                FunctionCode(ChebyshevDistance(dr, dc) != 1);
        }
}

}  // namespace

void DrawFinderPatterns(ModuleMatrix& matrix) {
    int32_t farCentre = matrix.side - 4;
    DrawFinderPattern(matrix, 3, 3);
    DrawFinderPattern(matrix, 3, farCentre);
    DrawFinderPattern(matrix, farCentre, 3);
}

// The coordinates are 6 and then, from side - 7 downward, k - 1 values at an
// even spacing. This rule gives the row/column coordinates of ISO/IEC 18004
// Annex E (Table E.1) for every version but 32 (side 145), the one symbol
// whose spacing it misses; the table's value for it is set directly.
int32_t AlignmentCoordinates(int32_t side, int32_t alignmentCount, int32_t (&coordinates)[7]) {
    if (alignmentCount == 0) return 0;
    int32_t k = 2;
    while (k * k < alignmentCount + 3) ++k;
    int32_t spacing = (side - 14 + (k - 1)) / (k - 1);
    if (spacing % 2 != 0) ++spacing;
    if (side == SymbolSide(32)) spacing = 26;
    coordinates[0] = 6;
    for (int32_t t = 0; t < k - 1; ++t) coordinates[k - 1 - t] = side - 7 - t * spacing;
    return k;
}

void DrawAlignmentPatterns(ModuleMatrix& matrix, int32_t alignmentCount) {
    int32_t coordinates[7];
    int32_t k = AlignmentCoordinates(matrix.side, alignmentCount, coordinates);
    int32_t last = k - 1;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) {
            bool onFinder = (i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0);
            if (!onFinder) DrawAlignmentPattern(matrix, coordinates[i], coordinates[j]);
        }
}

// Eight cells at a time: a code of 5 or more gains bit 3 when 3 is added, and
// no byte can carry into the next.
void ReduceToColours(ModuleMatrix& matrix) {
    constexpr uint64_t kEachByte = 0x0101010101010101;
    uint8_t* cells = matrix.cells.get();
    int32_t count = matrix.CellCount();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t codes;
        std::memcpy(&codes, cells + i, 8);
        codes -= kFunctionOffset * (((codes + 3 * kEachByte) >> 3) & kEachByte);
        std::memcpy(cells + i, &codes, 8);
    }
    for (; i < count; ++i)
        if (IsFunctionCell(cells[i])) cells[i] -= kFunctionOffset;
}
