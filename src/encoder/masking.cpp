#include "encoder/masking.h"

#include <cstdlib>
#include <cstring>

#include "encoder/format_info.h"

bool MaskInverts(int32_t mask, int32_t i, int32_t j) {
    switch (mask) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default: return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

void ApplyMask(ModuleMatrix& matrix, int32_t mask) {
    for (int32_t i = 0; i < matrix.side; ++i)
        for (int32_t j = 0; j < matrix.side; ++j) {
            uint8_t& cell = matrix.At(i, j);
            if (!IsFunctionCell(cell) && MaskInverts(mask, i, j)) cell = 1 - cell;
        }
}

namespace {

// A cell that the rectangle term has visited; never equal to a colour.
constexpr uint8_t kVisited = 5;
constexpr int32_t kMinPenalisedRun = 6;

int32_t RunPenalty(int32_t runLength) {
    return runLength >= kMinPenalisedRun ? runLength - 2 : 0;
}

// Runs along rows (step 1 within a row) or columns (step side).
int32_t RunsPenalty(const ModuleMatrix& matrix, bool alongRows) {
    const uint8_t* cells = matrix.cells.get();
    int32_t side = matrix.side;
    int32_t lineStep = alongRows ? side : 1;
    int32_t cellStep = alongRows ? 1 : side;
    int32_t penalty = 0;
    for (int32_t line = 0; line < side; ++line) {
        const uint8_t* first = cells + line * lineStep;
        int32_t run = 1;
        for (int32_t k = 1; k < side; ++k) {
            if (first[k * cellStep] == first[(k - 1) * cellStep]) {
                ++run;
            } else {
                penalty += RunPenalty(run);
                run = 1;
            }
        }
        penalty += RunPenalty(run);
    }
    return penalty;
}

int32_t DarkProportionPenalty(const ModuleMatrix& matrix) {
    int32_t dark = 0;
    for (int32_t i = 0; i < matrix.CellCount(); ++i) dark += matrix.cells[i];
    int32_t percent = 100 * dark / matrix.CellCount();
    return 10 * (std::abs(percent - 50) / 5);
}

// The rectangle that grows from (row, column): as wide as the run to the
// right, then row by row downward while the column below stays the colour,
// narrowing to each next row's run. Its cells are marked visited when it is
// larger than one row or column.
int32_t RectanglePenaltyAt(ModuleMatrix& matrix, int32_t row, int32_t column) {
    int32_t side = matrix.side;
    uint8_t colour = matrix.At(row, column);
    matrix.At(row, column) = kVisited;
    int32_t width = 1;
    while (column + width < side && matrix.At(row, column + width) == colour) ++width;
    int32_t height = 1;
    while (row + height < side && matrix.At(row + height, column) == colour) ++height;
    int32_t rows = 1;
    while (rows < height && width > 1) {
        int32_t runWidth = 1;
        while (runWidth < width && matrix.At(row + rows, column + runWidth) == colour) ++runWidth;
        if (runWidth == 1) break;
        width = runWidth;
        ++rows;
    }
    if ((width - 1) * (rows - 1) <= 0) return 0;
    for (int32_t r = row; r < row + rows; ++r)
        std::memset(&matrix.At(r, column), kVisited, static_cast<std::size_t>(width));
    return 3 * (rows - 1) * (width - 1);
}

int32_t RectanglesPenalty(ModuleMatrix& matrix) {
    int32_t penalty = 0;
    for (int32_t row = 0; row < matrix.side; ++row)
        for (int32_t column = 0; column < matrix.side; ++column)
            if (matrix.At(row, column) != kVisited)
                penalty += RectanglePenaltyAt(matrix, row, column);
    return penalty;
}

// A copy of matrix with the mask applied and every cell reduced to its colour.
void MaskedColours(const ModuleMatrix& matrix, int32_t mask, ModuleMatrix& scratch) {
    std::memcpy(scratch.cells.get(), matrix.cells.get(), static_cast<std::size_t>(matrix.CellCount()));
    ApplyMask(scratch, mask);
    ReduceToColours(scratch);
}

}  // namespace

// The rectangle term marks cells, so it comes last.
int32_t MaskPenalty(ModuleMatrix& matrix) {
    return RunsPenalty(matrix, true) + RunsPenalty(matrix, false) +
           DarkProportionPenalty(matrix) + RectanglesPenalty(matrix);
}

// Each trial scores the symbol as it would be written: function patterns,
// that mask's format information and the masked data.
int32_t SelectMask(ModuleMatrix& matrix, ModuleMatrix& scratch, int32_t level) {
    int32_t bestMask = 0;
    int32_t bestScore = 0;
    for (int32_t mask = 0; mask < kMaskCount; ++mask) {
        WriteFormatInfo(matrix, level, mask);
        MaskedColours(matrix, mask, scratch);
        int32_t score = MaskPenalty(scratch);
        if (mask == 0 || score < bestScore) {
            bestScore = score;
            bestMask = mask;
        }
    }
    WriteFormatInfo(matrix, level, bestMask);
    ApplyMask(matrix, bestMask);
    return bestMask;
}
