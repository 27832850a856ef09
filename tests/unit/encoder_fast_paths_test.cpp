// The fast penalty, mask choice and Reed-Solomon division against plain,
// obviously correct versions of the same definitions, kept here: a cell at a
// time for the penalty, a bit at a time for the field arithmetic, on
// thousands of random matrices and blocks. The symbol drawn, placed and
// masked in bit lines against the same steps on a matrix of cell codes, at
// every version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoder/bit_lines.h"
#include "encoder/bit_penalty.h"
#include "encoder/cpu_features.h"
#include "encoder/masking.h"
#include "encoder/placement.h"
#include "encoder/reed_solomon.h"
#include "encoder/segment_encoders.h"
#include "encoder/segmentation.h"
#include "encoder/symbol_layout.h"
#include "encoder_test_support.h"
#include "symbol_encoder_test_api.h"

namespace {

// ---- the plain penalty, a cell at a time -------------------------------------

using Grid = std::vector<std::vector<int>>;  // 0 light, 1 dark, 5 visited

int PlainRunPenalty(int run) { return run >= 6 ? run - 2 : 0; }

int PlainRunsPenalty(const Grid& g, bool alongRows) {
    int side = static_cast<int>(g.size());
    int penalty = 0;
    for (int line = 0; line < side; ++line) {
        int run = 1;
        for (int k = 1; k < side; ++k) {
            int here = alongRows ? g[line][k] : g[k][line];
            int before = alongRows ? g[line][k - 1] : g[k - 1][line];
            if (here == before) {
                ++run;
            } else {
                penalty += PlainRunPenalty(run);
                run = 1;
            }
        }
        penalty += PlainRunPenalty(run);
    }
    return penalty;
}

int PlainDarkPenalty(const Grid& g) {
    int side = static_cast<int>(g.size());
    int dark = 0;
    for (const auto& row : g)
        for (int cell : row) dark += cell;
    int percent = 100 * dark / (side * side);
    return 10 * (std::abs(percent - 50) / 5);
}

// The greedy cover step by step as defined: visit, measure w and h, narrow
// row by row, mark the rectangle.
int PlainRectanglesPenalty(Grid& g) {
    const int visited = 5;
    int side = static_cast<int>(g.size());
    int penalty = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (g[r][c] == visited) continue;
            int v = g[r][c];
            g[r][c] = visited;
            int w = 1;
            while (c + w < side && g[r][c + w] == v) ++w;
            int h = 1;
            while (r + h < side && g[r + h][c] == v) ++h;
            int n = 1;
            while (n < h && w > 1) {
                int f = 1;
                while (f < w && g[r + n][c + f] == v) ++f;
                if (f == 1) break;
                w = f;
                ++n;
            }
            if ((w - 1) * (n - 1) > 0) {
                penalty += 3 * (n - 1) * (w - 1);
                for (int rr = r; rr < r + n; ++rr)
                    for (int cc = c; cc < c + w; ++cc) g[rr][cc] = visited;
            }
        }
    return penalty;
}

int PlainPenalty(Grid g) {
    return PlainRunsPenalty(g, true) + PlainRunsPenalty(g, false) + PlainDarkPenalty(g) +
           PlainRectanglesPenalty(g);
}

Grid GridOf(const ModuleMatrix& m) {
    Grid g(static_cast<std::size_t>(m.side), std::vector<int>(static_cast<std::size_t>(m.side)));
    for (int r = 0; r < m.side; ++r)
        for (int c = 0; c < m.side; ++c) g[r][c] = m.At(r, c);
    return g;
}

int FastPenalty(const ModuleMatrix& m) {
    ModuleMatrix copy;
    EXPECT_TRUE(copy.Allocate(m.side));
    std::memcpy(copy.cells.get(), m.cells.get(), static_cast<std::size_t>(m.CellCount()));
    return MaskPenalty(copy);
}

// ---- random matrices -----------------------------------------------------------

