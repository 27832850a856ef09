#include "encoder/bit_penalty.h"

#include <bit>
#include <cstdint>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "encoder/cpu_features.h"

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

// Everything below takes kPopcnt: it is built once for the baseline target
// and once, inlined into ExtendedPenaltyOf, for processors with POPCNT, BMI1
// and BMI2; BestBitInstructions picks one at run time.

// The set bits of x: one instruction where there is one, bit tricks where
// the baseline target lacks it.
template <bool kPopcnt>
inline int32_t CountBits(uint64_t x) {
    if constexpr (kPopcnt) return std::popcount(x);
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int32_t>((x * 0x0101010101010101) >> 56);
}

template <bool kPopcnt, int W>
int32_t Popcount(const Line<W>& x) {
    int32_t count = 0;
    for (int k = 0; k < W; ++k) count += CountBits<kPopcnt>(x.w[k]);
    return count;
}

// ---- runs -------------------------------------------------------------------

// A line is scored in windows of 64 cells that overlap by 6, so that every
// run of 6 is seen whole in one word. Window i starts at cell 58 i - 1 (the
// first at 0) and answers for the runs that reach 6 cells at cells 58 i to
// 58 i + 57, with the cell before them to tell a run's first six apart.
constexpr int32_t kWindowStride = 58;
constexpr int32_t kMaxWindows = 3;  // 177 - 5 cells can start a run of 6

struct RunWindow {
    int32_t first;       // the window's first cell
    uint64_t pairs;      // bit t: cells first + t and first + t + 1 are both in the line
    uint64_t answersFor; // bit t: the window scores a six starting at first + t
};

struct RunWindows {
    int32_t count = 0;
    RunWindow windows[kMaxWindows];

    explicit RunWindows(int32_t side) {
        for (int32_t i = 0; kWindowStride * i <= side - 6 && i < kMaxWindows; ++i) {
            RunWindow& window = windows[count++];
            window.first = i == 0 ? 0 : kWindowStride * i - 1;
            int32_t own = i == 0 ? 0 : 1;
            window.pairs = CellBits(side - 1 - window.first, 0) & (kAllBits >> 1);
            window.answersFor = CellBits(own + kWindowStride, 0) & ~CellBits(own, 0);
        }
    }
};

// 64 cells of a line from cell first on; the line is followed by a word of
// nothing.
inline uint64_t Cells64(const uint64_t* words, int32_t first) {
    int k = first >> 6, s = first & 63;
    uint64_t low = words[k] >> s;
    return s == 0 ? low : low | words[k + 1] << (64 - s);
}

