#include "encoder/masking.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "encoder/bit_lines.h"
#include "encoder/bit_penalty.h"
#include "encoder/cpu_features.h"
#include "encoder/format_info.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// The format cells of the lines of one direction (the rows, or the columns
// with rows and columns swapped), as bits of the lines: lines 0 to 8 take
// theirs in cells 0 to 8 of their first word (nearLines), the eight lines
// from side - 8 at cell 8 of it (farLines), and line 8 eight more from cell
// side - 8 on (farEdge, bit 0 at that cell). No other line holds one. Read
// off kFormatPlaces, the format word's bits where it is given, all of them
// for the cells themselves.
struct FormatLineBits {
    uint64_t nearLines[9];
    uint64_t farLines[8];
    uint64_t farEdge;
};

constexpr FormatLineBits FormatLineBitsOf(uint32_t word, bool byColumns) {
    FormatLineBits bits{};
    for (const auto& copy : kFormatPlaces)
        for (int32_t k = 0; k < kFormatBits; ++k) {
            uint64_t dark = (word >> (kFormatBits - 1 - k)) & 1;
            int32_t line = byColumns ? copy[k].column : copy[k].row;
            int32_t cell = byColumns ? copy[k].row : copy[k].column;
            if (line < 0) bits.farLines[8 + line] |= dark << cell;
            else if (cell < 0) bits.farEdge |= dark << (8 + cell);
            else bits.nearLines[line] |= dark << cell;
        }
    return bits;
}

constexpr uint32_t kEveryFormatBit = (1u << kFormatBits) - 1;
constexpr FormatLineBits kFormatCellsOfRows = FormatLineBitsOf(kEveryFormatBit, false);
constexpr FormatLineBits kFormatCellsOfColumns = FormatLineBitsOf(kEveryFormatBit, true);

// The same bits of four masks side by side, mask first + j in lane j.
struct FormatLaneBits {
    uint64_t nearLines[9][kPenaltyLanes];
    uint64_t farLines[8][kPenaltyLanes];
    uint64_t farEdge[kPenaltyLanes];
};

// The format bits of every level and mask, in rows and in columns, and of
// every level and four masks in lanes.
struct FormatTables {
    FormatLineBits rows[4][kMaskCount], columns[4][kMaskCount];
    FormatLaneBits rowLanes[4][kMaskCount / kPenaltyLanes], columnLanes[4][kMaskCount / kPenaltyLanes];
};

void PutSideBySide(const FormatLineBits& bits, int32_t j, FormatLaneBits& lanes) {
    for (int32_t k = 0; k < 9; ++k) lanes.nearLines[k][j] = bits.nearLines[k];
    for (int32_t k = 0; k < 8; ++k) lanes.farLines[k][j] = bits.farLines[k];
    lanes.farEdge[j] = bits.farEdge;
}

FormatTables BuildFormatTables() {
    FormatTables tables{};
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t mask = 0; mask < kMaskCount; ++mask) {
            uint32_t word = FormatWord(level, mask);
            tables.rows[level][mask] = FormatLineBitsOf(word, false);
            tables.columns[level][mask] = FormatLineBitsOf(word, true);
            int32_t group = mask / kPenaltyLanes, j = mask % kPenaltyLanes;
            PutSideBySide(tables.rows[level][mask], j, tables.rowLanes[level][group]);
            PutSideBySide(tables.columns[level][mask], j, tables.columnLanes[level][group]);
        }
    return tables;
}

// Built on first use: the format words are not compile-time values here.
const FormatTables& Formats() {
    static const FormatTables tables = BuildFormatTables();
    return tables;
}

// The cells of word set to bits.
inline void PutBits(uint64_t& word, uint64_t cells, uint64_t bits) { word = (word & ~cells) | bits; }

// Line 8's eight far cells, from cell side - 8, which may run into the next
// word.
inline void PutFarEdge(uint64_t* line, int32_t side, uint64_t cells, uint64_t bits) {
    int32_t at = side - 8, w = at >> 6, shift = at & 63;
    PutBits(line[w], cells << shift, bits << shift);
    if (shift > 64 - 8) PutBits(line[w + 1], cells >> (64 - shift), bits >> (64 - shift));
}

// The format cells of lines (of the direction cells are read for) set to bits.
void PutFormatCells(BitLines& lines, const FormatLineBits& cells, const FormatLineBits& bits) {
    int32_t side = lines.side;
    for (int32_t k = 0; k < 9; ++k) PutBits(lines.words[k][0], cells.nearLines[k], bits.nearLines[k]);
    for (int32_t k = 0; k < 8; ++k) PutBits(lines.words[side - 8 + k][0], cells.farLines[k], bits.farLines[k]);
    PutFarEdge(lines.words[8], side, cells.farEdge, bits.farEdge);
}