// Noise of the given darkness with, on top, a number of filled rectangles of
// either colour: the rectangles give long runs that cross the 64-cell words
// and wide, tall and nested rectangles for the cover.
ModuleMatrix RandomMatrix(std::mt19937& random, int32_t side) {
    ModuleMatrix m;
    EXPECT_TRUE(m.Allocate(side));
    std::uniform_int_distribution<int> percent(0, 100);
    int darkness = percent(random);
    for (int32_t i = 0; i < m.CellCount(); ++i) m.cells[i] = percent(random) < darkness;
    int blocks = std::uniform_int_distribution<int>(0, 12)(random);
    for (int b = 0; b < blocks; ++b) {
        std::uniform_int_distribution<int32_t> at(0, side - 1);
        int32_t top = at(random), left = at(random);
        int32_t height = std::uniform_int_distribution<int32_t>(1, side - top)(random);
        int32_t width = std::uniform_int_distribution<int32_t>(1, side - left)(random);
        uint8_t colour = static_cast<uint8_t>(random() & 1);
        for (int32_t r = top; r < top + height; ++r)
            for (int32_t c = left; c < left + width; ++c) m.At(r, c) = colour;
    }
    return m;
}

TEST(EncoderFastPaths, PlainPenaltyGivesTheKnownScores) {
    ModuleMatrix light;
    ASSERT_TRUE(light.Allocate(21));
    EXPECT_EQ(PlainPenalty(GridOf(light)), 2098);
    ModuleMatrix board;
    ASSERT_TRUE(board.Allocate(21));
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) board.At(r, c) = (r + c) % 2;
    EXPECT_EQ(PlainPenalty(GridOf(board)), 0);
    for (int r = 3; r < 5; ++r)
        for (int c = 3; c < 5; ++c) board.At(r, c) = 1;
    EXPECT_EQ(PlainPenalty(GridOf(board)), 3);
    EXPECT_EQ(FastPenalty(board), 3);
    for (int r = 3; r < 6; ++r)
        for (int c = 3; c < 7; ++c) board.At(r, c) = 1;
    EXPECT_EQ(PlainPenalty(GridOf(board)), 18);
    EXPECT_EQ(FastPenalty(board), 18);
}

TEST(EncoderFastPaths, PenaltyMatchesThePlainOneOnRandomMatrices) {
    std::mt19937 random(20261230);
    for (int32_t version = 1; version <= 40; ++version)
        for (int trial = 0; trial < 60; ++trial) {
            ModuleMatrix m = RandomMatrix(random, SymbolSide(version));
            ASSERT_EQ(FastPenalty(m), PlainPenalty(GridOf(m)))
                << "version " << version << " trial " << trial;
        }
}

// Sides that are no symbol's, around the word boundaries.
TEST(EncoderFastPaths, PenaltyMatchesThePlainOneAtEverySide) {
    std::mt19937 random(177);
    for (int32_t side = 2; side <= 177; ++side)
        for (int trial = 0; trial < 4; ++trial) {
            ModuleMatrix m = RandomMatrix(random, side);
            ASSERT_EQ(FastPenalty(m), PlainPenalty(GridOf(m))) << "side " << side;
        }
}

// The penalty is built for two instruction sets, and the processor picks one:
// each must score like the plain definition, the one not picked included.
TEST(EncoderFastPaths, PenaltyMatchesThePlainOneWithEitherInstructionSet) {
    std::vector<BitInstructions> sets{BitInstructions::kBaseline};
    if (BestBitInstructions() == BitInstructions::kExtended) sets.push_back(BitInstructions::kExtended);
    std::mt19937 random(6400);
    static BitLines rows, functions, columns;
    for (int32_t side = 2; side <= 177; ++side)
        for (int trial = 0; trial < 3; ++trial) {
            ModuleMatrix m = RandomMatrix(random, side);
            int expected = PlainPenalty(GridOf(m));
            PackRows(m, rows, functions);
            Transpose(rows, columns);
            for (BitInstructions set : sets)
                ASSERT_EQ(BitPenalty(rows, columns, set), expected)
                    << "side " << side << " set " << static_cast<int>(set);
        }
}

// Four matrices scored at once, one per lane, with the generic vectors and
// with AVX2 where the processor has it: each lane's score is the plain
// penalty of its own matrix, whatever the other lanes hold (four different
// random matrices of every side, so the lanes' rectangle walks differ).
// The plain instruction set of a fast path and, where this processor has a
// better one, that one too.
template <typename Instructions>
std::vector<Instructions> PlainAndBest(Instructions plain, Instructions best) {
    std::vector<Instructions> sets{plain};
    if (best != plain) sets.push_back(best);
    return sets;
}

