// The data codewords of a symbol: the planned headers and segments as bits,
// then the terminator and the pad codewords up to the capacity.
#pragma once

#include <cstdint>

#include "encoder/segment_plan.h"
#include "encoder/symbol_types.h"

struct DataCodewords {
    int32_t version = 0;
    int32_t level = kLevelM;
    int32_t count = 0;  // the data capacity of the version at the level
    uint8_t bytes[kMaxDataCodewords] = {};
};

// The plan written for the version at the level, which must hold its bits.
DataCodewords WriteDataCodewords(const SegmentPlan& plan, const uint8_t* input,
                                 const CharacterRules& rules, int32_t version, int32_t level);
