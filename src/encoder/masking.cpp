#include "encoder/masking.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "encoder/bit_lines.h"
#include "encoder/bit_penalty.h"
#include "encoder/format_info.h"

namespace {

constexpr uint64_t kLowBitOfEachByte = 0x0101010101010101;

// Bit k of bits to byte k as 0 or 1.
constexpr uint64_t BitsToBytes(uint64_t bits) {
    uint64_t picked = (bits * kLowBitOfEachByte) & 0x8040201008040201;
    return ((picked + 0x7F7F7F7F7F7F7F7F) >> 7) & kLowBitOfEachByte;
}

// BitsToBytes of every byte: eight cells, the first at the lowest address
// (every target is little-endian, as the memcpy of codes here assumes).
constexpr std::array<uint64_t, 256> kCellsOfByte = [] {
    std::array<uint64_t, 256> cells{};
    for (uint32_t b = 0; b < 256; ++b) cells[b] = BitsToBytes(b);
    return cells;
}();

// Two lanes' words at once, in the widest vector every target has.
typedef uint64_t LanePair __attribute__((vector_size(16)));

// The mask lines of masks 4g to 4g + 3 side by side, word w of line k of
// mask 4g + j at [g][k][w][j], as the lanes take them.
using LaneMaskLines =
    std::array<std::array<std::array<std::array<uint64_t, kPenaltyLanes>, kLineWords>, kMaskPeriod>,
               kMaskCount / kPenaltyLanes>;

constexpr LaneMaskLines SideBySide(const MaskLines& lines) {
    LaneMaskLines lanes{};
    for (int32_t mask = 0; mask < kMaskCount; ++mask)
        for (int32_t k = 0; k < kMaskPeriod; ++k)
            for (int32_t w = 0; w < kLineWords; ++w)
                lanes[mask / kPenaltyLanes][k][w][mask % kPenaltyLanes] = lines[mask][k][w];
    return lanes;
}

alignas(32) constexpr LaneMaskLines kLaneMaskRows = SideBySide(kMaskRows);
alignas(32) constexpr LaneMaskLines kLaneMaskColumns = SideBySide(kMaskColumns);

// The format cells that share one line (row 8 in the rows, column 8 in the
// columns), as bits of that line for every level and mask: the cells at
// places 0 to 8 (low) and the ones counted from the far edge, bit 0 at cell
// side - 8 (high). Read off kFormatPlaces.
struct FormatLineBits {
    uint64_t row8Low, row8High, column8Low, column8High;
};
constexpr uint64_t kFormatLineLow = 0x1BF;  // cells 0 to 5, 7 and 8; 6 is timing

using FormatLineTable = std::array<std::array<FormatLineBits, kMaskCount>, 4>;

FormatLineTable BuildFormatLines() {
    FormatLineTable lines{};
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t mask = 0; mask < kMaskCount; ++mask) {
            uint32_t word = FormatWord(level, mask);
            FormatLineBits& bits = lines[level][mask];
            for (const auto& copy : kFormatPlaces)
                for (int32_t k = 0; k < kFormatBits; ++k) {
                    uint64_t dark = (word >> (kFormatBits - 1 - k)) & 1;
                    const FormatPlace& place = copy[k];
                    if (place.row == 8) {
                        if (place.column >= 0) bits.row8Low |= dark << place.column;
                        else bits.row8High |= dark << (8 + place.column);
                    }
                    if (place.column == 8) {
                        if (place.row >= 0) bits.column8Low |= dark << place.row;
                        else bits.column8High |= dark << (8 + place.row);
                    }
                }
        }
    return lines;
}

// Built on first use: the format words are not compile-time values here.
const FormatLineTable& FormatLines() {
    static const FormatLineTable table = BuildFormatLines();
    return table;
}

}  // namespace

// Eight cells at a time: a code with bit 2 clear (0 or 1) is a data cell,
// and the row's mask bits flip its low bit.
void ApplyMask(ModuleMatrix& matrix, int32_t mask) {
    int32_t side = matrix.side;
    uint8_t* cells = matrix.cells.get();
    for (int32_t i = 0; i < side; ++i, cells += side) {
        const MaskLine& inverted = MaskRow(mask, i);
        for (int32_t c = 0; c < side; c += 8) {
            std::size_t count = static_cast<std::size_t>(side - c < 8 ? side - c : 8);
            uint64_t codes = 0;
            std::memcpy(&codes, cells + c, count);
            uint64_t data = ~(codes >> 2) & kLowBitOfEachByte;
            codes ^= BitsToBytes((inverted[c >> 6] >> (c & 63)) & 0xFF) & data;
            std::memcpy(cells + c, &codes, count);
        }
    }
}

int32_t MaskPenalty(ModuleMatrix& matrix) {
    BitLines rows, functions, columns;
    PackRows(matrix, rows, functions);
    Transpose(rows, columns);
    return BitPenalty(rows, columns);
}

namespace {

// The symbol as the mask trials see it: its colours by rows and by columns
// and its function cells.
struct MaskTrials {
    BitLines& rows;
    BitLines& columns;
    const BitLines& functions;