// Lines as the mask trials leave them on the stack: noise everywhere, which
// PutLane then covers only up to the side.
void FillWithNoise(LaneLines& lanes, std::mt19937& random) {
    std::uniform_int_distribution<uint64_t> word;
    for (auto& line : lanes.words)
        for (auto& lineWord : line)
            for (uint64_t& lane : lineWord) lane = word(random);
}

TEST(EncoderFastPaths, LanePenaltiesMatchThePlainOneAtEverySide) {
    std::vector<LaneInstructions> sets = PlainAndBest(LaneInstructions::kGeneric, BestLaneInstructions());
    std::mt19937 random(4444);
    static BitLines rows, functions, columns;
    static LaneLines rowLanes, columnLanes;
    for (int32_t side = 2; side <= kMaxLineCells; ++side)
        for (int trial = 0; trial < 3; ++trial) {
            FillWithNoise(rowLanes, random);
            FillWithNoise(columnLanes, random);
            int32_t expected[kPenaltyLanes];
            for (int32_t j = 0; j < kPenaltyLanes; ++j) {
                ModuleMatrix m = RandomMatrix(random, side);
                expected[j] = PlainPenalty(GridOf(m));
                PackRows(m, rows, functions);
                Transpose(rows, columns);
                PutLane(rowLanes, j, rows);
                PutLane(columnLanes, j, columns);
            }
            for (LaneInstructions set : sets) {
                static LaneLines consumed;  // the call overwrites its columns
                consumed = columnLanes;
                int32_t penalties[kPenaltyLanes];
                LanePenalties(rowLanes, consumed, penalties, set);
                for (int32_t j = 0; j < kPenaltyLanes; ++j)
                    ASSERT_EQ(penalties[j], expected[j])
                        << "side " << side << " lane " << j << " set " << static_cast<int>(set);
            }
        }
}

