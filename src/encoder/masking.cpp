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
uint64_t BitsToBytes(uint64_t bits) {
    uint64_t picked = (bits * kLowBitOfEachByte) & 0x8040201008040201;
    return ((picked + 0x7F7F7F7F7F7F7F7F) >> 7) & kLowBitOfEachByte;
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
// and its function cells, and the trial's masked rows (its columns are
// masked as the penalty reads them).
struct MaskTrials {
    BitLines& rows;
    BitLines& columns;
    const BitLines& functions;
    BitLines maskedRows;

    // A format cell as its word and bit in the rows and in the columns.
    struct FormatBit {
        uint64_t* rowWord;
        uint64_t rowBit;
        uint64_t* columnWord;
        uint64_t columnBit;
    };
    FormatBit formatBits[2][kFormatBits];

    explicit MaskTrials(SymbolLines& symbol)
        : rows(symbol.rows), columns(symbol.columns), functions(symbol.functions) {
        int32_t side = rows.side;
        maskedRows.side = side;
        for (int32_t copy = 0; copy < 2; ++copy)
            for (int32_t k = 0; k < kFormatBits; ++k) {
                int32_t row, column;
                FormatCell(copy, k, side, &row, &column);
                formatBits[copy][k] = {&rows.words[row][column >> 6], uint64_t{1} << (column & 63),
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

    void MaskRows(int32_t mask) {
        int32_t words = LineWordCount(rows.side);
        for (int32_t k = 0; k < rows.side; ++k) {
            const MaskLine& rowMask = MaskRow(mask, k);
            for (int32_t w = 0; w < words; ++w)
                maskedRows.words[k][w] = rows.words[k][w] ^ (rowMask[w] & ~functions.words[k][w]);
        }
    }

    // The symbol with the mask and its format information as plain colours
    // in matrix, eight cells at a time.
    void WriteColours(int32_t level, int32_t mask, ModuleMatrix& matrix) {
        PutFormatInfo(level, mask);
        MaskRows(mask);
        int32_t side = matrix.side;
        uint8_t* cells = matrix.cells.get();
        for (int32_t k = 0; k < side; ++k, cells += side)
            for (int32_t c = 0; c < side; c += 8) {
                uint64_t colours = BitsToBytes((maskedRows.words[k][c >> 6] >> (c & 63)) & 0xFF);
                if (c + 8 <= side)
                    std::memcpy(cells + c, &colours, 8);
                else
                    std::memcpy(cells + c, &colours, static_cast<std::size_t>(side - c));
            }
    }

    // The trial's score, or any value not below limit when it is not below.
    int32_t Score(int32_t level, int32_t mask, int32_t limit) {
        PutFormatInfo(level, mask);
        MaskRows(mask);
        return MaskedBitPenalty(maskedRows, columns, functions, mask, limit);
    }

    // The trials one after another; a trial stops once it reaches the best
    // score so far, as only a lower one can change the choice.
    int32_t BestMaskOneByOne(int32_t level) {
        int32_t bestMask = 0;
        int32_t bestScore = 0;
        for (int32_t mask = 0; mask < kMaskCount; ++mask) {
            int32_t score = Score(level, mask, mask == 0 ? INT32_MAX : bestScore);
            if (mask == 0 || score < bestScore) {
                bestScore = score;
                bestMask = mask;
            }
        }
        return bestMask;
    }

    // The lines of colours, masked by maskLines (one period of the mask
    // along them) where functions are clear, into lane j. The mask's line
    // is counted along rather than taken modulo the period.
    static void PutMasked(LaneLines& lanes, int32_t j, const BitLines& colours,
                          const BitLines& functions, const std::array<MaskLine, kMaskPeriod>& maskLines) {
        lanes.side = colours.side;
        int32_t words = LineWordCount(colours.side);
        for (int32_t k = 0, phase = 0; k < colours.side; ++k, phase = phase + 1 == kMaskPeriod ? 0 : phase + 1)
            for (int32_t w = 0; w < words; ++w)
                lanes.words[k][w][j] = colours.words[k][w] ^ (maskLines[phase][w] & ~functions.words[k][w]);
    }

    // The trials four at a time, each in a lane of its own.
    int32_t BestMaskInLanes(int32_t level, LaneLines& rowLanes, LaneLines& columnLanes) {
        int32_t scores[kMaskCount];
        for (int32_t first = 0; first < kMaskCount; first += kPenaltyLanes) {
            for (int32_t j = 0; j < kPenaltyLanes; ++j) {
                int32_t mask = first + j;
                PutFormatInfo(level, mask);
                PutMasked(rowLanes, j, rows, functions, kMaskRows[mask]);
                PutMasked(columnLanes, j, columns, functions, kMaskColumns[mask]);
            }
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
int32_t SelectMask(SymbolLines& symbol, int32_t level) {
    MaskTrials trials(symbol);
    if (PenaltyLanesPay()) {
        LaneLines rowLanes, columnLanes;
        return trials.BestMaskInLanes(level, rowLanes, columnLanes);
    }
    return trials.BestMaskOneByOne(level);
}

void WriteMaskedSymbol(SymbolLines& symbol, int32_t level, int32_t mask, ModuleMatrix& matrix) {
    MaskTrials trials(symbol);
    trials.WriteColours(level, mask, matrix);
}
