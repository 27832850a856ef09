#include "encoder/bit_penalty.h"

#include <bit>
#include <cstdlib>

namespace {

constexpr uint64_t kAllBits = ~uint64_t{0};

// A line of W words as one wide integer, cell t at bit t.
template <int W>
struct Line {
    uint64_t w[W];
};

template <int W>
Line<W> Load(const uint64_t* words) {
    Line<W> line;
    for (int k = 0; k < W; ++k) line.w[k] = words[k];
    return line;
}

// Cell t + s moves to t.
template <int W>
Line<W> ShiftDown(const Line<W>& x, int s) {
    Line<W> out;
    for (int k = 0; k < W; ++k) {
        out.w[k] = x.w[k] >> s;
        if (k + 1 < W) out.w[k] |= x.w[k + 1] << (64 - s);
    }
    return out;
}

// Cell t moves to t + 1.
template <int W>
Line<W> ShiftUpOne(const Line<W>& x) {
    Line<W> out;
    for (int k = 0; k < W; ++k) {
        out.w[k] = x.w[k] << 1;
        if (k > 0) out.w[k] |= x.w[k - 1] >> 63;
    }
    return out;
}

template <int W>
Line<W> And(const Line<W>& a, const Line<W>& b) {
    Line<W> out;
    for (int k = 0; k < W; ++k) out.w[k] = a.w[k] & b.w[k];
    return out;
}

template <int W>
int32_t Popcount(const Line<W>& x) {
    int32_t count = 0;
    for (int k = 0; k < W; ++k) count += std::popcount(x.w[k]);
    return count;
}

// The bits for cells 0 to count - 1.
template <int W>
Line<W> FirstCells(int32_t count) {
    Line<W> out;
    for (int k = 0; k < W; ++k) out.w[k] = CellBits(count, k);
    return out;
}

// ---- runs -------------------------------------------------------------------

// A run of L >= 6 equal cells leaves L - 5 consecutive bits in "six" (the
// cells that start 6 equal ones); adding 3 at the first of them makes L - 2.
template <int W>
int32_t RunsPenalty(const BitLines& lines) {
    int32_t side = lines.side;
    Line<W> pairs = FirstCells<W>(side - 1);  // cell t and t + 1 both exist
    int32_t penalty = 0;
    for (int32_t k = 0; k < side; ++k) {
        Line<W> x = Load<W>(lines.words[k]);
        Line<W> next = ShiftDown(x, 1);
        Line<W> equal;
        for (int i = 0; i < W; ++i) equal.w[i] = ~(x.w[i] ^ next.w[i]) & pairs.w[i];
        Line<W> three = And(equal, ShiftDown(equal, 1));
        Line<W> five = And(three, ShiftDown(three, 2));
        Line<W> six = And(five, ShiftDown(equal, 4));
        Line<W> earlier = ShiftUpOne(six);
        Line<W> firsts;
        for (int i = 0; i < W; ++i) firsts.w[i] = six.w[i] & ~earlier.w[i];
        penalty += Popcount(six) + 3 * Popcount(firsts);
    }
    return penalty;
}

// ---- dark proportion --------------------------------------------------------

template <int W>
int32_t DarkProportionPenalty(const BitLines& rows) {
    int32_t dark = 0;
    for (int32_t k = 0; k < rows.side; ++k) dark += Popcount(Load<W>(rows.words[k]));
    int32_t cells = rows.side * rows.side;
    int32_t percent = 100 * dark / cells;
    return 10 * (std::abs(percent - 50) / 5);
}

// ---- rectangles -------------------------------------------------------------

// The rectangle cover walks the cells in row-major order. A cell that no
// earlier rectangle covers starts one exactly when it and its right, lower
// and lower-right neighbours share its colour and are all uncovered; every
// other start only marks itself, which no later step can see. So the walk
// only visits those starts, found a row at a time from bit masks.
template <int W>
class RectangleCover {
public:
    explicit RectangleCover(const BitLines& rows) : rows_(rows), side_(rows.side) {
        for (int32_t r = 0; r < side_; ++r)
            for (int k = 0; k < W; ++k) covered_[r][k] = 0;
        cells_ = FirstCells<W>(side_);
    }

