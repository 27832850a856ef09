#include "encoder/qr_pipeline.h"

#include <algorithm>

#include "encoder/capacity_tables.h"
#include "encoder/character_sets.h"
#include "encoder/data_codewords.h"
#include "encoder/reed_solomon.h"
#include "encoder/smallest_segmentation.h"
#include "encoder/symbol_layout.h"

namespace {

// The error-correction codewords of the data, in the blocks of its version
// and level.
struct BlockCodewords {
    RsBlock blocks[kMaxRsBlocks] = {};
    uint8_t ecc[kMaxEccCodewords];  // written by ComputeEcc as far as the blocks reach
};

BlockCodewords ErrorCorrection(const DataCodewords& data) {
    BlockCodewords made;
    BuildRsBlocks(made.blocks, data.version, data.level);
    ComputeEcc(made.blocks, data.bytes, made.ecc);
    return made;
}

CharacterRules RulesOf(const SymbolOptions& options) {
    return CharacterRules{options.fnc1 != Fnc1::kNone, options.kanji != KanjiUse::kNone};
}

bool Holds(int32_t version, int32_t level, int32_t bits) {
    return bits >= 0 && bits <= 8 * VersionRowOf(version).dataCapacity[level];
}

// The segments of the input at a version group. The exports' segments and
// the single segments do not depend on the group; the smallest do.
std::vector<Segment> SegmentsAt(const uint8_t* input, int32_t length, const SymbolOptions& options,
                                int32_t versionGroup) {
    if (options.kanji == KanjiUse::kAll) return {Segment{kModeKanji, 0, length}};
    switch (options.segmentation) {
        case Segmentation::kBytes: return {Segment{kModeByte, 0, length}};
        case Segmentation::kSmallest:
            return SmallestSegments(input, length, versionGroup, RulesOf(options));
        default: return CompatibleSegments(input, length);
    }
}

bool SegmentsDependOnGroup(const SymbolOptions& options) {
    return options.segmentation == Segmentation::kSmallest && options.kanji != KanjiUse::kAll;
}

}  // namespace

EncodeStatus CheckOptions(const SymbolOptions& options) {
    bool fine = options.level >= kLevelM && options.level <= kLevelH &&
                options.lowestVersion >= kMinVersion && options.highestVersion <= kMaxVersion &&
                options.lowestVersion <= options.highestVersion && options.mask >= kChooseMask &&
                options.mask <= 7;
    if (options.eci == EciPolicy::kDesignator)
        fine = fine && options.eciDesignator >= 0 && options.eciDesignator <= kMaxEciDesignator;
    // Shift-JIS pairs among other bytes are found only by the smallest
    // segmentation; the exports' segments and a single byte segment have no
    // Kanji.
    if (options.kanji == KanjiUse::kWhereShorter)
        fine = fine && options.segmentation == Segmentation::kSmallest;
    if (options.fnc1 == Fnc1::kSecond) {
        int32_t indicator = options.applicationIndicator;
        bool digits = indicator >= 0 && indicator <= 99;
        bool letter = (indicator >= 'A' + 100 && indicator <= 'Z' + 100) ||
                      (indicator >= 'a' + 100 && indicator <= 'z' + 100);
        fine = fine && (digits || letter);
    }
    return fine ? EncodeStatus::kEncoded : EncodeStatus::kBadOption;
}

StreamHeaders HeadersFor(const uint8_t* input, size_t length, const SymbolOptions& options,
                         const SequenceHeader& sequence) {
    StreamHeaders headers;
    headers.sequence = sequence;
    switch (options.eci) {
        case EciPolicy::kUtf8WhenNeeded:
            if (HasNonAscii(input, length) && IsUtf8(input, length)) headers.eciDesignator = kUtf8Designator;
            break;
        case EciPolicy::kUtf8Always: headers.eciDesignator = kUtf8Designator; break;
        case EciPolicy::kDesignator: headers.eciDesignator = options.eciDesignator; break;
        default: break;
    }
    headers.fnc1 = options.fnc1;
    headers.applicationIndicator = options.applicationIndicator;
    return headers;
}