template <bool kPopcnt>
inline int32_t CountFewBits(uint64_t bits) {
    if constexpr (kPopcnt) return std::popcount(bits);
    int32_t count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

// A run of L >= 6 equal cells leaves L - 5 consecutive bits in "six" (the
// cells that start 6 equal ones); adding 3 at the first of them makes L - 2.
// Lines gives the W words of line k by Load<W>(k, words).
template <bool kPopcnt, int W, typename Lines>
int32_t RunsPenalty(const Lines& lines, int32_t side) {
    RunWindows windows(side);
    int32_t penalty = 0;
    uint64_t line[kLineWords + 1] = {};
    for (int32_t k = 0; k < side; ++k) {
        lines.template Load<W>(k, line);
        for (int32_t i = 0; i < windows.count; ++i) {
            const RunWindow& window = windows.windows[i];
            uint64_t x = Cells64(line, window.first);
            uint64_t equal = ~(x ^ (x >> 1)) & window.pairs;
            uint64_t three = equal & (equal >> 1);
            uint64_t five = three & (three >> 2);
            uint64_t six = five & (equal >> 4);
            uint64_t firsts = six & ~(six << 1);
            penalty += CountFewBits<kPopcnt>(six & window.answersFor) +
                       3 * CountFewBits<kPopcnt>(firsts & window.answersFor);
        }
    }
    return penalty;
}

// The lines as they are.
struct PlainLines {
    const BitLines& lines;
    template <int W>
    void Load(int32_t k, uint64_t (&words)[kLineWords + 1]) const {
        for (int32_t w = 0; w < W; ++w) words[w] = lines.words[k][w];
    }
};

// The colours of columns with a mask applied to their data cells, made as
// they are read.
struct MaskedColumns {
    const BitLines& colours;
    const BitLines& functions;
    int32_t mask;
    template <int W>
    void Load(int32_t k, uint64_t (&words)[kLineWords + 1]) const {
        const MaskLine& inverted = MaskColumn(mask, k);
        for (int32_t w = 0; w < W; ++w)
            words[w] = colours.words[k][w] ^ (inverted[w] & ~functions.words[k][w]);
    }
};

// ---- dark proportion --------------------------------------------------------

template <bool kPopcnt, int W>
int32_t DarkProportionPenalty(const BitLines& rows) {
    int32_t dark = 0;
    for (int32_t k = 0; k < rows.side; ++k) dark += Popcount<kPopcnt>(Load<W>(rows.words[k]));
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
template <bool kPopcnt, int W>
class RectangleCover {
public:
    explicit RectangleCover(const BitLines& rows) : rows_(rows), side_(rows.side) {
        for (int32_t r = 0; r < side_; ++r) {
            for (int k = 0; k < W; ++k) free_[r][k] = CellBits(side_, k);
            free_[r][W] = free_[r][W + 1] = 0;
        }
    }

    // Row by row, word by word, the starts of a word are taken in rounds: in
    // each, the first start of every same-coloured run of free cells grows
    // its rectangle, all of them at once. Their columns do not meet, so the
    // order among them does not matter; a later start in the same run waits
    // for the next round, when what the first one covered is known. A run
    // that reaches the word's last bit is grown on its own. Once the sum
    // reaches limit it only grows, so the walk stops there.
    int32_t Penalty(int32_t limit) {
        int32_t penalty = 0;
        for (int32_t r = 0; r + 1 < side_ && penalty < limit; ++r) {
            Line<W> starts = Starts(r);
            for (int k = 0; k < W; ++k) {
                const uint64_t* colours = &rows_.words[r][k];
                uint64_t* free = &free_[r][k];
                for (uint64_t pending = starts.w[k]; pending != 0; pending &= *free) {
                    if ((pending & (pending - 1)) == 0) {
                        penalty += GrowAlone(r, k, colours, free, pending, starts);
                        continue;
                    }
                    // bit c: cells c - 1 and c are free and of one colour
                    uint64_t joins = ~(*colours ^ (*colours << 1)) & *free & (*free << 1);
                    uint64_t runs = FillRight(pending, joins);
                    uint64_t firsts = pending & ~((runs << 1) & joins);
                    if (k + 1 < W && (runs >> 63) != 0) {
                        uint64_t last = uint64_t{1} << (63 - std::countl_zero(firsts));
                        uint64_t flip = (*colours & last) ? 0 : kAllBits;
                        penalty += GrowAcross(r, 64 * k + std::countr_zero(last), flip);
                        for (int j = k + 1; j < W; ++j) starts.w[j] &= free_[r][j];
                        firsts &= ~last;
                        runs &= last - 1;
                    }
                    penalty += GrowTogether(colours, free, side_ - 1 - r, firsts, runs);
                }
            }
        }
        return penalty;
    }

private:
    // The one start left in word k of row r.
    int32_t GrowAlone(int32_t r, int k, const uint64_t* colours, uint64_t* free, uint64_t start,
                      Line<W>& starts) {
        uint64_t flip = (*colours & start) ? 0 : kAllBits;
        uint64_t ends = ~((*colours ^ flip) & *free) & (0 - start);
        if (ends != 0) return GrowInWord(colours, free, side_ - 1 - r, start, flip, ends & (0 - ends));
        int32_t penalty = GrowAcross(r, 64 * k + std::countr_zero(start), flip);
        for (int j = k + 1; j < W; ++j) starts.w[j] &= free_[r][j];
        return penalty;
    }

    // Cells c of row r where the 2 x 2 block at (r, c) is of one colour and
    // wholly uncovered. Cells past the side are never free.
    Line<W> Starts(int32_t r) const {
        const uint64_t* x = rows_.words[r];
        const uint64_t* y = rows_.words[r + 1];
        const uint64_t* freeHere = free_[r];
        const uint64_t* freeBelow = free_[r + 1];
        Line<W> starts;
        for (int k = 0; k < W; ++k) {
            uint64_t xRight = x[k] >> 1, yRight = y[k] >> 1;
            if (k + 1 < W) {
                xRight |= x[k + 1] << 63;
                yRight |= y[k + 1] << 63;
            }
            uint64_t freeRight = (freeHere[k] >> 1 | freeHere[k + 1] << 63) &
                                 (freeBelow[k] >> 1 | freeBelow[k + 1] << 63);
            uint64_t same = ~(x[k] ^ y[k]) & ~(x[k] ^ xRight) & ~(y[k] ^ yRight);
            starts.w[k] = same & freeHere[k] & freeBelow[k] & freeRight;
        }
        return starts;
    }

    // The free cells of row r from column c on that have the colour whose
    // complement mask is flip (0 for dark, all ones for light). The word
    // after a row's last is never free, so it may be read whatever it holds.
    uint64_t Window(int32_t r, int32_t c, uint64_t flip) const {
        int k = c >> 6, s = c & 63;
        const uint64_t* x = rows_.words[r];
        const uint64_t* f = free_[r];
        uint64_t low = ((x[k] ^ flip) & f[k]) >> s;
        uint64_t high = (((x[k + 1] ^ flip) & f[k + 1]) << 1) << (63 - s);
        return low | high;
    }

    // How many free cells of the colour follow one another in row r from
    // column c, at most limit.
    int32_t RunFrom(int32_t r, int32_t c, uint64_t flip, int32_t limit) const {
        int32_t run = std::countr_one(Window(r, c, flip));
        while (run < limit && run % 64 == 0 && run > 0) {
            int32_t more = std::countr_one(Window(r, c + run, flip));
            run += more;
            if (more < 64) break;
        }
        return run < limit ? run : limit;
    }

    // A rectangle whose first row, from start up to end (exclusive), ends
    // inside one word, as nearly all do: every later row only narrows it, so
    // it stays in that word. Row by row downward while the start's column
    // stays free and of its colour, the first cell that breaks the run is the
    // lowest bit of what is missing there, or end itself. colours and free
    // are the word in the first row; rowsBelow rows follow it. Covers the
    // rectangle and returns its penalty.
    static int32_t GrowInWord(const uint64_t* colours, uint64_t* free, int32_t rowsBelow,
                              uint64_t start, uint64_t flip, uint64_t end) {
        uint64_t columns = end - start;
        uint64_t narrowest = start << 1;  // a run of one cell ends here
        int32_t n = 1;
        for (; n <= rowsBelow; ++n) {
            const uint64_t* colour = colours + n * kLineWords;
            uint64_t missing = (~((*colour ^ flip) & free[n * (W + 2)]) & columns) | end;
            uint64_t breaks = missing & (0 - missing);
            if (breaks <= narrowest) break;
            end = breaks;
            columns = end - start;
        }
        for (int32_t row = 0; row < n; ++row) free[row * (W + 2)] &= ~columns;
        int32_t w = std::countr_zero(end) - std::countr_zero(start);
        return 3 * (n - 1) * (w - 1);
    }

    // The cells reachable from seeds by moving to higher bits across joins
    // (bit c: c joins c - 1), seeds included. With the seeds taken out of the
    // joins, a carry injected just above each seed runs to the first cell
    // that does not join, or to the next seed, which goes on from there.
    static uint64_t FillRight(uint64_t seeds, uint64_t joins) {
        uint64_t inner = joins & ~seeds;
        return seeds | (inner & ~(inner + (seeds << 1)));
    }

    // The cells of the intervals that begin at the given starts, out of all
    // intervals (which begin at allStarts). Intervals are separated by a
    // missing cell or by the next one's start, so a carry injected just
    // right of each start runs exactly to its interval's end.
    static uint64_t IntervalsOf(uint64_t starts, uint64_t intervals, uint64_t allStarts) {
        uint64_t inner = intervals & ~allStarts;
        return (inner & ~(inner + (starts << 1))) | starts;
    }

    // Grows the rectangles of one word's starts together, each from its start
    // across its interval of the start's row. Row by row downward, a
    // rectangle goes on while the cell below its start and the one right of
    // that are free and match the colour above, narrowing to the run found
    // there; one that stops is covered with the rows it has and its width.
    // colours and free are the word in the first row; rowsBelow rows follow.
    static int32_t GrowTogether(const uint64_t* colours, uint64_t* free, int32_t rowsBelow,
                                uint64_t starts, uint64_t intervals) {
        int32_t penalty = 0;
        int32_t n = 1;
        for (; starts != 0 && n <= rowsBelow; ++n) {
            uint64_t below = colours[n * kLineWords];
            uint64_t matching = ~(below ^ *colours) & free[n * (W + 2)] & intervals;
            uint64_t going = starts & matching;
            uint64_t inner = matching & ~starts;
            uint64_t runs = inner & ~(inner + (going << 1));  // right of each start
            uint64_t alive = going & (runs >> 1);
            uint64_t stopped = starts & ~alive;
            if (stopped != 0)
                penalty += Retire(free, n, IntervalsOf(stopped, intervals, starts), stopped);
            starts = alive;
            intervals = runs | alive;
        }
        if (starts != 0) penalty += Retire(free, n, intervals, starts);
        return penalty;
    }

    // Covers the rectangles of rows cells (their starts' bits in starts) in
    // the first rows rows and returns 3 (rows - 1) (width - 1) for each.
    // One rectangle, as is usual, spans its lowest to its highest bit.
    static int32_t Retire(uint64_t* free, int32_t rows, uint64_t cells, uint64_t starts) {
        for (int32_t row = 0; row < rows; ++row) free[row * (W + 2)] &= ~cells;
        int32_t widthsLessOne = (starts & (starts - 1)) == 0
                                    ? 63 - std::countl_zero(cells) - std::countr_zero(cells)
                                    : CountBits<kPopcnt>(cells) - CountBits<kPopcnt>(starts);
        return 3 * (rows - 1) * widthsLessOne;
    }

    // The general rectangle started at (r, c), for one whose first row runs
    // into the next word.
    int32_t GrowAcross(int32_t r, int32_t c, uint64_t flip) {
        int32_t w = RunFrom(r, c, flip, side_);
        int32_t n = 1;
        while (r + n < side_) {
            int32_t f = RunFrom(r + n, c, flip, w);
            if (f <= 1) break;
            w = f;
            ++n;
        }
        Cover(r, n, c, w);
        return 3 * (n - 1) * (w - 1);
    }

    // Takes columns c to c + w - 1 of rows r to r + n - 1 out of the free
    // cells, a word at a time.
    void Cover(int32_t r, int32_t n, int32_t c, int32_t w) {
        for (int32_t column = c; column < c + w;) {
            int32_t s = column & 63;
            int32_t count = c + w - column < 64 - s ? c + w - column : 64 - s;
            uint64_t bits = (count == 64 ? kAllBits : (uint64_t{1} << count) - 1) << s;
            for (int32_t row = r; row < r + n; ++row) free_[row][column >> 6] &= ~bits;
            column += count;
        }
    }

    const BitLines& rows_;
    int32_t side_;
    uint64_t free_[kPaddedSide][W + 2];  // two words of nothing after each line
};

// Every term is non-negative, so a sum that reaches limit is returned as it
// stands: the caller only needs to know that the score is not below limit.
// Without kRectangles the rectangle cover is left out.
template <bool kPopcnt, int W, typename Columns, bool kRectangles>
int32_t Penalty(const BitLines& rows, const Columns& columns, int32_t limit) {
    int32_t penalty = RunsPenalty<kPopcnt, W>(PlainLines{rows}, rows.side) +
                      RunsPenalty<kPopcnt, W>(columns, rows.side) +
                      DarkProportionPenalty<kPopcnt, W>(rows);
    if (!kRectangles || penalty >= limit) return penalty;
    return penalty + RectangleCover<kPopcnt, W>(rows).Penalty(limit - penalty);
}

template <bool kPopcnt, typename Columns, bool kRectangles = true>
int32_t PenaltyOf(const BitLines& rows, const Columns& columns, int32_t limit) {
    switch (LineWordCount(rows.side)) {
        case 1: return Penalty<kPopcnt, 1, Columns, kRectangles>(rows, columns, limit);
        case 2: return Penalty<kPopcnt, 2, Columns, kRectangles>(rows, columns, limit);
        default: return Penalty<kPopcnt, 3, Columns, kRectangles>(rows, columns, limit);
    }
}

// The whole computation inlined into one function built for the extended
// instructions, so that every count and shift in it can use them. On x86
// (64-bit and 32-bit alike) they are an extension that the processor is asked
// about at run time; elsewhere (ARM) every processor counts bits in a few
// instructions, so the extended form is the only one used.
#if defined(__x86_64__) || defined(__i386__)
#define PALVIX_EXTENDED_TARGET __attribute__((flatten, target("popcnt,bmi,bmi2")))
#else
#define PALVIX_EXTENDED_TARGET __attribute__((flatten))
#endif

template <typename Columns, bool kRectangles = true>
PALVIX_EXTENDED_TARGET int32_t ExtendedPenaltyOf(const BitLines& rows, const Columns& columns,
                                                 int32_t limit) {
    return PenaltyOf<true, Columns, kRectangles>(rows, columns, limit);
}

template <typename Columns, bool kRectangles = true>
int32_t PenaltyWith(BitInstructions instructions, const BitLines& rows, const Columns& columns,
                    int32_t limit) {
    return instructions == BitInstructions::kExtended
               ? ExtendedPenaltyOf<Columns, kRectangles>(rows, columns, limit)
               : PenaltyOf<false, Columns, kRectangles>(rows, columns, limit);
}

// ---- rectangles of four symbols side by side -------------------------------

// Four words, one per lane; the compiler maps the operations to the widest
// vectors the function is built for. Every function that takes or returns
// them by value is inlined into the two built below (PALVIX_LANES_INLINE),
// so no call passes them in a way that differs between targets (which is
// what -Wpsabi warns of): code built with AVX2 passes them in a register,
// code built without it in memory. GCC's flatten alone would do, but clang
// keeps a call whose lanes cross that boundary and passes them wrongly.
// The few helpers built for AVX2 itself take and give them by reference.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint64_t Lanes __attribute__((vector_size(32)));

#define PALVIX_LANES_INLINE __attribute__((always_inline)) inline

PALVIX_LANES_INLINE Lanes Splat(uint64_t x) { return Lanes{x, x, x, x}; }

#if defined(__x86_64__) || defined(__i386__)
typedef long long TestLanes __attribute__((vector_size(32)));

// One VPTEST; only ever inlined into the AVX2 build below. The lanes come by
// reference, as a call from code without AVX may not pass them by value.
__attribute__((target("avx"))) inline bool AnyByTest(const Lanes& v) {
    return !__builtin_ia32_ptestz256(reinterpret_cast<TestLanes>(v), reinterpret_cast<TestLanes>(v));
}

// The set bits of each byte of every lane, in that byte, with AVX2: a
// nibble at a time by table. Only ever inlined into the AVX2 build below,
// as are the two after it; like AnyByTest they take and give their lanes by
// reference, which is the same in code built with AVX2 and without.
__attribute__((target("avx2"))) inline void ByteCountsByTable(const Lanes& x, Lanes& counts) {
    const __m256i bitsOfNibble = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                                  2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    __m256i v = reinterpret_cast<__m256i>(x);
    __m256i low = _mm256_and_si256(v, lowNibbles);
    __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibbles);
    counts = reinterpret_cast<Lanes>(
        _mm256_add_epi8(_mm256_shuffle_epi8(bitsOfNibble, low), _mm256_shuffle_epi8(bitsOfNibble, high)));
}

// The sum of the bytes of each lane, by VPSADBW.
__attribute__((target("avx2"))) inline void SumBytesBySad(const Lanes& x, Lanes& sums) {
    sums = reinterpret_cast<Lanes>(_mm256_sad_epu8(reinterpret_cast<__m256i>(x), _mm256_setzero_si256()));
}

// The same for ones, plus three times the set bits of threes.
__attribute__((target("avx2"))) inline void WeightedByteCountsByTable(const Lanes& ones, const Lanes& threes,
                                                                     Lanes& counts) {
    const __m256i bitsOfNibble = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                                  2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i threeTimes = _mm256_setr_epi8(0, 3, 3, 6, 3, 6, 6, 9, 3, 6, 6, 9, 6, 9, 9, 12, 0, 3, 3,
                                                6, 3, 6, 6, 9, 3, 6, 6, 9, 6, 9, 9, 12);
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    __m256i o = reinterpret_cast<__m256i>(ones), t = reinterpret_cast<__m256i>(threes);
    __m256i oLow = _mm256_shuffle_epi8(bitsOfNibble, _mm256_and_si256(o, lowNibbles));
    __m256i oHigh = _mm256_shuffle_epi8(bitsOfNibble, _mm256_and_si256(_mm256_srli_epi16(o, 4), lowNibbles));
    __m256i tLow = _mm256_shuffle_epi8(threeTimes, _mm256_and_si256(t, lowNibbles));
    __m256i tHigh = _mm256_shuffle_epi8(threeTimes, _mm256_and_si256(_mm256_srli_epi16(t, 4), lowNibbles));
    counts = reinterpret_cast<Lanes>(
        _mm256_add_epi8(_mm256_add_epi8(oLow, oHigh), _mm256_add_epi8(tLow, tHigh)));
}

// The lanes that an AVX2 helper above gives by reference, as a value.
template <typename Helper, typename... Arguments>
PALVIX_LANES_INLINE Lanes GivenBy(Helper helper, const Arguments&... arguments) {
    Lanes result;
    helper(arguments..., result);
    return result;
}

// sums += factor times the set bits of each lane of x; the counts are below
// 2^32, so they are multiplied as 32-bit numbers.
__attribute__((target("avx2"))) inline void AddCountsTimes(Lanes& sums, const Lanes& x, uint32_t factor) {
    Lanes bytes, counts;
    ByteCountsByTable(x, bytes);
    SumBytesBySad(bytes, counts);
    __m256i added = _mm256_mul_epu32(reinterpret_cast<__m256i>(counts),
                                     _mm256_set1_epi32(static_cast<int32_t>(factor)));
    sums = reinterpret_cast<Lanes>(_mm256_add_epi64(reinterpret_cast<__m256i>(sums), added));
}
#endif

// Whether any lane holds a set bit: in the AVX2 build by the vector test
// instruction, otherwise by folding the lanes.
template <bool kAvx2>
PALVIX_LANES_INLINE bool Any(Lanes v) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kAvx2) return AnyByTest(v);
#endif
    return ((v[0] | v[1]) | (v[2] | v[3])) != 0;
}

