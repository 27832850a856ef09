#include "encoder/smallest_segmentation.h"

#include <array>
#include <limits>

#include "encoder/capacity_tables.h"
#include "encoder/character_sets.h"

namespace {

constexpr int32_t kUnreachable = std::numeric_limits<int32_t>::max();
constexpr int32_t kModes = 4;  // numeric, alphanumeric, byte, Kanji: Mode - 1

int32_t RoundUpToBit(int32_t sixths) { return (sixths + 5) / 6 * 6; }

// What the character at position costs in a mode, in sixths of a bit, and
// how many bytes it takes; a cost of kUnreachable when the mode cannot hold it.
struct CharacterCost {
    int32_t sixths;
    int32_t bytes;
};

CharacterCost CostAt(int32_t mode, const uint8_t* input, int32_t position, int32_t length,
                     const CharacterRules& rules) {
    uint8_t byte = input[position];
    switch (mode) {
        case kModeNumeric:
            return {byte >= '0' && byte <= '9' ? 20 : kUnreachable, 1};
        case kModeAlnum:
            if (rules.fnc1 && byte == '%') return {66, 1};  // written as %%
            if (rules.fnc1 && byte == 0x1D) return {33, 1};  // written as %
            return {IsAlnumChar(byte) ? 33 : kUnreachable, 1};
        case kModeByte:
            return {48, 1};
        default:
            if (rules.kanji && position + 1 < length && IsKanjiPair(byte, input[position + 1]))
                return {78, 2};
            return {kUnreachable, 2};
    }
}

}  // namespace

std::vector<Segment> SmallestSegments(const uint8_t* input, int32_t length, int32_t versionGroup,
                                      const CharacterRules& rules) {
    std::array<int32_t, kModes> headerSixths;
    for (int32_t m = 0; m < kModes; ++m) headerSixths[m] = 6 * (4 + CharCountBits[versionGroup][m]);

    // cost[i][m]: the cheapest stream of bytes 0 to i - 1 whose last segment
    // is in mode m + 1; previous[i][m]: the mode of the segment before the
    // last character, -1 at the start.
    std::vector<std::array<int32_t, kModes>> cost(static_cast<size_t>(length) + 1);
    std::vector<std::array<int8_t, kModes>> previous(static_cast<size_t>(length) + 1);
    for (auto& row : cost) row.fill(kUnreachable);
    for (int32_t i = 0; i < length; ++i) {
        for (int32_t m = 0; m < kModes; ++m) {
            CharacterCost step = CostAt(m + 1, input, i, length, rules);
            if (step.sixths == kUnreachable) continue;
            int32_t bestCost = kUnreachable;
            int8_t bestPrevious = -1;
            if (i == 0) bestCost = headerSixths[m] + step.sixths;
            for (int32_t from = 0; i > 0 && from < kModes; ++from) {
                if (cost[i][from] == kUnreachable) continue;
                int32_t total = from == m ? cost[i][from] + step.sixths
                                          : RoundUpToBit(cost[i][from]) + headerSixths[m] + step.sixths;
                if (total < bestCost) {
                    bestCost = total;
                    bestPrevious = static_cast<int8_t>(from);
                }
            }
            int32_t end = i + step.bytes;
            if (bestCost < cost[end][m]) {
                cost[end][m] = bestCost;
                previous[end][m] = bestPrevious;
            }
        }
    }

    int32_t mode = 0;
    for (int32_t m = 1; m < kModes; ++m)
        if (cost[length][m] != kUnreachable &&
            (cost[length][mode] == kUnreachable ||
             RoundUpToBit(cost[length][m]) < RoundUpToBit(cost[length][mode])))
            mode = m;

    // Back from the end, one character at a time; consecutive characters of
    // one mode form one segment.
    std::vector<Segment> reversed;
    for (int32_t end = length; end > 0;) {
        int32_t bytes = mode == kModeKanji - 1 ? 2 : 1;
        int32_t start = end - bytes;
        if (!reversed.empty() && reversed.back().mode == mode + 1) {
            reversed.back().start = start;
            reversed.back().length += bytes;
        } else {
            reversed.push_back(Segment{mode + 1, start, bytes});
        }
        int32_t before = previous[end][mode];
        end = start;
        if (before >= 0) mode = before;
    }
    return std::vector<Segment>(reversed.rbegin(), reversed.rend());
}
