#include "encoder/symbol_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "encoder/capacity_tables.h"
#include "encoder/format_info.h"
#include "encoder/masking.h"
#include "encoder/placement.h"

void DrawFunctionPatterns(ModuleMatrix& matrix, int32_t version, int32_t level) {
    DrawTimingPatterns(matrix);
    DrawFinderPatterns(matrix);
    DrawAlignmentPatterns(matrix, VersionRowOf(version).alignmentCount);
    WriteFormatInfo(matrix, level, 0);
    WriteVersionInfo(matrix, version);
}

namespace {

// Cells first to first + width - 1 (width at most 9) of a line take bits,
// bit 0 the first cell.
void PutSpan(BitLines& lines, int32_t line, int32_t first, int32_t width, uint64_t bits) {
    uint64_t span = (uint64_t{1} << width) - 1;
    int32_t w = first >> 6, shift = first & 63;
    uint64_t& low = lines.words[line][w];
    low = (low & ~(span << shift)) | (bits << shift);
    if (shift + width > 64) {
        uint64_t& high = lines.words[line][w + 1];
        high = (high & ~(span >> (64 - shift))) | (bits >> (64 - shift));
    }
}

// A square drawn as function cells: its rows of colour bits from top to bottom.
void PutSquare(BitLines& functions, BitLines& colours, int32_t top, int32_t left, int32_t width,
               const uint32_t* rowBits) {
    for (int32_t k = 0; k < width; ++k) {
        PutSpan(functions, top + k, left, width, (uint64_t{1} << width) - 1);
        PutSpan(colours, top + k, left, width, rowBits[k]);
    }
}

// A finder pattern with its separator, the 9 x 9 square around its centre:
// row k, bit j. Dark at Chebyshev distance 3 from the centre and within 1.
constexpr std::array<uint32_t, 9> kFinderRows = [] {
    std::array<uint32_t, 9> rows{};
    for (int32_t dr = -4; dr <= 4; ++dr)
        for (int32_t dc = -4; dc <= 4; ++dc) {
            int32_t distance = std::max(dr < 0 ? -dr : dr, dc < 0 ? -dc : dc);
            if (distance == 3 || distance <= 1) rows[dr + 4] |= 1u << (dc + 4);
        }
    return rows;
}();

// Dark on the outer ring and in the centre.
constexpr uint32_t kAlignmentRows[5] = {0b11111, 0b10001, 0b10101, 0b10001, 0b11111};

// The 8 x 8 part of a finder's 9 x 9 square (with its separator) that lies
// inside the symbol: from row firstRow and column firstColumn of the square.
void DrawFinderCorner(BitLines& functions, BitLines& colours, int32_t top, int32_t left,
                      int32_t firstRow, int32_t firstColumn) {
    uint32_t rows[8];
    for (int32_t k = 0; k < 8; ++k) rows[k] = (kFinderRows[firstRow + k] >> firstColumn) & 0xFF;
    PutSquare(functions, colours, top, left, 8, rows);
}

void DrawTimingLines(BitLines& functions, BitLines& colours, int32_t side) {
    for (int32_t w = 0; w < LineWordCount(side); ++w) {
        functions.words[6][w] |= CellBits(side, w);
        colours.words[6][w] |= 0x5555555555555555 & CellBits(side, w);
    }
    for (int32_t k = 0; k < side; ++k) {
        functions.words[k][0] |= uint64_t{1} << 6;
        colours.words[k][0] |= uint64_t{(k & 1) == 0} << 6;
    }
}

void DrawAlignmentLines(BitLines& functions, BitLines& colours, int32_t version) {
    int32_t coordinates[7];
    int32_t k = AlignmentCoordinates(SymbolSide(version), VersionRowOf(version).alignmentCount, coordinates);
    int32_t last = k - 1;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) {
            bool onFinder = (i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0);
            if (!onFinder) PutSquare(functions, colours, coordinates[i] - 2, coordinates[j] - 2, 5, kAlignmentRows);
        }
}

// The format cells are marked only; the dark module beside them lies in
// column 8, row side - 8.
void DrawFormatLines(BitLines& functions, BitLines& colours, int32_t side) {
    for (int32_t copy = 0; copy < 2; ++copy)
        for (int32_t k = 0; k < kFormatBits; ++k) {
            int32_t row, column;
            FormatCell(copy, k, side, &row, &column);
            functions.Put(row, column, true);
        }
    functions.Put(side - 8, 8, true);
    colours.Put(8, side - 8, true);
}

