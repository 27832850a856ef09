// What a caller of the in-memory interface may ask of a QR Code symbol
// beyond its bytes. The defaults are the exports' own choice: the same
// segments, the smallest version, the mask by the penalty score.
#pragma once

#include <cstdint>

#include "encoder/symbol_types.h"

// How the input is cut into segments.
enum class Segmentation : int32_t {
    kCompatible,  // the exports' segments (segmentation.h), byte for byte
    kSmallest,    // the fewest bits over all segmentations, per version group
    kBytes,       // one byte segment
};

// Whether an ECI header comes before the data.
enum class EciPolicy : int32_t {
    kNone,
    kUtf8WhenNeeded,  // UTF-8 (designator 26) when the bytes are UTF-8 with a non-ASCII character
    kUtf8Always,
    kDesignator,      // the caller's designator, 0 to 999999
};

enum class KanjiUse : int32_t {
    kNone,
    kWhereShorter,  // Shift-JIS pairs in Kanji mode wherever that saves bits (smallest segmentation)
    kAll,           // the whole input is Shift-JIS pairs, one Kanji segment
};

enum class Fnc1 : int32_t { kNone, kFirst, kSecond };

inline constexpr int32_t kUtf8Designator = 26;
inline constexpr int32_t kMaxEciDesignator = 999999;
inline constexpr int32_t kMaxSequenceSymbols = 16;

struct SymbolOptions {
    int32_t level = kLevelM;  // an EccLevel index
    Segmentation segmentation = Segmentation::kCompatible;
    EciPolicy eci = EciPolicy::kNone;
    int32_t eciDesignator = 0;  // for EciPolicy::kDesignator
    KanjiUse kanji = KanjiUse::kNone;
    int32_t lowestVersion = 1;
    int32_t highestVersion = 40;
    int32_t mask = -1;  // 0 to 7, or -1 for the best by the penalty score
    bool boost = false;  // the highest level the chosen version still holds the data at
    Fnc1 fnc1 = Fnc1::kNone;
    int32_t applicationIndicator = 0;  // FNC1 second position: 0-99, or a letter's code + 100
    bool structuredAppend = false;     // split over up to 16 symbols
};