// Two lanes' words at once, in the widest vector every target has.
typedef uint64_t LanePair __attribute__((vector_size(16)));

// The cells of the four lanes' words set to their lanes' bits.
inline void PutLaneBits(uint64_t (&words)[kPenaltyLanes], uint64_t cells, const uint64_t (&bits)[kPenaltyLanes]) {
    LanePair keep = {~cells, ~cells};
    for (int32_t j = 0; j < kPenaltyLanes; j += 2) {
        LanePair word, set;
        std::memcpy(&word, &words[j], sizeof word);
        std::memcpy(&set, &bits[j], sizeof set);
        word = (word & keep) | set;
        std::memcpy(&words[j], &word, sizeof word);
    }
}

// The same for four masks in their lanes.
void PlainPutFormatLanes(LaneLines& lanes, const FormatLineBits& cells, const FormatLaneBits& bits) {
    int32_t side = lanes.side;
    for (int32_t k = 0; k < 9; ++k) PutLaneBits(lanes.words[k][0], cells.nearLines[k], bits.nearLines[k]);
    for (int32_t k = 0; k < 8; ++k) PutLaneBits(lanes.words[side - 8 + k][0], cells.farLines[k], bits.farLines[k]);
    int32_t at = side - 8, w = at >> 6, shift = at & 63;
    for (int32_t j = 0; j < kPenaltyLanes; ++j) {
        PutBits(lanes.words[8][w][j], cells.farEdge << shift, bits.farEdge[j] << shift);
        if (shift > 64 - 8)
            PutBits(lanes.words[8][w + 1][j], cells.farEdge >> (64 - shift), bits.farEdge[j] >> (64 - shift));
    }
}

// The lines of colours, masked where functions are clear by four masks
// (maskLines holds one period of each along the lines), into the four
// lanes. The mask's line is counted along rather than taken modulo the
// period.
void PlainPutMaskedLanes(LaneLines& lanes, const BitLines& colours, const BitLines& functions,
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

// The symbol with the mask as plain colours in matrix, eight cells at a
// time. A row's last eight may run into the next row, which is written after
// it; the last row goes through a buffer of whole words.
void PlainWriteColours(const BitLines& rows, const BitLines& functions, int32_t mask, ModuleMatrix& matrix) {
    int32_t side = matrix.side;
    int32_t chunks = (side + 7) / 8;
    uint8_t* cells = matrix.cells.get();
    uint8_t lastRow[kPaddedSide];
    for (int32_t k = 0; k < side; ++k, cells += side) {
        uint8_t* out = k + 1 < side ? cells : lastRow;
        for (int32_t chunk = 0; chunk < chunks; chunk += 8) {
            int32_t w = chunk >> 3;
            uint64_t colours = rows.words[k][w] ^ (MaskRow(mask, k)[w] & ~functions.words[k][w]);
            for (int32_t b = 0; b < 8 && chunk + b < chunks; ++b, colours >>= 8)
                std::memcpy(out + 8 * (chunk + b), &kCellsOfByte[colours & 0xFF], 8);
        }
    }
    std::memcpy(cells - side, lastRow, static_cast<std::size_t>(side));
}

#if defined(__x86_64__) || defined(__i386__)
// The same in AVX2: a line's word goes to all four lanes in one operation.
// The lines are taken a period at a time, so that the mask's line is the
// count within it.
template <int32_t Words>
__attribute__((target("avx2"))) void Avx2PutMaskedLanesOf(LaneLines& lanes, const BitLines& colours,
                                                           const BitLines& functions,
                                                           const LaneMaskLines::value_type& maskLines) {
    int32_t side = colours.side;
    for (int32_t start = 0; start < side; start += kMaskPeriod) {
        int32_t count = side - start < kMaskPeriod ? side - start : kMaskPeriod;
        const uint64_t(*colourWords)[kLineWords] = colours.words + start;
        const uint64_t(*functionWords)[kLineWords] = functions.words + start;
        uint64_t(*laneWords)[kLineWords][kPenaltyLanes] = lanes.words + start;
        for (int32_t p = 0; p < count; ++p)
            for (int32_t w = 0; w < Words; ++w) {
                __m256i colour = _mm256_set1_epi64x(static_cast<long long>(colourWords[p][w]));
                __m256i function = _mm256_set1_epi64x(static_cast<long long>(functionWords[p][w]));
                __m256i masks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(maskLines[p][w].data()));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(laneWords[p][w]),
                                    _mm256_xor_si256(colour, _mm256_andnot_si256(function, masks)));
            }
    }
}