#if defined(__x86_64__) || defined(__i386__)
// Each build takes the fast paths where the processor has their instructions
// (AVX2 for the lanes, POPCNT and BMI for the one-by-one penalty), whether it
// runs natively or under Wine.
TEST(EncoderFastPaths, FastPathsFollowTheProcessor) {
    __builtin_cpu_init();
    bool bits = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
                __builtin_cpu_supports("bmi2");
    bool avx2 = bits && __builtin_cpu_supports("avx2");
    EXPECT_EQ(BestBitInstructions() == BitInstructions::kExtended, bits);
    EXPECT_EQ(BestLaneInstructions() == LaneInstructions::kAvx2, avx2);
    EXPECT_EQ(BestEccInstructions() == EccInstructions::kAvx2, __builtin_cpu_supports("avx2") != 0);
    bool fastDeposit = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                       !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
    EXPECT_EQ(BestPlacementInstructions() == PlacementInstructions::kBmi2, fastDeposit);
    EXPECT_EQ(PenaltyLanesPay(), avx2);
    const CpuFeatures& cpu = ThisCpu();
    EXPECT_EQ(cpu.avx2, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(cpu.bmi, __builtin_cpu_supports("bmi") != 0);
    EXPECT_EQ(cpu.bmi2, __builtin_cpu_supports("bmi2") != 0);
    EXPECT_EQ(cpu.popcnt, __builtin_cpu_supports("popcnt") != 0);
    EXPECT_EQ(cpu.fastDeposit && cpu.popcnt, fastDeposit);
}
#endif

// The transpose against a cell at a time, at every side, on random cells
// (0 past the side, as the lines hold them): every cell of the blocks it
// covers, those past the side included.
TEST(EncoderFastPaths, TransposeMatchesACellAtATimeAtEverySide) {
    std::mt19937_64 random(3232);
    static BitLines lines, out;
    for (LineInstructions instructions : PlainAndBest(LineInstructions::kPlain, BestLineInstructions()))
        for (int32_t side = 1; side <= kMaxLineCells; ++side) {
            lines = {};
            lines.side = side;
            for (int32_t k = 0; k < side; ++k)
                for (int32_t w = 0; w < kLineWords; ++w) lines.words[k][w] = random() & CellBits(side, w);
            std::memset(out.words, 0xA5, sizeof out.words);
            Transpose(lines, out, instructions);
            ASSERT_EQ(out.side, side);
            int32_t covered = side <= 32 ? 32 : 64 * LineWordCount(side);
            for (int32_t j = 0; j < covered; ++j)
                for (int32_t k = 0; k < covered; ++k)
                    ASSERT_EQ(out.Get(j, k), lines.Get(k, j))
                        << "side " << side << " cell " << j << "," << k << " instructions "
                        << static_cast<int>(instructions);
        }
}

// ---- the symbol in bit lines against the matrix of cell codes ----------------------

// Random codewords in the blocks of a version and level.
struct RandomCodewords {
    RsBlock blocks[kMaxRsBlocks] = {};
    uint8_t data[kMaxDataCodewords] = {};
    uint8_t ecc[kMaxEccCodewords] = {};

    RandomCodewords(int32_t version, int32_t level, std::mt19937& random) {
        BuildRsBlocks(blocks, version, level);
        for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
        for (uint8_t& byte : ecc) byte = static_cast<uint8_t>(random());
    }
};

bool IsFormatCell(int32_t side, int32_t row, int32_t column) {
    for (int32_t copy = 0; copy < 2; ++copy)
        for (int32_t k = 0; k < kFormatBits; ++k) {
            int32_t r, c;
            FormatCell(copy, k, side, &r, &c);
            if (r == row && c == column) return true;
        }
    return false;
}

// The bit lines drawn and placed against the plain matrix, packed, cell by
// cell: the function cells (and everything past the side) alike, and every
// colour but the format cells', which the plain drawing writes with mask 0
// and the bit lines leave to each mask. The columns the transpose of the rows.
void ExpectLinesMatchTheMatrix(const SymbolLines& lines, const ModuleMatrix& plain, const std::string& name) {
    BitLines rows, functions;
    PackRows(plain, rows, functions);
    int32_t side = plain.side;
    for (int32_t r = 0; r < 64 * LineWordCount(side); ++r)
        for (int32_t c = 0; c < 64 * LineWordCount(side); ++c) {
            ASSERT_EQ(lines.functions.Get(r, c), functions.Get(r, c)) << name << " function cell " << r << "," << c;
            if (IsFormatCell(side, r, c)) continue;
            ASSERT_EQ(lines.rows.Get(r, c), rows.Get(r, c)) << name << " row cell " << r << "," << c;
            ASSERT_EQ(lines.columns.Get(c, r), rows.Get(r, c)) << name << " column cell " << r << "," << c;
        }
}

// Twice at every version, over lines of noise: the drawing of a version's
// first use (unless another test drew it before) and its copy. (The rows
// start clear: the transpose of a small symbol leaves those past its 32.)
TEST(EncoderFastPaths, FunctionLinesMatchThePlainPatternsAtEveryVersion) {
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version)
        for (int32_t time = 0; time < 2; ++time) {
            static SymbolLines lines;
            lines = {};
            std::memset(lines.functions.words, 0xA5, sizeof lines.functions.words);
            std::memset(lines.columns.words, 0x5A, sizeof lines.columns.words);
            DrawFunctionLines(version, lines.functions, lines.columns);
            Transpose(lines.columns, lines.rows);
            ExpectLinesMatchTheMatrix(lines, encodertest::FunctionPatterns(version),
                                      "version " + std::to_string(version) + " time " + std::to_string(time));
        }
}

TEST(EncoderFastPaths, PlacementInLinesMatchesThePlainPlacementAtEveryVersionAndLevel) {
    std::mt19937 random(1804);
    for (PlacementInstructions instructions :
         PlainAndBest(PlacementInstructions::kBaseline, BestPlacementInstructions()))
        for (int32_t version = kMinVersion; version <= kMaxVersion; ++version)
            for (int32_t level : {kLevelL, kLevelM, kLevelQ, kLevelH}) {
                RandomCodewords codewords(version, level, random);
                // fresh lines every time: the transpose of a small symbol
                // leaves the rows past its 32 as they were
                static SymbolLines lines;
                lines = {};
                DrawFunctionLines(version, lines.functions, lines.columns);
                PlaceCodewordLines(lines.columns, lines.functions, codewords.blocks, codewords.data,
                                   codewords.ecc, instructions);
                Transpose(lines.columns, lines.rows);
                ModuleMatrix plain = encodertest::FunctionPatterns(version, level);
                PlaceCodewords(plain, codewords.blocks, codewords.data, codewords.ecc);
                ExpectLinesMatchTheMatrix(lines, plain,
                                          "version " + std::to_string(version) + " level " +
                                              std::to_string(level) + " instructions " +
                                              std::to_string(static_cast<int>(instructions)));
            }
}