// The same walk as RectangleCover, for four symbols in lockstep: each step
// is taken in every lane, and a lane with nothing left to do takes it on
// empty words, which changes nothing. The rectangle of a run of starts that
// reaches the next word (a few hundred in a version 40 symbol) is grown in
// that word pair, in all lanes at once; the rare one whose first row reaches
// a third word is grown a lane at a time.
template <int W, bool kAvx2>
class LaneRectangleCover {
public:
    // The free cells are kept in free's words, whatever they held; in the
    // line after the last nothing is free, so every walk down ends there.
    LaneRectangleCover(const LaneLines& lines, LaneLines& free)
        : lines_(lines), free_(free.words), side_(lines.side) {
        for (int32_t r = 0; r < side_; ++r)
            for (int k = 0; k < W; ++k) SetFree(r, k, Splat(CellBits(side_, k)));
        for (int k = 0; k < W; ++k) SetFree(side_, k, Lanes{});
    }

    void Penalties(int32_t (&penalties)[kPenaltyLanes]) {
        for (int32_t& penalty : penalty_) penalty = 0;
        penaltySums_ = Lanes{};
        for (int32_t r = 0; r + 1 < side_; ++r) {
            Lanes starts[W];
            Starts(r, starts);
            for (int k = 0; k < W; ++k) {
                Lanes colours = Colours(r, k);
                for (Lanes pending = starts[k]; Any<kAvx2>(pending); pending &= Free(r, k)) {
                    Lanes free = Free(r, k);
                    Lanes joins = ~(colours ^ (colours << 1)) & free & (free << 1);
                    Lanes runs = FillRight(pending, joins);
                    Lanes firsts = pending & ~((runs << 1) & joins);
                    if (k + 1 < W) {
                        Lanes across = runs >> 63;
                        if (Any<kAvx2>(across)) GrowAcrossLanes(r, k, across, firsts, runs, starts);
                    }
                    GrowTogether(r, k, firsts, runs);
                }
            }
        }
        for (int32_t j = 0; j < kPenaltyLanes; ++j)
            penalties[j] = penalty_[j] + static_cast<int32_t>(penaltySums_[j]);
    }

private:
    PALVIX_LANES_INLINE Lanes Colours(int32_t r, int k) const {
        Lanes x;
        __builtin_memcpy(&x, lines_.words[r][k], sizeof x);
        return x;
    }