// Bit 3t + u of the word (counted from its first bit) lies in row 5 - t,
// column side - 9 - u of the top-right block and in the transposed cell of
// the bottom-left one.
void DrawVersionLines(BitLines& functions, BitLines& colours, int32_t version) {
    if (version < 7) return;
    uint32_t word = VersionWord(version);
    int32_t side = SymbolSide(version);
    for (int32_t t = 0; t < 6; ++t)
        for (int32_t u = 0; u < 3; ++u) {
            bool dark = (word >> (17 - (3 * t + u))) & 1;
            for (int32_t flip = 0; flip < 2; ++flip) {
                int32_t row = flip ? side - 9 - u : 5 - t, column = flip ? 5 - t : side - 9 - u;
                functions.Put(row, column, true);
                colours.Put(row, column, dark);
            }
        }
}

// Every line the trials read: light, and function cells past the side.
void ClearLines(BitLines& functions, BitLines& colours, int32_t side) {
    functions.side = colours.side = side;
    for (int32_t k = 0; k < 64 * LineWordCount(side); ++k)
        for (int32_t w = 0; w < kLineWords; ++w) {
            functions.words[k][w] = k < side ? ~CellBits(side, w) : ~uint64_t{0};
            colours.words[k][w] = 0;
        }
}

// In the order of DrawFunctionPatterns, each drawing over the one before.
void DrawFunctionLinesOfVersion(int32_t version, BitLines& functions, BitLines& colours) {
    int32_t side = SymbolSide(version);
    ClearLines(functions, colours, side);
    DrawTimingLines(functions, colours, side);
    DrawFinderCorner(functions, colours, 0, 0, 1, 1);
    DrawFinderCorner(functions, colours, 0, side - 8, 1, 0);
    DrawFinderCorner(functions, colours, side - 8, 0, 0, 1);
    DrawAlignmentLines(functions, colours, version);
    DrawFormatLines(functions, colours, side);
    DrawVersionLines(functions, colours, version);
}

// The lines the trials read (64 for every word of the side), as a version's
// first drawing left them. Every symbol of a version has the same function
// patterns, so the later ones copy them.
template <int32_t Version>
struct DrawnLines {
    static constexpr int32_t kLines = 64 * LineWordCount(SymbolSide(Version));
    uint64_t functions[kLines][kLineWords];
    uint64_t colours[kLines][kLineWords];

    DrawnLines(BitLines& functionLines, BitLines& colourLines) {
        DrawFunctionLinesOfVersion(Version, functionLines, colourLines);
        std::memcpy(functions, functionLines.words, sizeof functions);
        std::memcpy(colours, colourLines.words, sizeof colours);
    }
};

// Drawn on the version's first use, into the lines given, then copied from
// (static storage of its own size for each version, 3 to 9 KB).
template <int32_t Version>
void CopyDrawnLines(BitLines& functions, BitLines& colours) {
    static const DrawnLines<Version> drawn(functions, colours);
    std::memcpy(functions.words, drawn.functions, sizeof drawn.functions);
    std::memcpy(colours.words, drawn.colours, sizeof drawn.colours);
    functions.side = colours.side = SymbolSide(Version);
}

using LineCopy = void (*)(BitLines&, BitLines&);

template <int32_t... Index>
constexpr std::array<LineCopy, sizeof...(Index)> LineCopies(std::integer_sequence<int32_t, Index...>) {
    return {&CopyDrawnLines<kMinVersion + Index>...};
}

constexpr std::array<LineCopy, kMaxVersion> kLineCopies =
    LineCopies(std::make_integer_sequence<int32_t, kMaxVersion - kMinVersion + 1>());

}  // namespace

void DrawFunctionLines(int32_t version, BitLines& functions, BitLines& colours) {
    kLineCopies[version - kMinVersion](functions, colours);
}

// All the memory of a build is had before anything is drawn, so a shortage
// leaves no trace. The symbol is drawn and placed by columns, as the
// placement walks them, and transposed once for the rows.
bool BuildMatrix(int32_t version, int32_t level, const RsBlock* blocks, const uint8_t* dataCodewords,
                 const uint8_t* eccCodewords, int32_t mask, ModuleMatrix* matrix, int32_t* chosenMask) {
    if (!matrix->AllocateUncleared(SymbolSide(version))) return false;
    SymbolLines symbol;
    DrawFunctionLines(version, symbol.functions, symbol.columns);
    PlaceCodewordLines(symbol.columns, symbol.functions, blocks, dataCodewords, eccCodewords);
    Transpose(symbol.columns, symbol.rows);
    *chosenMask = WriteMaskedSymbol(symbol, level, mask, *matrix);
    return true;
}
