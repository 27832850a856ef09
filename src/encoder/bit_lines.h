// A square matrix of colours at one bit per module, the form in which the
// mask trials are scored: each line (a row, or in a transposed copy a column)
// is three 64-bit words, so that whole lines are compared, masked and counted
// a word at a time.
#pragma once

#include <cstdint>

#include "encoder/module_matrix.h"

inline constexpr int32_t kLineWords = 3;                 // 192 bits hold the 177 cells of a line
inline constexpr int32_t kPaddedSide = 64 * kLineWords;  // lines in whole 64 x 64 blocks

// Cell j of line k is bit j % 64 of words[k][j / 64]. Bits and lines past
// side are 0 unless a function says otherwise; words past the blocks that
// hold the side are left as they were.
struct BitLines {
    int32_t side = 0;
    uint64_t words[kPaddedSide][kLineWords];

    bool Get(int32_t line, int32_t cell) const { return (words[line][cell >> 6] >> (cell & 63)) & 1; }
    void Put(int32_t line, int32_t cell, bool set) {
        uint64_t bit = uint64_t{1} << (cell & 63);
        uint64_t& word = words[line][cell >> 6];
        word = set ? word | bit : word & ~bit;
    }
};

// A symbol under construction: its colours by rows and by columns (line j of
// columns is column j), and its function cells, the same both ways.
struct SymbolLines {
    BitLines rows, columns, functions;
};

// The words that hold a line of side cells.
constexpr int32_t LineWordCount(int32_t side) { return (side + 63) / 64; }

// The bits of word w of a line that stand for cells below side.
constexpr uint64_t CellBits(int32_t side, int32_t w) {
    int32_t cells = side - 64 * w;
    return cells >= 64 ? ~uint64_t{0} : cells <= 0 ? 0 : (uint64_t{1} << cells) - 1;
}

// The rows of a matrix of cell codes (0/1 data, 5/6 function): colours (1
// dark) into colours, function cells into functions. Everything past side is
// marked function there, so that no mask ever touches it.
void PackRows(const ModuleMatrix& matrix, BitLines& colours, BitLines& functions);

// The instructions the transpose of larger sides takes: plain words, or
// AVX2 on x86 where the processor has it. Both give the same lines.
enum class LineInstructions { kPlain, kAvx2 };
LineInstructions BestLineInstructions();

// out becomes lines transposed: out's line j, cell k is line k, cell j, for
// the whole 64 x 64 blocks that hold the side; for a side of 32 or less,
// for the 32 x 32 corner, the rest of lines 0 to 31 cleared and lines 32 to
// 63 left as they were.
void Transpose(const BitLines& lines, BitLines& out, LineInstructions instructions = BestLineInstructions());