void Avx2PutMaskedLanes(LaneLines& lanes, const BitLines& colours, const BitLines& functions,
                        const LaneMaskLines::value_type& maskLines) {
    lanes.side = colours.side;
    switch (LineWordCount(colours.side)) {
        case 1: return Avx2PutMaskedLanesOf<1>(lanes, colours, functions, maskLines);
        case 2: return Avx2PutMaskedLanesOf<2>(lanes, colours, functions, maskLines);
        default: return Avx2PutMaskedLanesOf<3>(lanes, colours, functions, maskLines);
    }
}

// PutFormatLanes in AVX2, a line's four lanes in one operation.
__attribute__((target("avx2"))) inline void Avx2PutLaneBits(uint64_t (&words)[kPenaltyLanes], uint64_t cells,
                                                            const uint64_t (&bits)[kPenaltyLanes]) {
    __m256i word = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    __m256i set = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits));
    word = _mm256_or_si256(_mm256_andnot_si256(_mm256_set1_epi64x(static_cast<long long>(cells)), word), set);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), word);
}

__attribute__((target("avx2"))) void Avx2PutFormatLanes(LaneLines& lanes, const FormatLineBits& cells,
                                                        const FormatLaneBits& bits) {
    int32_t side = lanes.side;
    for (int32_t k = 0; k < 9; ++k) Avx2PutLaneBits(lanes.words[k][0], cells.nearLines[k], bits.nearLines[k]);
    for (int32_t k = 0; k < 8; ++k) Avx2PutLaneBits(lanes.words[side - 8 + k][0], cells.farLines[k], bits.farLines[k]);
    int32_t at = side - 8, w = at >> 6, shift = at & 63;
    __m256i edge = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits.farEdge));
    uint64_t(&line)[kLineWords][kPenaltyLanes] = lanes.words[8];
    __m256i word = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line[w]));
    word = _mm256_or_si256(
        _mm256_andnot_si256(_mm256_set1_epi64x(static_cast<long long>(cells.farEdge << shift)), word),
        _mm256_slli_epi64(edge, shift));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(line[w]), word);
    if (shift > 64 - 8) {
        word = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line[w + 1]));
        word = _mm256_or_si256(
            _mm256_andnot_si256(_mm256_set1_epi64x(static_cast<long long>(cells.farEdge >> (64 - shift))), word),
            _mm256_srli_epi64(edge, 64 - shift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line[w + 1]), word);
    }
}

// 32 cells of bits, bit 0 the first, as 32 bytes of 0 and 1 at out: each
// byte of bits copied to eight bytes, each of those keeping its own bit.
__attribute__((target("avx2"))) inline void Avx2SpreadBits(uint32_t bits, uint8_t* out) {
    const __m256i byteOfCell = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bitOfCell = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
    __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), byteOfCell);
    __m256i colours = _mm256_min_epu8(_mm256_and_si256(spread, bitOfCell), _mm256_set1_epi8(1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), colours);
}

