// The segmentation of an input that takes the fewest bits at a version
// group, over numeric, alphanumeric, byte and (when allowed) Kanji segments.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/segment_plan.h"

// A shortest path over the input: for every position and mode the cheapest
// stream that ends there in that mode, in sixths of a bit so that a digit
// (10/3 bits) and an alphanumeric character (11/2) cost whole units; a
// segment's cost is rounded up to whole bits when the next one begins, and a
// new segment adds its mode indicator and count field of the group.
std::vector<Segment> SmallestSegments(const uint8_t* input, int32_t length, int32_t versionGroup,
                                      const CharacterRules& rules);