// The plain layout of a fixed mask: cell codes drawn, placed, the format
// information of the mask written, masked and reduced to colours.
ModuleMatrix PlainSymbol(int32_t version, int32_t level, int32_t mask, const RandomCodewords& codewords) {
    ModuleMatrix plain = encodertest::FunctionPatterns(version, level);
    PlaceCodewords(plain, codewords.blocks, codewords.data, codewords.ecc);
    WriteFormatInfo(plain, level, mask);
    ApplyMask(plain, mask);
    ReduceToColours(plain);
    return plain;
}

TEST(EncoderFastPaths, BuiltSymbolMatchesThePlainLayoutForEveryMask) {
    std::mt19937 random(40);
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        int32_t level = static_cast<int32_t>(random() % 4);
        RandomCodewords codewords(version, level, random);
        ModuleMatrix chosen;
        int32_t chosenMask = -1;
        ASSERT_TRUE(BuildMatrix(version, level, codewords.blocks, codewords.data, codewords.ecc, kChooseMask,
                                &chosen, &chosenMask));
        for (int32_t mask = 0; mask < kMaskCount; ++mask) {
            ModuleMatrix built;
            int32_t applied = -1;
            ASSERT_TRUE(BuildMatrix(version, level, codewords.blocks, codewords.data, codewords.ecc, mask,
                                    &built, &applied));
            ASSERT_EQ(applied, mask);
            ModuleMatrix plain = PlainSymbol(version, level, mask, codewords);
            ASSERT_EQ(built.side, plain.side);
            ASSERT_TRUE(std::equal(built.cells.get(), built.cells.get() + built.CellCount(), plain.cells.get()))
                << "version " << version << " mask " << mask;
            if (mask == chosenMask) {
                ASSERT_TRUE(std::equal(chosen.cells.get(), chosen.cells.get() + chosen.CellCount(), plain.cells.get()))
                    << "version " << version << " chosen mask " << mask;
            }
        }
    }
}

// The trials one by one and in lanes against the plain penalty of each
// mask's plain layout, at every version: every score, the mask chosen and
// its symbol.
TEST(EncoderFastPaths, MaskTrialsEitherWayScoreThePlainPenalty) {
    std::mt19937 random(1111);
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        int32_t level = static_cast<int32_t>(random() % 4);
        RandomCodewords codewords(version, level, random);
        int32_t plainScores[kMaskCount];
        int32_t plainMask = 0;
        for (int32_t mask = 0; mask < kMaskCount; ++mask) {
            plainScores[mask] = PlainPenalty(GridOf(PlainSymbol(version, level, mask, codewords)));
            if (plainScores[mask] < plainScores[plainMask]) plainMask = mask;
        }
        ModuleMatrix plain = PlainSymbol(version, level, plainMask, codewords);
        for (MaskingInstructions instructions :
             PlainAndBest(MaskingInstructions::kPlain, BestMaskingInstructions()))
            for (bool inLanes : {false, true}) {
                std::string name = "version " + std::to_string(version) + " in lanes " + std::to_string(inLanes) +
                                   " instructions " + std::to_string(static_cast<int>(instructions));
                static SymbolLines lines;
                DrawFunctionLines(version, lines.functions, lines.columns);
                PlaceCodewordLines(lines.columns, lines.functions, codewords.blocks, codewords.data, codewords.ecc);
                Transpose(lines.columns, lines.rows);
                int32_t scores[kMaskCount];
                MaskTrialScores(lines, level, inLanes, instructions, scores);
                for (int32_t mask = 0; mask < kMaskCount; ++mask)
                    ASSERT_EQ(scores[mask], plainScores[mask]) << name << " mask " << mask;
                ModuleMatrix written;
                ASSERT_TRUE(written.AllocateUncleared(plain.side));
                ASSERT_EQ(WriteMaskedSymbol(lines, level, kChooseMask, written, inLanes, instructions), plainMask)
                    << name;
                ASSERT_TRUE(
                    std::equal(written.cells.get(), written.cells.get() + written.CellCount(), plain.cells.get()))
                    << name;
            }
    }
}

// ---- the mask choice -------------------------------------------------------------

