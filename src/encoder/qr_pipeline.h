// The QR Code model 2 encoder as a pipeline of values: the input and the
// options in, the finished symbols out. Each step takes what it needs and
// returns what it made; EncodeQrSymbol is the recipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoder/encode_status.h"
#include "encoder/module_matrix.h"
#include "encoder/segment_plan.h"
#include "encoder/symbol_options.h"

// A data segment as a symbol reports it: its mode and the number its count
// field holds.
struct SegmentSummary {
    int32_t mode;
    int32_t characters;
};

// A finished symbol and what it was made of.
struct QrSymbol {
    int32_t version = 0;
    int32_t level = kLevelM;  // after any boost
    int32_t mask = 0;
    std::vector<SegmentSummary> segments;
    SequenceHeader sequence;  // total 1: not part of a sequence
    ModuleMatrix matrix;      // plain colours, 1 dark
};

// The version and plan chosen for an input, or the reason there is none.
struct VersionChoice {
    EncodeStatus status = EncodeStatus::kEncoded;
    int32_t version = 0;
    int32_t bits = 0;
    SegmentPlan plan;
};

// kBadOption when an option is out of its range or options contradict.
EncodeStatus CheckOptions(const SymbolOptions& options);

// The headers before the data of a symbol of the input.
StreamHeaders HeadersFor(const uint8_t* input, size_t length, const SymbolOptions& options,
                         const SequenceHeader& sequence);

// The smallest version within the options' range that holds the input with
// its headers, and the segments written there. kTooLong when no version of
// 1 to 40 holds it, kVersionTooSmall when only versions above the range do,
// kNotShiftJis when all Kanji is asked and the input is not.
VersionChoice ChooseVersion(const uint8_t* input, int32_t length, const SymbolOptions& options,
                            const StreamHeaders& headers);

// The highest level at which the version still holds bits, from level up.
int32_t BoostedLevel(int32_t version, int32_t bits, int32_t level);

// One symbol of the input: the whole recipe.
EncodeStatus EncodeQrSymbol(const uint8_t* input, int32_t length, const SymbolOptions& options,
                            const SequenceHeader& sequence, QrSymbol* symbol);

// The one symbol of the whole input, for options without structured append
// (kBadOption with it), with the same checks as EncodeQrSymbols.
EncodeStatus EncodeWholeQrSymbol(const uint8_t* input, size_t length, const SymbolOptions& options,
                                 QrSymbol* symbol);

// The symbols of the input: one, or with structured append as many as the
// highest version of the range needs, up to 16 (kTooLong beyond).
EncodeStatus EncodeQrSymbols(const uint8_t* input, size_t length, const SymbolOptions& options,
                             std::vector<QrSymbol>* symbols);
