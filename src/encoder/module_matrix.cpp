#include "encoder/module_matrix.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "encoder/bitmap_writer.h"
#include "encoder/capacity_tables.h"
#include "encoder/format_info.h"
#include "encoder/masking.h"
#include "encoder/placement.h"

bool ModuleMatrix::Allocate(int32_t newSide) {
    std::size_t count = static_cast<std::size_t>(newSide) * static_cast<std::size_t>(newSide);
    cells.reset(new (std::nothrow) uint8_t[count]());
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

// A finder pattern with its separator: dark at Chebyshev distance 3 from the
// centre and within 1 of it, light at 2, and the light separator at 4 where
// it lies inside the symbol.
void DrawFinderPattern(ModuleMatrix& matrix, int32_t centreRow, int32_t centreColumn) {
    for (int32_t dr = -4; dr <= 4; ++dr)
        for (int32_t dc = -4; dc <= 4; ++dc) {
            int32_t row = centreRow + dr;
            int32_t column = centreColumn + dc;
            if (row < 0 || row >= matrix.side || column < 0 || column >= matrix.side) continue;
            int32_t distance = ChebyshevDistance(dr, dc);
            matrix.At(row, column) = FunctionCode(distance == 3 || distance <= 1);
        }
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
// even spacing; version 32 (side 145) is the one symbol whose spacing the
// rule misses.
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

void ReduceToColours(ModuleMatrix& matrix) {
    uint8_t* cells = matrix.cells.get();
    for (int32_t i = 0; i < matrix.CellCount(); ++i)
        if (IsFunctionCell(cells[i])) cells[i] -= kFunctionOffset;
}

// All the memory of a build is had before anything is drawn, so a shortage
// leaves no trace.
bool BuildMatrix(const SymbolEncoder& encoder, int32_t version, int32_t* chosenMask) {
    int32_t side = SymbolSide(version);
    ModuleMatrix matrix;
    ModuleMatrix scratch;
    if (!matrix.Allocate(side) || !scratch.Allocate(side)) return false;

    DrawTimingPatterns(matrix);
    DrawFinderPatterns(matrix);
    DrawAlignmentPatterns(matrix, VersionRowOf(version).alignmentCount);
    WriteFormatInfo(matrix, encoder.eccLevel, 0);  // reserves the format cells
    WriteVersionInfo(matrix, version);
    PlaceCodewords(matrix, encoder.rsBlocks, encoder.dataCodewords, encoder.eccCodewords);
    int32_t mask = SelectMask(matrix, scratch, encoder.eccLevel);
    scratch.cells.reset();
    ReduceToColours(matrix);
    if (!WriteBitmap(matrix, encoder.scale, encoder.outputPath)) return false;
    *chosenMask = mask;
    return true;
}