    // A format cell: its place, and its word and bit in the rows and in the
    // columns.
    struct FormatBit {
        int32_t row, column;
        uint64_t* rowWord;
        uint64_t rowBit;
        uint64_t* columnWord;
        uint64_t columnBit;
    };
    FormatBit formatBits[2][kFormatBits];

    explicit MaskTrials(SymbolLines& symbol)
        : rows(symbol.rows), columns(symbol.columns), functions(symbol.functions) {
        int32_t side = rows.side;
        for (int32_t copy = 0; copy < 2; ++copy)
            for (int32_t k = 0; k < kFormatBits; ++k) {
                int32_t row, column;
                FormatCell(copy, k, side, &row, &column);
                formatBits[copy][k] = {row, column, &rows.words[row][column >> 6], uint64_t{1} << (column & 63),
                                       &columns.words[column][row >> 6], uint64_t{1} << (row & 63)};
            }
    }

    static void PutBit(uint64_t* word, uint64_t bit, uint64_t dark) {
        *word = (*word & ~bit) | (bit & dark);
    }

    // The format cells of the trial's mask, in both directions.
    void PutFormatInfo(int32_t level, int32_t mask) {
        uint32_t word = FormatWord(level, mask);
        for (int32_t k = 0; k < kFormatBits; ++k) {
            uint64_t dark = 0 - uint64_t{(word >> (kFormatBits - 1 - k)) & 1};
            for (const auto& copy : formatBits) {
                PutBit(copy[k].rowWord, copy[k].rowBit, dark);
                PutBit(copy[k].columnWord, copy[k].columnBit, dark);
            }
        }
    }

    uint64_t MaskedRowWord(int32_t mask, int32_t k, int32_t w) const {
        return rows.words[k][w] ^ (MaskRow(mask, k)[w] & ~functions.words[k][w]);
    }

    void MaskRows(int32_t mask, BitLines& maskedRows) const {
        int32_t words = LineWordCount(rows.side);
        maskedRows.side = rows.side;
        for (int32_t k = 0; k < rows.side; ++k)
            for (int32_t w = 0; w < words; ++w) maskedRows.words[k][w] = MaskedRowWord(mask, k, w);
    }

    // The symbol with the mask and its format information as plain colours
    // in matrix, eight cells at a time. A row's last eight may run into the
    // next row, which is written after it; the last row goes through a
    // buffer of whole words.
    void WriteColours(int32_t level, int32_t mask, ModuleMatrix& matrix) {
        PutFormatInfo(level, mask);
        int32_t side = matrix.side;
        int32_t chunks = (side + 7) / 8;
        uint8_t* cells = matrix.cells.get();
        uint8_t lastRow[kPaddedSide];
        for (int32_t k = 0; k < side; ++k, cells += side) {
            uint8_t* out = k + 1 < side ? cells : lastRow;
            for (int32_t chunk = 0; chunk < chunks; chunk += 8) {
                uint64_t colours = MaskedRowWord(mask, k, chunk >> 3);
                for (int32_t b = 0; b < 8 && chunk + b < chunks; ++b, colours >>= 8)
                    std::memcpy(out + 8 * (chunk + b), &kCellsOfByte[colours & 0xFF], 8);
            }
        }
        std::memcpy(cells - side, lastRow, static_cast<std::size_t>(side));
    }

    // The trial's score, or any value not below limit when it is not below.
    int32_t Score(int32_t level, int32_t mask, int32_t limit, BitLines& maskedRows) {
        PutFormatInfo(level, mask);
        MaskRows(mask, maskedRows);
        return MaskedBitPenalty(maskedRows, columns, functions, mask, limit);
    }

    // The trials one after another; a trial stops once it reaches the best
    // score so far, as only a lower one can change the choice. Each masks
    // the rows into maskedRows; its columns are masked as the penalty reads
    // them.
    int32_t BestMaskOneByOne(int32_t level, BitLines& maskedRows) {
        int32_t bestMask = 0;
        int32_t bestScore = 0;
        for (int32_t mask = 0; mask < kMaskCount; ++mask) {
            int32_t score = Score(level, mask, mask == 0 ? INT32_MAX : bestScore, maskedRows);
            if (mask == 0 || score < bestScore) {
                bestScore = score;
                bestMask = mask;
            }
        }
        return bestMask;
    }

    // The lines of colours, masked where functions are clear by four masks
    // (maskLines holds one period of each along the lines), into the four
    // lanes. The mask's line is counted along rather than taken modulo the
    // period.
    static void PutMaskedLanes(LaneLines& lanes, const BitLines& colours, const BitLines& functions,
                               const LaneMaskLines::value_type& maskLines) {
        lanes.side = colours.side;
        int32_t words = LineWordCount(colours.side);
        for (int32_t k = 0, phase = 0; k < colours.side; ++k, phase = phase + 1 == kMaskPeriod ? 0 : phase + 1)
            for (int32_t w = 0; w < words; ++w) {
                uint64_t colour = colours.words[k][w], data = ~functions.words[k][w];
                LanePair colourPair = {colour, colour}, dataPair = {data, data};
                for (int32_t j = 0; j < kPenaltyLanes; j += 2) {
                    LanePair masks;
                    std::memcpy(&masks, &maskLines[phase][w][j], sizeof masks);
                    LanePair out = colourPair ^ (masks & dataPair);
                    std::memcpy(&lanes.words[k][w][j], &out, sizeof out);
                }
            }
    }