    // Word k of row r of the free cells; past the words nothing is free.
    PALVIX_LANES_INLINE Lanes Free(int32_t r, int k) const {
        Lanes x;
        __builtin_memcpy(&x, free_[r][k], sizeof x);
        return x;
    }

    PALVIX_LANES_INLINE void SetFree(int32_t r, int k, Lanes x) { __builtin_memcpy(free_[r][k], &x, sizeof x); }

    // As RectangleCover::Starts, in every lane.
    PALVIX_LANES_INLINE void Starts(int32_t r, Lanes (&starts)[W]) const {
        for (int k = 0; k < W; ++k) {
            Lanes x = Colours(r, k), y = Colours(r + 1, k);
            Lanes xRight = x >> 1, yRight = y >> 1;
            if (k + 1 < W) {
                xRight |= Colours(r, k + 1) << 63;
                yRight |= Colours(r + 1, k + 1) << 63;
            }
            Lanes freeRight = (Free(r, k) >> 1) & (Free(r + 1, k) >> 1);
            if (k + 1 < W) freeRight |= (Free(r, k + 1) << 63) & (Free(r + 1, k + 1) << 63);
            Lanes same = ~(x ^ y) & ~(x ^ xRight) & ~(y ^ yRight);
            starts[k] = same & Free(r, k) & Free(r + 1, k) & freeRight;
        }
    }