// The mask the plain penalty chooses for the symbol of the version at the
// level that encoder has just built.
int32_t PlainMaskChoice(const SymbolEncoder& encoder, int32_t version, int32_t level) {
    ModuleMatrix placed = encodertest::FunctionPatterns(version, level);
    PlaceCodewords(placed, SymbolEncoderTestApi::RsBlocks(encoder), SymbolEncoderTestApi::DataCodewords(encoder), SymbolEncoderTestApi::EccCodewords(encoder));
    int32_t best = 0, bestScore = 0;
    for (int32_t mask = 0; mask < kMaskCount; ++mask) {
        Grid g = GridOf(placed);
        ModuleMatrix format = encodertest::FunctionPatterns(version, level);
        WriteFormatInfo(format, level, mask);
        for (int32_t r = 0; r < placed.side; ++r)
            for (int32_t c = 0; c < placed.side; ++c) {
                int code = IsFunctionCell(format.At(r, c)) ? format.At(r, c) : g[r][c];
                if (IsFunctionCell(static_cast<uint8_t>(code)))
                    g[r][c] = code - kFunctionOffset;
                else
                    g[r][c] = MaskInverts(mask, r, c) ? 1 - code : code;
            }
        int score = PlainPenalty(g);
        if (mask == 0 || score < bestScore) {
            bestScore = score;
            best = mask;
        }
    }
    return best;
}

TEST(EncoderFastPaths, MaskChoiceMatchesThePlainPenalty) {
    std::mt19937 random(4711);
    const int32_t settings[] = {15, 7, 25, 30};
    auto encoder = encodertest::MakeEncoder();
    for (int trial = 0; trial < 120; ++trial) {
        int32_t length = std::uniform_int_distribution<int32_t>(1, 1200)(random);
        std::string input;
        for (int32_t i = 0; i < length; ++i)
            input += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
        EncodedSymbol symbol;
        ASSERT_EQ(encodertest::EncodeInput(*encoder, input, length, settings[trial % 4], &symbol),
                  EncodeStatus::kEncoded);
        ASSERT_EQ(symbol.mask, PlainMaskChoice(*encoder, symbol.version, EccLevelFromSetting(settings[trial % 4])))
            << "trial " << trial;
    }
}

// ---- Reed-Solomon ------------------------------------------------------------------

// Shift and add, reducing by the field polynomial at every carry.
uint8_t PlainProduct(uint8_t a, uint8_t b) {
    unsigned product = 0, x = a;
    for (int bit = 0; bit < 8; ++bit) {
        if ((b >> bit) & 1) product ^= x;
        x <<= 1;
        if (x & 0x100) x ^= 0x11D;
    }
    return static_cast<uint8_t>(product);
}

// The generator (x + 2^0)(x + 2^1)...(x + 2^(n-1)), coefficient of x^i at i.
std::vector<uint8_t> PlainGenerator(int n) {
    std::vector<uint8_t> g{1};
    uint8_t root = 1;
    for (int j = 0; j < n; ++j) {
        std::vector<uint8_t> next(g.size() + 1, 0);
        for (std::size_t i = 0; i < g.size(); ++i) {
            next[i + 1] ^= g[i];
            next[i] ^= PlainProduct(g[i], root);
        }
        g = next;
        root = PlainProduct(root, 2);
    }
    return g;
}

// The remainder of data(x) * x^n divided by the generator, by long division,
// highest power first.
std::vector<uint8_t> PlainRemainder(const std::vector<uint8_t>& data, int n) {
    std::vector<uint8_t> g = PlainGenerator(n);
    std::vector<uint8_t> work(data);
    work.resize(data.size() + static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        uint8_t factor = work[i];
        for (int k = 0; k <= n; ++k) work[i + static_cast<std::size_t>(k)] ^= PlainProduct(factor, g[n - k]);
    }
    return std::vector<uint8_t>(work.end() - n, work.end());
}