    // The format cells of masks first to first + 3 in their lanes, in both
    // directions; a function cell's colour passes the masks as it is, so
    // only these differ from lane to lane. Row 8 of the rows and column 8 of
    // the columns take their cells a word at a time; the others, one per
    // line, a bit at a time.
    void PutFormatLanes(LaneLines& rowLanes, LaneLines& columnLanes, int32_t level, int32_t first) const {
        const auto& lines = FormatLines()[level];
        int32_t farEdge = rows.side - 8;
        for (int32_t j = 0; j < kPenaltyLanes; ++j) {
            const FormatLineBits& bits = lines[first + j];
            PutLineBits(rowLanes.words[8], j, 0, kFormatLineLow, bits.row8Low);
            PutLineBits(rowLanes.words[8], j, farEdge, 0xFF, bits.row8High);
            PutLineBits(columnLanes.words[8], j, 0, kFormatLineLow, bits.column8Low);
            PutLineBits(columnLanes.words[8], j, farEdge, 0xFE, bits.column8High);
        }
        uint32_t words[kPenaltyLanes];
        for (int32_t j = 0; j < kPenaltyLanes; ++j) words[j] = FormatWord(level, first + j);
        for (int32_t k = 0; k < kFormatBits; ++k) {
            uint64_t dark[kPenaltyLanes];
            for (int32_t j = 0; j < kPenaltyLanes; ++j) dark[j] = 0 - uint64_t{(words[j] >> (kFormatBits - 1 - k)) & 1};
            for (const auto& copy : formatBits) {
                const FormatBit& cell = copy[k];
                if (cell.row != 8) {
                    uint64_t* row = rowLanes.words[cell.row][cell.column >> 6];
                    for (int32_t j = 0; j < kPenaltyLanes; ++j)
                        row[j] = (row[j] & ~cell.rowBit) | (cell.rowBit & dark[j]);
                }
                if (cell.column != 8) {
                    uint64_t* column = columnLanes.words[cell.column][cell.row >> 6];
                    for (int32_t j = 0; j < kPenaltyLanes; ++j)
                        column[j] = (column[j] & ~cell.columnBit) | (cell.columnBit & dark[j]);
                }
            }
        }
    }

    // The cells of cells (bit 0 at cell at of the line) in lane j set to
    // bits; eight cells at the far edge may run into the next word.
    static void PutLineBits(uint64_t (*line)[kPenaltyLanes], int32_t j, int32_t at, uint64_t cells, uint64_t bits) {
        int32_t w = at >> 6, shift = at & 63;
        line[w][j] = (line[w][j] & ~(cells << shift)) | (bits << shift);
        if (shift > 64 - 8)
            line[w + 1][j] = (line[w + 1][j] & ~(cells >> (64 - shift))) | (bits >> (64 - shift));
    }

    // The trials four at a time, each in a lane of its own.
    int32_t BestMaskInLanes(int32_t level, LaneLines& rowLanes, LaneLines& columnLanes) {
        int32_t scores[kMaskCount];
        for (int32_t first = 0; first < kMaskCount; first += kPenaltyLanes) {
            PutMaskedLanes(rowLanes, rows, functions, kLaneMaskRows[first / kPenaltyLanes]);
            PutMaskedLanes(columnLanes, columns, functions, kLaneMaskColumns[first / kPenaltyLanes]);
            PutFormatLanes(rowLanes, columnLanes, level, first);
            int32_t penalties[kPenaltyLanes];
            LanePenalties(rowLanes, columnLanes, penalties);
            for (int32_t j = 0; j < kPenaltyLanes; ++j) scores[first + j] = penalties[j];
        }
        int32_t bestMask = 0;
        for (int32_t mask = 1; mask < kMaskCount; ++mask)
            if (scores[mask] < scores[bestMask]) bestMask = mask;
        return bestMask;
    }
};

}  // namespace

// Each trial scores the symbol as it would be written: function patterns,
// that mask's format information and the masked data. A tie keeps the lower
// mask.
int32_t WriteMaskedSymbol(SymbolLines& symbol, int32_t level, int32_t mask, ModuleMatrix& matrix) {
    MaskTrials trials(symbol);
    if (mask == kChooseMask) {
        if (PenaltyLanesPay()) {
            LaneLines rowLanes, columnLanes;
            mask = trials.BestMaskInLanes(level, rowLanes, columnLanes);
        } else {
            BitLines maskedRows;
            mask = trials.BestMaskOneByOne(level, maskedRows);
        }
    }
    trials.WriteColours(level, mask, matrix);
    return mask;
}