    PALVIX_LANES_INLINE static Lanes FillRight(Lanes seeds, Lanes joins) {
        Lanes inner = joins & ~seeds;
        return seeds | (inner & ~(inner + (seeds << 1)));
    }

    PALVIX_LANES_INLINE static Lanes IntervalsOf(Lanes starts, Lanes intervals, Lanes allStarts) {
        Lanes inner = intervals & ~allStarts;
        return (inner & ~(inner + (starts << 1))) | starts;
    }

    // As RectangleCover::GrowTogether, in every lane.
    PALVIX_LANES_INLINE void GrowTogether(int32_t r, int k, Lanes starts, Lanes intervals) {
        if (!Any<kAvx2>(starts)) return;
        Lanes colours = Colours(r, k);
        for (int32_t n = 1;; ++n) {
            Lanes matching = ~(Colours(r + n, k) ^ colours) & Free(r + n, k) & intervals;
            Lanes going = starts & matching;
            Lanes inner = matching & ~starts;
            Lanes runs = inner & ~(inner + (going << 1));  // right of each start
            Lanes alive = going & (runs >> 1);
            Lanes stopped = starts & ~alive;
            if (Any<kAvx2>(stopped)) {
                Retire(r, k, n, IntervalsOf(stopped, intervals, starts), stopped);
                if (!Any<kAvx2>(alive)) return;
            }
            starts = alive;
            intervals = runs | alive;
        }
    }