    int32_t Penalty() {
        int32_t penalty = 0;
        Line<W> pairs = FirstCells<W>(side_ - 1);
        for (int32_t r = 0; r + 1 < side_; ++r) {
            Line<W> starts = Starts(r, pairs);
            for (int k = 0; k < W; ++k)
                while (starts.w[k] != 0) {
                    int32_t c = 64 * k + std::countr_zero(starts.w[k]);
                    int32_t width = 0;
                    penalty += Grow(r, c, &width);
                    DropBelow(starts, c + width);
                }
        }
        return penalty;
    }

private:
    // Cells c of row r where the 2 x 2 block at (r, c) is of one colour and
    // wholly uncovered.
    Line<W> Starts(int32_t r, const Line<W>& pairs) const {
        Line<W> x = Load<W>(rows_.words[r]);
        Line<W> y = Load<W>(rows_.words[r + 1]);
        Line<W> xRight = ShiftDown(x, 1);
        Line<W> yRight = ShiftDown(y, 1);
        Line<W> coveredHere = Load<W>(covered_[r]);
        Line<W> coveredBelow = Load<W>(covered_[r + 1]);
        Line<W> coveredHereRight = ShiftDown(coveredHere, 1);
        Line<W> coveredBelowRight = ShiftDown(coveredBelow, 1);
        Line<W> starts;
        for (int k = 0; k < W; ++k) {
            uint64_t same = ~(x.w[k] ^ y.w[k]) & ~(x.w[k] ^ xRight.w[k]) & ~(y.w[k] ^ yRight.w[k]);
            uint64_t covered =
                coveredHere.w[k] | coveredBelow.w[k] | coveredHereRight.w[k] | coveredBelowRight.w[k];
            starts.w[k] = same & ~covered & pairs.w[k];
        }
        return starts;
    }

    // The uncovered cells of row r that have colour dark.
    uint64_t Available(int32_t r, int k, bool dark) const {
        uint64_t colour = dark ? rows_.words[r][k] : ~rows_.words[r][k];
        return colour & ~covered_[r][k] & cells_.w[k];
    }

    // How many available cells of row r follow one another from column c,
    // at most limit.
    int32_t RunFrom(int32_t r, int32_t c, bool dark, int32_t limit) const {
        int32_t run = 0;
        int k = c >> 6;
        uint64_t bits = Available(r, k, dark) >> (c & 63);
        int32_t inWord = 64 - (c & 63);
        while (true) {
            int32_t ones = std::countr_one(bits);
            if (ones > inWord) ones = inWord;
            run += ones;
            if (run >= limit) return limit;
            if (ones < inWord || ++k == W) return run;
            bits = Available(r, k, dark);
            inWord = 64;
        }
    }

    // The rectangle started at (r, c): as wide as the run to the right, then
    // down row by row while the column stays available, narrowing to each
    // next row's run; covers it and returns its penalty.
    int32_t Grow(int32_t r, int32_t c, int32_t* width) {
        bool dark = (rows_.words[r][c >> 6] >> (c & 63)) & 1;
        int32_t w = RunFrom(r, c, dark, side_);
        int32_t n = 1;
        while (r + n < side_) {
            int32_t f = RunFrom(r + n, c, dark, w);
            if (f <= 1) break;
            w = f;
            ++n;
        }
        for (int32_t row = r; row < r + n; ++row) Cover(row, c, w);
        *width = w;
        return 3 * (n - 1) * (w - 1);
    }

    void Cover(int32_t r, int32_t c, int32_t w) {
        for (int k = c >> 6; k < W && 64 * k < c + w; ++k) {
            int32_t from = c - 64 * k;
            uint64_t bits = CellBits(c + w - 64 * k, 0);
            if (from > 0) bits &= ~CellBits(from, 0);
            covered_[r][k] |= bits;
        }
    }

    static void DropBelow(Line<W>& starts, int32_t column) {
        for (int k = 0; k < W; ++k) starts.w[k] &= ~CellBits(column - 64 * k, 0);
    }

    const BitLines& rows_;
    int32_t side_;
    Line<W> cells_;
    uint64_t covered_[kPaddedSide][W];
};

template <int W>
int32_t Penalty(const BitLines& rows, const BitLines& columns) {
    return RunsPenalty<W>(rows) + RunsPenalty<W>(columns) + DarkProportionPenalty<W>(rows) +
           RectangleCover<W>(rows).Penalty();
}

}  // namespace

int32_t BitPenalty(const BitLines& rows, const BitLines& columns) {
    switch (LineWordCount(rows.side)) {
        case 1: return Penalty<1>(rows, columns);
        case 2: return Penalty<2>(rows, columns);
        default: return Penalty<3>(rows, columns);
    }
}