// The smallest version that holds the bits, as the exports have always
// chosen it (their bitmaps depend on it): with the default options this is
// SelectVersion's choice. Every version from 1 to 40 is looked at, so that a
// version above the range that would hold the data tells "too small" from
// "too long". The segments are found once, or once per version group for the
// smallest segmentation, and the chosen group's plan is the one written.
VersionChoice ChooseVersion(const uint8_t* input, int32_t length, const SymbolOptions& options,
                            const StreamHeaders& headers) {
    VersionChoice choice;
    if (options.kanji == KanjiUse::kAll && !IsAllKanji(input, static_cast<size_t>(length))) {
        choice.status = EncodeStatus::kNotShiftJis;
        return choice;
    }
    CharacterRules rules = RulesOf(options);
    // One plan for all three groups unless the segments depend on the group;
    // a group's bits are counted when a version of it is first tried, so a
    // small symbol counts them once.
    int32_t planCount = SegmentsDependOnGroup(options) ? 3 : 1;
    SegmentPlan plans[3];
    int32_t bits[3];
    int32_t groupsCounted = 0;
    auto bitsAt = [&](int32_t group) {
        for (; groupsCounted <= group; ++groupsCounted) {
            if (groupsCounted < planCount) {
                plans[groupsCounted].headers = headers;
                plans[groupsCounted].segments = SegmentsAt(input, length, options, groupsCounted);
            }
            bits[groupsCounted] =
                PlanBits(plans[std::min(groupsCounted, planCount - 1)], input, rules, groupsCounted);
        }
        return bits[group];
    };
    bool fitsAbove = false;
    for (int32_t version = kMinVersion; version <= kMaxVersion; ++version) {
        int32_t group = VersionGroup(version);
        if (!Holds(version, options.level, bitsAt(group))) continue;
        if (version < options.lowestVersion) {
            // the lowest version of the range holds what a smaller one holds
            version = options.lowestVersion;
            group = VersionGroup(version);
            if (!Holds(version, options.level, bitsAt(group))) continue;
        }
        if (version > options.highestVersion) {
            fitsAbove = true;
            break;
        }
        choice.version = version;
        choice.bits = bits[group];
        choice.plan = std::move(plans[std::min(group, planCount - 1)]);
        return choice;
    }
    choice.status = fitsAbove ? EncodeStatus::kVersionTooSmall : EncodeStatus::kTooLong;
    return choice;
}

// Levels by strength: L, M, Q, H.
int32_t BoostedLevel(int32_t version, int32_t bits, int32_t level) {
    constexpr int32_t kByStrength[4] = {kLevelL, kLevelM, kLevelQ, kLevelH};
    int32_t best = level;
    bool above = false;
    for (int32_t candidate : kByStrength) {
        if (candidate == level) above = true;
        else if (above && Holds(version, candidate, bits)) best = candidate;
    }
    return best;
}

EncodeStatus EncodeQrSymbol(const uint8_t* input, int32_t length, const SymbolOptions& options,
                            const SequenceHeader& sequence, QrSymbol* symbol) {
    StreamHeaders headers = HeadersFor(input, static_cast<size_t>(length), options, sequence);
    VersionChoice choice = ChooseVersion(input, length, options, headers);
    if (choice.status != EncodeStatus::kEncoded) return choice.status;
    int32_t level = options.boost ? BoostedLevel(choice.version, choice.bits, options.level) : options.level;
    DataCodewords data = WriteDataCodewords(choice.plan, input, RulesOf(options), choice.version, level);
    BlockCodewords blocks = ErrorCorrection(data);
    if (!BuildMatrix(choice.version, level, blocks.blocks, data.bytes, blocks.ecc, options.mask,
                     &symbol->matrix, &symbol->mask))
        return EncodeStatus::kNoMemory;
    symbol->version = choice.version;
    symbol->level = level;
    symbol->segments.clear();
    for (const Segment& segment : choice.plan.segments)
        symbol->segments.push_back({segment.mode, SegmentCharacters(segment, input, RulesOf(options))});
    symbol->sequence = sequence;
    return EncodeStatus::kEncoded;
}