    // Covers the cells of word k in rows r to r + rows - 1 and adds
    // 3 (rows - 1) (width - 1) for each rectangle, whose starts are given:
    // each start is one of its rectangle's cells, so the widths less one are
    // the cells that are not starts.
    PALVIX_LANES_INLINE void Retire(int32_t r, int k, int32_t rows, Lanes cells, Lanes starts) {
        for (int32_t row = 0; row < rows; ++row) SetFree(r + row, k, Free(r + row, k) & ~cells);
        if (rows == 1) return;
        AddCounts(static_cast<uint32_t>(3 * (rows - 1)), cells & ~starts);
    }

    // Adds factor times the set bits of each lane to its penalty.
    PALVIX_LANES_INLINE void AddCounts(uint32_t factor, Lanes x) {
#if defined(__x86_64__) || defined(__i386__)
        if constexpr (kAvx2) return AddCountsTimes(penaltySums_, x, factor);
#endif
        for (int32_t j = 0; j < kPenaltyLanes; ++j)
            penalty_[j] += static_cast<int32_t>(factor) * std::popcount(uint64_t{x[j]});
    }

    // The run of starts in the lanes marked in across (1 there) reaches the
    // next word: the last start of word k grows on its own, as in
    // RectangleCover, in all those lanes at once. Nearly every such rectangle
    // ends in the next word, so it is kept as its columns in words k and
    // k + 1; one whose first row runs further is grown a lane at a time.
    PALVIX_LANES_INLINE void GrowAcrossLanes(int32_t r, int k, Lanes across, Lanes& firsts, Lanes& runs,
                         Lanes (&starts)[W]) {
        Lanes last = HighestBit(firsts) & (0 - across);
        Lanes flip = Mask((Colours(r, k) & last) == 0);  // all ones for a light start
        Lanes low = Splat(kAllBits), high = Splat(kAllBits);
        RunFromStart(r, k, last, flip, low, high);
        Lanes grown = last;
        if (k + 2 < W) {
            Lanes further = high >> 63;
            if (Any<kAvx2>(further)) {
                for (int32_t j = 0; j < kPenaltyLanes; ++j) {
                    if (further[j] == 0) continue;
                    penalty_[j] += GrowAcross(j, r, 64 * k + std::countr_zero(uint64_t{last[j]}),
                                              flip[j]);
                }
                grown &= further - 1;
                low &= further - 1;
                high &= further - 1;
            }
        }
        GrowInTwoWords(r, k, grown, flip, low, high);
        for (int w = k + 1; w < W; ++w) starts[w] &= Free(r, w);
        firsts &= ~last;
        runs &= last - 1;
    }

    // The highest set bit of each lane.
    PALVIX_LANES_INLINE static Lanes HighestBit(Lanes x) {
        for (int shift = 1; shift < 64; shift <<= 1) x |= x >> shift;
        return x & ~(x >> 1);
    }

    // All ones in the lanes where a comparison holds, as lanes.
    template <typename Comparison>
    PALVIX_LANES_INLINE static Lanes Mask(Comparison holds) {
        return reinterpret_cast<Lanes>(holds);
    }

    // Narrows low and high (the columns in words k and k + 1) to the free
    // cells of row that have the colour whose complement is flip and follow
    // start (a bit of word k) without a gap; a carry added at start runs
    // along them.
    PALVIX_LANES_INLINE void RunFromStart(int32_t row, int k, Lanes start, Lanes flip, Lanes& low, Lanes& high) const {
        Lanes matchLow = (Colours(row, k) ^ flip) & Free(row, k) & low;
        low = matchLow & ~(matchLow + start);
        Lanes carry = low >> 63;
        Lanes matchHigh = (Colours(row, k + 1) ^ flip) & Free(row, k + 1) & high;
        high = matchHigh & ~(matchHigh + carry);
    }

    // Grows the rectangles of the given starts (one lane each, bits of word
    // k) whose first row's columns are low and high, down the rows while two
    // or more of their columns go on, as GrowAcross does.
    PALVIX_LANES_INLINE void GrowInTwoWords(int32_t r, int k, Lanes starts, Lanes flip, Lanes low, Lanes high) {
        if (!Any<kAvx2>(starts)) return;
        Lanes alive = Mask(starts != 0);
        for (int32_t n = 1;; ++n) {
            Lanes nextLow = low, nextHigh = high;
            RunFromStart(r + n, k, starts, flip, nextLow, nextHigh);
            Lanes going = alive & Mask((nextHigh | (nextLow & (nextLow - 1))) != 0);
            Lanes stopped = alive & ~going;
            if (Any<kAvx2>(stopped)) {
                RetireInTwoWords(r, k, n, low & stopped, high & stopped, starts);
                if (!Any<kAvx2>(going)) return;
            }
            low = nextLow & going;
            high = nextHigh & going;
            alive = going;
        }
    }

    // Covers columns low and high of words k and k + 1 in rows r to
    // r + rows - 1 and adds 3 (rows - 1) (width - 1) for each rectangle, of
    // which start is one column.
    PALVIX_LANES_INLINE void RetireInTwoWords(int32_t r, int k, int32_t rows, Lanes low, Lanes high, Lanes start) {
        for (int32_t row = 0; row < rows; ++row) {
            SetFree(r + row, k, Free(r + row, k) & ~low);
            SetFree(r + row, k + 1, Free(r + row, k + 1) & ~high);
        }
        if (rows == 1) return;
        uint32_t factor = static_cast<uint32_t>(3 * (rows - 1));
        AddCounts(factor, low & ~start);
        AddCounts(factor, high);
    }

    // As RectangleCover::Window, in lane j; cells past the words are never
    // free.
    uint64_t Window(int32_t j, int32_t r, int32_t c, uint64_t flip) const {
        int k = c >> 6, s = c & 63;
        if (k >= W) return 0;
        uint64_t low = ((lines_.words[r][k][j] ^ flip) & free_[r][k][j]) >> s;
        if (k + 1 >= W) return low;
        uint64_t high = (((lines_.words[r][k + 1][j] ^ flip) & free_[r][k + 1][j]) << 1) << (63 - s);
        return low | high;
    }

