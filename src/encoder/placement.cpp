#include "encoder/placement.h"

#include <algorithm>

#include "encoder/reed_solomon.h"

namespace {

// The path through the matrix: strips of two columns from the right, the
// first walked upward and each next one the other way; the right-hand cell of
// a row comes first. Column 6, the vertical timing pattern, is skipped.
class ZigzagWalk {
public:
    explicit ZigzagWalk(ModuleMatrix& matrix)
        : matrix_(matrix), row_(matrix.side - 1), stripColumn_(matrix.side - 1) {}

    // Puts bit into the next free cell along the path. False when the path
    // has left the matrix, which a symbol's own codewords never reach.
    bool Place(uint8_t bit) {
        while (stripColumn_ >= 0) {
            uint8_t& cell = matrix_.At(row_, stripColumn_ - offset_);
            bool taken = IsFreeCell(cell);
            if (taken) cell = bit;
            Step();
            if (taken) return true;
        }
        return false;
    }

private:
    void Step() {
        if (++offset_ < 2) return;
        offset_ = 0;
        row_ += upward_ ? -1 : 1;
        if (row_ < 0 || row_ == matrix_.side) {
            stripColumn_ -= 2;
            upward_ = !upward_;
            row_ = upward_ ? matrix_.side - 1 : 0;
            if (stripColumn_ == 6) stripColumn_ = 5;
        }
    }

    ModuleMatrix& matrix_;
    int32_t row_;
    int32_t stripColumn_;  // the right-hand column of the current strip
    int32_t offset_ = 0;   // 0 the right-hand column, 1 the left-hand one
    bool upward_ = true;
};

bool PlaceCodeword(ZigzagWalk& walk, uint8_t codeword) {
    for (int32_t bit = 7; bit >= 0; --bit)
        if (!walk.Place((codeword >> bit) & 1)) return false;
    return true;
}

// Codeword i of every block that has one, for i = 0, 1, ...: the blocks'
// codewords interleaved.
template <typename CountOf, typename CodewordAt>
bool PlaceInterleaved(ZigzagWalk& walk, int32_t blockCount, CountOf countOf,
                      CodewordAt codewordAt) {
    int32_t longest = 0;
    for (int32_t b = 0; b < blockCount; ++b) longest = std::max(longest, countOf(b));
    for (int32_t i = 0; i < longest; ++i)
        for (int32_t b = 0; b < blockCount; ++b)
            if (i < countOf(b) && !PlaceCodeword(walk, codewordAt(b, i))) return false;
    return true;
}

}  // namespace

void PlaceCodewords(ModuleMatrix& matrix, const RsBlock* blocks, const uint8_t* dataCodewords,
                    const uint8_t* eccCodewords) {
    int32_t blockCount = CountRsBlocks(blocks);
    ZigzagWalk walk(matrix);
    bool placed = PlaceInterleaved(
        walk, blockCount, [&](int32_t b) { return blocks[b].dataCount; },
        [&](int32_t b, int32_t i) { return dataCodewords[blocks[b].dataOffset + i]; });
    if (placed)
        PlaceInterleaved(
            walk, blockCount, [&](int32_t b) { return blocks[b].eccCount; },
            [&](int32_t b, int32_t i) { return eccCodewords[blocks[b].eccOffset + i]; });
}
