// The eight data masks as conditions on a cell's position, and the same
// conditions as bit lines: for every row, the columns a mask inverts, and for
// every column, the rows. Every mask repeats every 12 rows and every 12
// columns, so 12 lines per mask and direction cover any symbol.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/bit_lines.h"

inline constexpr int32_t kMaskCount = 8;
inline constexpr int32_t kMaskPeriod = 12;

// True where mask (0 to 7) inverts the cell at row i, column j: the data mask
// pattern conditions of ISO/IEC 18004 Table 10, references 000 to 111.
constexpr bool MaskInverts(int32_t mask, int32_t i, int32_t j) {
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

using MaskLine = std::array<uint64_t, kLineWords>;
using MaskLines = std::array<std::array<MaskLine, kMaskPeriod>, kMaskCount>;

// lines[mask][k] has bit t set where the mask inverts the cell at line k,
// position t; alongRows false swaps the roles, so line k is a column.
constexpr MaskLines MakeMaskLines(bool alongRows) {
    MaskLines lines{};
    for (int32_t mask = 0; mask < kMaskCount; ++mask)
        for (int32_t k = 0; k < kMaskPeriod; ++k)
            for (int32_t t = 0; t < 64 * kLineWords; ++t) {
                bool inverts = alongRows ? MaskInverts(mask, k, t) : MaskInverts(mask, t, k);
                if (inverts) lines[mask][k][t / 64] |= uint64_t{1} << (t % 64);
            }
    return lines;
}

inline constexpr MaskLines kMaskRows = MakeMaskLines(true);
inline constexpr MaskLines kMaskColumns = MakeMaskLines(false);

// The cells of row i that the mask inverts.
constexpr const MaskLine& MaskRow(int32_t mask, int32_t i) { return kMaskRows[mask][i % kMaskPeriod]; }

// The cells of column j that the mask inverts, as bits by row.
constexpr const MaskLine& MaskColumn(int32_t mask, int32_t j) {
    return kMaskColumns[mask][j % kMaskPeriod];
}