    int32_t RunFrom(int32_t j, int32_t r, int32_t c, uint64_t flip, int32_t limit) const {
        int32_t run = std::countr_one(Window(j, r, c, flip));
        while (run < limit && run % 64 == 0 && run > 0) {
            int32_t more = std::countr_one(Window(j, r, c + run, flip));
            run += more;
            if (more < 64) break;
        }
        return run < limit ? run : limit;
    }

    int32_t GrowAcross(int32_t j, int32_t r, int32_t c, uint64_t flip) {
        int32_t w = RunFrom(j, r, c, flip, side_);
        int32_t n = 1;
        while (r + n < side_) {
            int32_t f = RunFrom(j, r + n, c, flip, w);
            if (f <= 1) break;
            w = f;
            ++n;
        }
        for (int32_t column = c; column < c + w;) {
            int32_t s = column & 63;
            int32_t count = c + w - column < 64 - s ? c + w - column : 64 - s;
            uint64_t bits = (count == 64 ? kAllBits : (uint64_t{1} << count) - 1) << s;
            for (int32_t row = r; row < r + n; ++row) free_[row][column >> 6][j] &= ~bits;
            column += count;
        }
        return 3 * (n - 1) * (w - 1);
    }

    const LaneLines& lines_;
    uint64_t (*free_)[kLineWords][kPenaltyLanes];
    int32_t side_;
    int32_t penalty_[kPenaltyLanes];
    Lanes penaltySums_;  // more of each lane's penalty, summed in the vector where that pays
};

// The set bits of each byte of every lane, in that byte.
template <bool kAvx2>
PALVIX_LANES_INLINE Lanes ByteCounts(Lanes x) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kAvx2) return GivenBy(ByteCountsByTable, x);
#endif
    x = x - ((x >> 1) & Splat(0x5555555555555555));
    x = (x & Splat(0x3333333333333333)) + ((x >> 2) & Splat(0x3333333333333333));
    return (x + (x >> 4)) & Splat(0x0F0F0F0F0F0F0F0F);
}

// The sum of the bytes of each lane (at most 8 x 255), pairs of bytes first.
template <bool kAvx2>
PALVIX_LANES_INLINE Lanes SumBytes(Lanes x) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kAvx2) return GivenBy(SumBytesBySad, x);
#endif
    x = (x & Splat(0x00FF00FF00FF00FF)) + ((x >> 8) & Splat(0x00FF00FF00FF00FF));
    x += x >> 16;
    x += x >> 32;
    return x & Splat(0xFFFF);
}

// The set bits of each byte of ones plus three times those of threes, in
// that byte.
template <bool kAvx2>
PALVIX_LANES_INLINE Lanes WeightedByteCounts(Lanes ones, Lanes threes) {
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (kAvx2) return GivenBy(WeightedByteCountsByTable, ones, threes);
#endif
    Lanes counts = ByteCounts<kAvx2>(threes);
    return ByteCounts<kAvx2>(ones) + counts + (counts << 1);
}

// A window adds at most 14 to a byte: 8 sixes, and three times the firsts of
// runs, which begin 6 or more cells apart, so 2 at most. The bytes are summed
// into the lanes once every so many windows, before they can pass 255.
constexpr int32_t kWindowsPerSum = 255 / 14;

// The bytes that the window of x adds: its sixes once each and its runs'
// firsts three times.
template <bool kAvx2>
PALVIX_LANES_INLINE Lanes WindowBytes(Lanes x, const RunWindow& window) {
    Lanes equal = ~(x ^ (x >> 1)) & Splat(window.pairs);
    Lanes three = equal & (equal >> 1);
    Lanes five = three & (three >> 2);
    Lanes six = five & (equal >> 4);
    Lanes firsts = six & ~(six << 1);
    Lanes answersFor = Splat(window.answersFor);
    return WeightedByteCounts<kAvx2>(six & answersFor, firsts & answersFor);
}

// Lines of 32 cells or fewer (versions 1 to 3), two to a window: line k in
// the low half of a word, line k + 1 in the high half. No run reaches from
// one half into the other, as the pair of cells where they meet is not in
// the window's pairs. Every window's bytes are summed at once: there are 16
// at most, fewer than kWindowsPerSum.
template <bool kAvx2>
PALVIX_LANES_INLINE Lanes PairedRunsPenalty(const LaneLines& lines) {
    uint64_t inLine = CellBits(lines.side - 1, 0);  // pairs of cells both in the line
    RunWindow two{0, inLine | inLine << 32, kAllBits};
    RunWindow one{0, inLine, kAllBits};
    Lanes bytes{};
    int32_t k = 0;
    for (; k + 1 < lines.side; k += 2) {
        Lanes low, high;
        __builtin_memcpy(&low, lines.words[k][0], sizeof low);
        __builtin_memcpy(&high, lines.words[k + 1][0], sizeof high);
        bytes += WindowBytes<kAvx2>(low | (high << 32), two);
    }
    if (k < lines.side) {
        Lanes last;
        __builtin_memcpy(&last, lines.words[k][0], sizeof last);
        bytes += WindowBytes<kAvx2>(last, one);
    }
    return SumBytes<kAvx2>(bytes);
}

