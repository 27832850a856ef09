// The mask penalty computed on bit lines: the same score as the plain
// definition (runs of 6 or more in rows and columns, the dark proportion and
// the greedy cover of same-coloured rectangles), a word of cells at a time.
//
// MaskPenalty (masking.h) packs a matrix into bit lines and scores it here.
// The plain definition, a cell at a time, lives only in the tests
// (tests/unit/encoder_fast_paths_test.cpp), which check this form against it
// on thousands of random matrices. Scoring the eight mask trials is most of an
// encode's time, which is why this form exists: bench/README.md has the
// figures.
#pragma once

#include <cstdint>

#include "encoder/bit_lines.h"
#include "encoder/mask_patterns.h"

// The instructions the penalty is computed with: the baseline set, or that
// with POPCNT, BMI1 and BMI2 (on x86; elsewhere the target's own bit counts).
// Both give the same score.
enum class BitInstructions { kBaseline, kExtended };

// The extended set where this processor has it.
BitInstructions BestBitInstructions();

// The penalty of the colours held in rows, with columns their transpose.
// Both must have the same side; neither is changed.
int32_t BitPenalty(const BitLines& rows, const BitLines& columns,
                   BitInstructions instructions = BestBitInstructions());

// The same for the symbol with the mask applied to its data cells, given its
// masked rows and its unmasked columns with their function cells: the
// columns are masked as they are read. A score of limit or more may be
// returned as any value not below limit, found with less work.
int32_t MaskedBitPenalty(const BitLines& maskedRows, const BitLines& columns,
                         const BitLines& functionColumns, int32_t mask, int32_t limit);

// ---- Four masks side by side ------------------------------------------------

// The trials are independent, so four of them are scored at once, one per
// 64-bit lane of a vector: word w of line k of trial j is words[k][w][j].
// The runs and the dark proportion are counted in the lanes; the rectangle
// cover walks the four symbols' rows in lockstep, a lane with nothing left
// to do taking each step on empty words.
inline constexpr int32_t kPenaltyLanes = 4;
inline constexpr int32_t kMaxLineCells = 177;

// Cells past the side are 0, as in BitLines. One line more than the
// longest: the rectangle cover keeps the line after the last one free of
// nothing, so that its walk down stops there unasked.
struct LaneLines {
    int32_t side = 0;
    alignas(32) uint64_t words[kMaxLineCells + 1][kLineWords][kPenaltyLanes];
};

// Copies the lines of rows (side at most 177) into lane j of lanes.
void PutLane(LaneLines& lanes, int32_t j, const BitLines& rows);

// How the lanes are computed: with the compiler's generic vectors (NEON on
// ARM, pairs of SSE2 registers or plain words on x86), or with AVX2 on x86.
enum class LaneInstructions { kGeneric, kAvx2 };

// Whether the side-by-side trials beat the one-by-one ones here: on x86
// (64-bit and 32-bit, Linux and Windows) where the processor has AVX2,
// elsewhere always.
bool PenaltyLanesPay();
LaneInstructions BestLaneInstructions();

// The penalty of each of four symbols: rows holds their colours by rows,
// columns the same by columns, with the same side. Once the columns' runs are
// counted, the rectangle cover keeps its free cells in columns' words, so
// columns is of no further use.
void LanePenalties(const LaneLines& rows, LaneLines& columns,
                   int32_t (&penalties)[kPenaltyLanes],
                   LaneInstructions instructions = BestLaneInstructions());