TEST(EncoderFastPaths, ReedSolomonMatchesLongDivisionOnRandomBlocks) {
    std::mt19937 random(3706);
    for (EccInstructions instructions : PlainAndBest(EccInstructions::kPlain, BestEccInstructions())) {
        for (int32_t n = 1; n <= 30; ++n)
            for (int trial = 0; trial < 120; ++trial) {
                int32_t blockCount = std::uniform_int_distribution<int32_t>(1, 4)(random);
                RsBlock blocks[kMaxRsBlocks] = {};
                std::vector<uint8_t> data;
                for (int32_t b = 0; b < blockCount; ++b) {
                    int32_t count = std::uniform_int_distribution<int32_t>(1, 153)(random);
                    blocks[b] = {count, n, static_cast<int32_t>(data.size()), b * n};
                    for (int32_t i = 0; i < count; ++i) data.push_back(static_cast<uint8_t>(random()));
                }
                std::vector<uint8_t> ecc(static_cast<std::size_t>(blockCount * n) + 1, 0xAA);
                ComputeEcc(blocks, data.data(), ecc.data(), instructions);
                for (int32_t b = 0; b < blockCount; ++b) {
                    std::vector<uint8_t> blockData(data.begin() + blocks[b].dataOffset,
                                                   data.begin() + blocks[b].dataOffset + blocks[b].dataCount);
                    std::vector<uint8_t> fast(ecc.begin() + b * n, ecc.begin() + (b + 1) * n);
                    ASSERT_EQ(fast, PlainRemainder(blockData, n))
                        << "n " << n << " trial " << trial << " instructions " << static_cast<int>(instructions);
                }
                EXPECT_EQ(ecc.back(), 0xAA) << "wrote past the last block";
            }
    }
}

TEST(EncoderFastPaths, GeneratorsMatchThePlainProduct) {
    for (int32_t n = 1; n <= 30; ++n) {
        uint8_t generator[32];
        BuildGenerator(n, generator);
        EXPECT_EQ(std::vector<uint8_t>(generator, generator + n + 1), PlainGenerator(n)) << n;
    }
}

TEST(EncoderFastPaths, FieldProductMatchesShiftAndAdd) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(GfMultiply(uint8_t(a), uint8_t(b)), PlainProduct(uint8_t(a), uint8_t(b)));
}

// ---- the segments ----------------------------------------------------------------

// A segment's fields put one at a time: indicator, count, then the data in
// groups of three digits, two alphanumeric characters or one byte.
void PutSegmentPlainly(StreamState& state, uint8_t* codewords, int32_t mode, const uint8_t* text,
                       int32_t length) {
    const uint32_t indicators[] = {0b0001, 0b0010, 0b0100};
    PutBits(state, codewords, indicators[mode - 1], 4);
    PutBits(state, codewords, static_cast<uint32_t>(length),
            CharCountBits[state.versionGroup][mode - 1]);
    const int32_t group = mode == kModeNumeric ? 3 : mode == kModeAlnum ? 2 : 1;
    for (int32_t i = 0; i < length; i += group) {
        int32_t count = std::min(group, length - i);
        uint32_t value = 0;
        for (int32_t k = 0; k < count; ++k)
            value = mode == kModeNumeric ? 10 * value + (text[i + k] - '0')
                    : mode == kModeAlnum ? 45 * value + static_cast<uint32_t>(AlnumValue[text[i + k]])
                                         : text[i + k];
        const int32_t bits[3][4] = {{0, 4, 7, 10}, {0, 6, 11, 0}, {0, 8, 0, 0}};
        PutBits(state, codewords, value, bits[mode - 1][count]);
    }
}