// The same as PlainWriteColours, 32 cells at a time: a row may run up to 31
// cells into the next, fewer than a row.
__attribute__((target("avx2"))) void Avx2WriteColours(const BitLines& rows, const BitLines& functions, int32_t mask,
                                                      ModuleMatrix& matrix) {
    int32_t side = matrix.side;
    int32_t words = LineWordCount(side);
    uint8_t* cells = matrix.cells.get();
    uint8_t lastRow[kPaddedSide];
    for (int32_t k = 0, phase = 0; k < side; ++k, cells += side, phase = phase + 1 == kMaskPeriod ? 0 : phase + 1) {
        uint8_t* out = k + 1 < side ? cells : lastRow;
        const MaskLine& inverted = kMaskRows[mask][phase];
        for (int32_t w = 0; w < words; ++w) {
            uint64_t colours = rows.words[k][w] ^ (inverted[w] & ~functions.words[k][w]);
            Avx2SpreadBits(static_cast<uint32_t>(colours), out + 64 * w);
            if (64 * w + 32 < side) Avx2SpreadBits(static_cast<uint32_t>(colours >> 32), out + 64 * w + 32);
        }
    }
    std::memcpy(cells - side, lastRow, static_cast<std::size_t>(side));
}
#endif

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

    explicit MaskTrials(SymbolLines& symbol)
        : rows(symbol.rows), columns(symbol.columns), functions(symbol.functions) {}

    // The format cells of the trial's mask, in both directions.
    void PutFormatInfo(int32_t level, int32_t mask) {
        PutFormatCells(rows, kFormatCellsOfRows, Formats().rows[level][mask]);
        PutFormatCells(columns, kFormatCellsOfColumns, Formats().columns[level][mask]);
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
    // in matrix.
    void WriteColours(int32_t level, int32_t mask, ModuleMatrix& matrix, MaskingInstructions instructions) {
        PutFormatCells(rows, kFormatCellsOfRows, Formats().rows[level][mask]);
#if defined(__x86_64__) || defined(__i386__)
        if (instructions == MaskingInstructions::kAvx2) return Avx2WriteColours(rows, functions, mask, matrix);
#endif
        (void)instructions;
        PlainWriteColours(rows, functions, mask, matrix);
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

    static void PutFormatLanes(LaneLines& lanes, const FormatLineBits& cells, const FormatLaneBits& bits,
                               MaskingInstructions instructions) {
#if defined(__x86_64__) || defined(__i386__)
        if (instructions == MaskingInstructions::kAvx2) return Avx2PutFormatLanes(lanes, cells, bits);
#endif
        (void)instructions;
        PlainPutFormatLanes(lanes, cells, bits);
    }

    static void PutMaskedLanes(LaneLines& lanes, const BitLines& colours, const BitLines& functions,
                               const LaneMaskLines::value_type& maskLines, MaskingInstructions instructions) {
#if defined(__x86_64__) || defined(__i386__)
        if (instructions == MaskingInstructions::kAvx2) return Avx2PutMaskedLanes(lanes, colours, functions, maskLines);
#endif
        (void)instructions;
        PlainPutMaskedLanes(lanes, colours, functions, maskLines);
    }

    // The trials four at a time, each in a lane of its own.
    void ScoresInLanes(int32_t level, MaskingInstructions instructions, LaneLines& rowLanes, LaneLines& columnLanes,
                       int32_t (&scores)[kMaskCount]) {
        for (int32_t first = 0; first < kMaskCount; first += kPenaltyLanes) {
            int32_t group = first / kPenaltyLanes;
            PutMaskedLanes(rowLanes, rows, functions, kLaneMaskRows[group], instructions);
            PutMaskedLanes(columnLanes, columns, functions, kLaneMaskColumns[group], instructions);
            PutFormatLanes(rowLanes, kFormatCellsOfRows, Formats().rowLanes[level][group], instructions);
            PutFormatLanes(columnLanes, kFormatCellsOfColumns, Formats().columnLanes[level][group], instructions);
            int32_t penalties[kPenaltyLanes];
            LanePenalties(rowLanes, columnLanes, penalties);
            for (int32_t j = 0; j < kPenaltyLanes; ++j) scores[first + j] = penalties[j];
        }
    }

    int32_t BestMaskInLanes(int32_t level, MaskingInstructions instructions, LaneLines& rowLanes,
                            LaneLines& columnLanes) {
        int32_t scores[kMaskCount];
        ScoresInLanes(level, instructions, rowLanes, columnLanes, scores);
        int32_t bestMask = 0;
        for (int32_t mask = 1; mask < kMaskCount; ++mask)
            if (scores[mask] < scores[bestMask]) bestMask = mask;
        return bestMask;
    }
};

}  // namespace

MaskingInstructions BestMaskingInstructions() {
    // The reading holds AVX2 on x86 only.
    return ThisCpu().avx2 ? MaskingInstructions::kAvx2 : MaskingInstructions::kPlain;
}

// Each trial scores the symbol as it would be written: function patterns,
// that mask's format information and the masked data. A tie keeps the lower
// mask.
int32_t WriteMaskedSymbol(SymbolLines& symbol, int32_t level, int32_t mask, ModuleMatrix& matrix, bool inLanes,
                          MaskingInstructions instructions) {
    MaskTrials trials(symbol);
    if (mask == kChooseMask) {
        if (inLanes) {
            LaneLines rowLanes, columnLanes;
            mask = trials.BestMaskInLanes(level, instructions, rowLanes, columnLanes);
        } else {
            BitLines maskedRows;
            mask = trials.BestMaskOneByOne(level, maskedRows);
        }
    }
    trials.WriteColours(level, mask, matrix, instructions);
    return mask;
}

void MaskTrialScores(SymbolLines& symbol, int32_t level, bool inLanes, MaskingInstructions instructions,
                     int32_t (&scores)[kMaskCount]) {
    MaskTrials trials(symbol);
    if (inLanes) {
        LaneLines rowLanes, columnLanes;
        trials.ScoresInLanes(level, instructions, rowLanes, columnLanes, scores);
    } else {
        BitLines maskedRows;
        for (int32_t mask = 0; mask < kMaskCount; ++mask)
            scores[mask] = trials.Score(level, mask, INT32_MAX, maskedRows);
    }
}