// As RunsPenalty, in every lane. The first window is a line's first word as
// it stands, and the only one of every line of 63 cells or fewer.
template <int W, bool kAvx2>
PALVIX_LANES_INLINE Lanes LaneRunsPenalty(const LaneLines& lines) {
    RunWindows windows(lines.side);
    if (windows.count == 0) return Lanes{};
    if (W == 1 && lines.side <= 32) return PairedRunsPenalty<kAvx2>(lines);
    int32_t linesPerSum = kWindowsPerSum / windows.count;
    Lanes penalty{};
    Lanes line[W + 1];
    line[W] = Lanes{};  // the word of nothing after the line
    for (int32_t first = 0; first < lines.side; first += linesPerSum) {
        int32_t end = first + linesPerSum < lines.side ? first + linesPerSum : lines.side;
        Lanes bytes{};
        for (int32_t k = first; k < end; ++k) {
            __builtin_memcpy(&line[0], lines.words[k][0], sizeof(Lanes));
            bytes += WindowBytes<kAvx2>(line[0], windows.windows[0]);
            if (windows.count == 1) continue;
            for (int w = 1; w < W; ++w) __builtin_memcpy(&line[w], lines.words[k][w], sizeof(Lanes));
            for (int32_t i = 1; i < windows.count; ++i) {
                const RunWindow& window = windows.windows[i];
                int q = window.first >> 6, s = window.first & 63;  // s is never 0 here
                bytes += WindowBytes<kAvx2>((line[q] >> s) | (line[q + 1] << (64 - s)), window);
            }
        }
        penalty += SumBytes<kAvx2>(bytes);
    }
    return penalty;
}

// The dark cells of each lane; a row's byte counts stay below 256.
template <int W, bool kAvx2>
PALVIX_LANES_INLINE Lanes LaneDarkCount(const LaneLines& rows) {
    Lanes dark{};
    for (int32_t k = 0; k < rows.side; ++k) {
        Lanes counts{};
        for (int w = 0; w < W; ++w) {
            Lanes x;
            __builtin_memcpy(&x, rows.words[k][w], sizeof x);
            counts += ByteCounts<kAvx2>(x);
        }
        dark += SumBytes<kAvx2>(counts);
    }
    return dark;
}

template <int W, bool kAvx2>
void LanePenaltiesOf(const LaneLines& rows, LaneLines& columns,
                     int32_t (&penalties)[kPenaltyLanes]) {
    Lanes runs = LaneRunsPenalty<W, kAvx2>(rows) + LaneRunsPenalty<W, kAvx2>(columns);
    Lanes dark = LaneDarkCount<W, kAvx2>(rows);
    // the columns are done with: their words hold the cover's free cells
    LaneRectangleCover<W, kAvx2>(rows, columns).Penalties(penalties);
    int32_t cells = rows.side * rows.side;
    for (int32_t j = 0; j < kPenaltyLanes; ++j) {
        int32_t percent = static_cast<int32_t>(100 * dark[j] / static_cast<uint64_t>(cells));
        penalties[j] += static_cast<int32_t>(runs[j]) + 10 * (std::abs(percent - 50) / 5);
    }
}

template <bool kAvx2>
void LanePenaltiesWith(const LaneLines& rows, LaneLines& columns,
                       int32_t (&penalties)[kPenaltyLanes]) {
    switch (LineWordCount(rows.side)) {
        case 1: return LanePenaltiesOf<1, kAvx2>(rows, columns, penalties);
        case 2: return LanePenaltiesOf<2, kAvx2>(rows, columns, penalties);
        default: return LanePenaltiesOf<3, kAvx2>(rows, columns, penalties);
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((flatten, target("avx2,popcnt,bmi,bmi2"))) void Avx2LanePenalties(
    const LaneLines& rows, LaneLines& columns, int32_t (&penalties)[kPenaltyLanes]) {
    LanePenaltiesWith<true>(rows, columns, penalties);
}
#endif

}  // namespace

BitInstructions BestBitInstructions() {
#if defined(__x86_64__) || defined(__i386__)
    const CpuFeatures& cpu = ThisCpu();
    return cpu.popcnt && cpu.bmi && cpu.bmi2 ? BitInstructions::kExtended : BitInstructions::kBaseline;
#else
    return BitInstructions::kExtended;
#endif
}

int32_t BitPenalty(const BitLines& rows, const BitLines& columns, BitInstructions instructions) {
    return PenaltyWith(instructions, rows, PlainLines{columns}, INT32_MAX);
}

int32_t MaskedBitPenalty(const BitLines& maskedRows, const BitLines& columns,
                         const BitLines& functionColumns, int32_t mask, int32_t limit) {
    return PenaltyWith(BestBitInstructions(), maskedRows,
                       MaskedColumns{columns, functionColumns, mask}, limit);
}

void PutLane(LaneLines& lanes, int32_t j, const BitLines& rows) {
    lanes.side = rows.side;
    int32_t words = LineWordCount(rows.side);
    for (int32_t r = 0; r < rows.side; ++r)
        for (int32_t w = 0; w < words; ++w) lanes.words[r][w][j] = rows.words[r][w];
}

namespace {

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    const CpuFeatures& cpu = ThisCpu();
    return cpu.avx2 && cpu.popcnt && cpu.bmi && cpu.bmi2;
#else
    return false;
#endif
}

}  // namespace

bool PenaltyLanesPay() {
#if defined(__x86_64__) || defined(__i386__)
    return HasAvx2();
#else
    return true;
#endif
}

LaneInstructions BestLaneInstructions() {
    return HasAvx2() ? LaneInstructions::kAvx2 : LaneInstructions::kGeneric;
}

void LanePenalties(const LaneLines& rows, LaneLines& columns,
                   int32_t (&penalties)[kPenaltyLanes], LaneInstructions instructions) {
#if defined(__x86_64__) || defined(__i386__)
    if (instructions == LaneInstructions::kAvx2) return Avx2LanePenalties(rows, columns, penalties);
#endif
    (void)instructions;
    LanePenaltiesWith<false>(rows, columns, penalties);
}