// Each mode's encoder against its fields put one at a time, after a stream
// of every length mod 8, in every version group.
TEST(EncoderFastPaths, SegmentsMatchFieldByFieldWriting) {
    const struct {
        int32_t mode;
        std::string alphabet;
    } cases[] = {
        {kModeNumeric, "0123456789"},
        {kModeAlnum, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:"},
        {kModeByte, ""},
    };
    std::mt19937 random(2953);
    for (const auto& c : cases) {
        std::vector<uint8_t> input(300);
        for (uint8_t& byte : input)
            byte = c.alphabet.empty() ? static_cast<uint8_t>(random())
                                      : static_cast<uint8_t>(c.alphabet[random() % c.alphabet.size()]);
        for (int32_t group = 0; group < 3; ++group)
            for (int32_t before = 0; before < 24; ++before)
                for (int32_t length : {1, 2, 3, 4, 7, 16, 17, 18, 300}) {
                    std::vector<uint8_t> fast(400, 0), plain(400, 0);
                    StreamState fastState{}, plainState{};
                    fastState.versionGroup = plainState.versionGroup = group;
                    for (int32_t b = 0; b < before; ++b) {
                        uint32_t bit = random() & 1;
                        PutBits(fastState, fast.data(), bit, 1);
                        PutBits(plainState, plain.data(), bit, 1);
                    }
                    fastState.mode = c.mode;
                    fastState.start = 300 - length;
                    fastState.length = length;
                    EncodeSegment(fastState, input.data(), fast.data());
                    PutSegmentPlainly(plainState, plain.data(), c.mode, &input[300 - length], length);
                    ASSERT_EQ(fast, plain) << "mode " << c.mode << " group " << group << " after "
                                           << before << " bits, length " << length;
                    ASSERT_EQ(fastState.byteIndex, plainState.byteIndex);
                    ASSERT_EQ(fastState.bitCount, plainState.bitCount);
                }
    }
}

// ---- the input's segments from the maps of its bytes -----------------------------

// Every byte value at every place in a word, inputs of every length up to a
// few words and the longest: each map bit as the byte's class says, the bits
// past the input and the word after it clear.
TEST(EncoderFastPaths, ByteMapsMatchEachByteClass) {
    std::mt19937 random(4296);
    std::vector<int32_t> lengths;
    for (int32_t length = 1; length <= 200; ++length) lengths.push_back(length);
    lengths.push_back(kMaxInputBytes);
    for (SegmentationInstructions instructions :
         PlainAndBest(SegmentationInstructions::kPlain, BestSegmentationInstructions()))
        for (int32_t length : lengths) {
            std::vector<uint8_t> input(static_cast<std::size_t>(length));
            for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
            if (length >= 256)
                for (int32_t k = 0; k < 256; ++k) input[static_cast<std::size_t>(k)] = static_cast<uint8_t>(k);
            static ByteMaps maps;
            std::memset(&maps, 0xFF, sizeof maps);
            MapBytes(input.data(), length, maps, instructions);
            for (int32_t k = 0; k < 64 * ((length + 63) / 64 + 1); ++k) {
                bool alnum = k < length && IsAlnumChar(input[k]);
                bool digit = k < length && input[k] >= '0' && input[k] <= '9';
                ASSERT_EQ((maps.alnum[k / 64] >> (k % 64)) & 1, uint64_t{alnum})
                    << "length " << length << " byte " << k << " instructions " << static_cast<int>(instructions);
                ASSERT_EQ((maps.digit[k / 64] >> (k % 64)) & 1, uint64_t{digit})
                    << "length " << length << " byte " << k << " instructions " << static_cast<int>(instructions);
            }
        }
}

// The segments found in the maps against NextSegment's, on inputs of runs
// whose lengths lie around the thresholds, across the words' ends.
TEST(EncoderFastPaths, SegmentsFromTheMapsMatchNextSegment) {
    std::mt19937 random(7089);
    const std::string alphabets[] = {"0123456789", "ABCDEFXYZ $%*+-./:", "abc#\x80\xff\x01,@[", "0A#"};
    for (SegmentationInstructions instructions :
         PlainAndBest(SegmentationInstructions::kPlain, BestSegmentationInstructions()))
        for (int trial = 0; trial < 600; ++trial) {
            std::size_t length = trial < 500 ? 1 + random() % 300 : 1 + random() % kMaxInputBytes;
            std::string input;
            while (input.size() < length) {
                const std::string& alphabet = alphabets[random() % 4];
                std::size_t run = 1 + random() % 12;
                for (std::size_t k = 0; k < run; ++k) input += alphabet[random() % alphabet.size()];
            }
            input.resize(length);
            std::vector<Segment> expected;
            ForEachSegment(encodertest::Bytes(input), encodertest::Length(input),
                           [&](const Segment& segment) { expected.push_back(segment); });
            std::vector<Segment> found;
            SegmentInput(encodertest::Bytes(input), encodertest::Length(input), instructions)
                .ForEach([&](const Segment& segment) { found.push_back(segment); });
            ASSERT_EQ(found.size(), expected.size()) << "trial " << trial;
            for (std::size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i].mode, expected[i].mode) << "trial " << trial << " segment " << i;
                ASSERT_EQ(found[i].start, expected[i].start) << "trial " << trial << " segment " << i;
                ASSERT_EQ(found[i].length, expected[i].length) << "trial " << trial << " segment " << i;
            }
        }
}

}  // namespace