namespace {

uint8_t ParityOf(const uint8_t* input, size_t length) {
    uint8_t parity = 0;
    for (size_t i = 0; i < length; ++i) parity ^= input[i];
    return parity;
}

// Whether bytes [start, end) fit one symbol of the highest version of the
// range, with the sequence header.
bool PartFits(const uint8_t* input, int32_t start, int32_t end, const SymbolOptions& options) {
    SymbolOptions highest = options;
    highest.lowestVersion = options.highestVersion;
    SequenceHeader header{0, 2, 0};
    StreamHeaders headers = HeadersFor(input + start, static_cast<size_t>(end - start), options, header);
    return ChooseVersion(input + start, end - start, highest, headers).status == EncodeStatus::kEncoded;
}

// A cut never parts a Shift-JIS pair of an all-Kanji input, nor the bytes of
// a UTF-8 character where the symbols declare UTF-8.
int32_t CharacterBoundaryAtOrBefore(const uint8_t* input, int32_t start, int32_t cut, int32_t length,
                                    const SymbolOptions& options, bool utf8) {
    if (cut >= length) return length;
    if (options.kanji == KanjiUse::kAll) return start + (cut - start) / 2 * 2;
    if (utf8)
        while (cut > start + 1 && (input[cut] & 0xC0) == 0x80) --cut;
    return cut;
}

// The longest parts from the front: each the most bytes that the highest
// version of the range holds.
EncodeStatus SplitIntoParts(const uint8_t* input, int32_t length, const SymbolOptions& options,
                            std::vector<Segment>* parts) {
    bool utf8 = HeadersFor(input, static_cast<size_t>(length), options, {}).eciDesignator == kUtf8Designator;
    for (int32_t start = 0; start < length;) {
        if (static_cast<int32_t>(parts->size()) == kMaxSequenceSymbols) return EncodeStatus::kTooLong;
        int32_t low = start, high = std::min(length, start + kMaxInputBytes);
        while (low < high) {  // the longest end in (low, high] that fits
            int32_t middle = low + (high - low + 1) / 2;
            if (PartFits(input, start, middle, options)) low = middle;
            else high = middle - 1;
        }
        int32_t end = CharacterBoundaryAtOrBefore(input, start, low, length, options, utf8);
        if (end <= start) return EncodeStatus::kTooLong;  // not even one character fits
        parts->push_back(Segment{kModeByte, start, end - start});
        start = end;
    }
    return EncodeStatus::kEncoded;
}

// Every symbol of a sequence declares what the whole message needs: a part
// of plain ASCII still says UTF-8 when the message does.
SymbolOptions WithEciOfMessage(const uint8_t* input, size_t length, const SymbolOptions& options) {
    SymbolOptions resolved = options;
    if (options.eci == EciPolicy::kUtf8WhenNeeded)
        resolved.eci = HeadersFor(input, length, options, {}).eciDesignator == kUtf8Designator
                           ? EciPolicy::kUtf8Always
                           : EciPolicy::kNone;
    return resolved;
}

EncodeStatus EncodeSequence(const uint8_t* input, int32_t count, const SymbolOptions& options,
                            std::vector<QrSymbol>* symbols) {
    std::vector<Segment> parts;
    EncodeStatus status = SplitIntoParts(input, count, options, &parts);
    if (status != EncodeStatus::kEncoded) {
        // A message that symbols above the range would hold is "too small".
        SymbolOptions anyVersion = options;
        anyVersion.highestVersion = kMaxVersion;
        std::vector<Segment> anyParts;
        if (options.highestVersion < kMaxVersion &&
            SplitIntoParts(input, count, anyVersion, &anyParts) == EncodeStatus::kEncoded)
            return EncodeStatus::kVersionTooSmall;
        return status;
    }
    uint8_t parity = ParityOf(input, static_cast<size_t>(count));
    symbols->resize(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        SequenceHeader header{static_cast<int32_t>(k), static_cast<int32_t>(parts.size()), parity};
        status = EncodeQrSymbol(input + parts[k].start, parts[k].length, options, header, &(*symbols)[k]);
        if (status != EncodeStatus::kEncoded) {
            symbols->clear();
            return status;
        }
    }
    return EncodeStatus::kEncoded;
}

}  // namespace

namespace {

// What every call checks before it encodes: the options, and an input that
// is neither empty nor longer than the symbols asked for could hold.
EncodeStatus CheckRequest(size_t length, const SymbolOptions& options) {
    EncodeStatus status = CheckOptions(options);
    if (status != EncodeStatus::kEncoded) return status;
    if (length == 0) return EncodeStatus::kEmptyInput;
    size_t most = options.structuredAppend ? size_t{kMaxSequenceSymbols} * kMaxInputBytes : kMaxInputBytes;
    return length > most ? EncodeStatus::kTooLong : EncodeStatus::kEncoded;
}

}  // namespace

EncodeStatus EncodeWholeQrSymbol(const uint8_t* input, size_t length, const SymbolOptions& options,
                                 QrSymbol* symbol) {
    if (options.structuredAppend) return EncodeStatus::kBadOption;
    EncodeStatus status = CheckRequest(length, options);
    if (status != EncodeStatus::kEncoded) return status;
    return EncodeQrSymbol(input, static_cast<int32_t>(length), options, SequenceHeader{}, symbol);
}

EncodeStatus EncodeQrSymbols(const uint8_t* input, size_t length, const SymbolOptions& options,
                             std::vector<QrSymbol>* symbols) {
    symbols->clear();
    EncodeStatus status = CheckRequest(length, options);
    if (status != EncodeStatus::kEncoded) return status;
    int32_t count = static_cast<int32_t>(length);
    if (!options.structuredAppend) {
        symbols->resize(1);
        return EncodeQrSymbol(input, count, options, SequenceHeader{}, &symbols->front());
    }
    if (options.kanji == KanjiUse::kAll && !IsAllKanji(input, length)) return EncodeStatus::kNotShiftJis;
    return EncodeSequence(input, count, WithEciOfMessage(input, length, options), symbols);
}
