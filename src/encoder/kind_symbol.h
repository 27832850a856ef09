// What a caller asks of the Micro QR (ISO/IEC 18004) and rMQR (ISO/IEC
// 23941) encoders and what they give back: plain values, no state. The QR
// Code encoder has its own entry points; these two kinds share only this
// shape and the pieces in kind_*.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The segment modes, numbered as the QR encoder numbers its own (Mode in
// capacity_tables.h) with Kanji after them.
enum class KindMode : int32_t { kNumeric = 1, kAlnum = 2, kByte = 3, kKanji = 4 };

struct KindRequest {
    const uint8_t* data = nullptr;
    size_t length = 0;
    // 'L', 'M', 'Q' or 'H'. Micro QR: M1 (error detection only) counts as L,
    // M2 and M3 take L and M, M4 L, M and Q. rMQR: M and H.
    char level = 'M';
    // Micro QR: 1 to 4 for M1 to M4; rMQR: 1 to 32 in the order of
    // kRmqrVersions in rmqr_tables.h (R7x43 is 1, R17x139 is 32). 0 leaves
    // that end open.
    int32_t minVersion = 0;
    int32_t maxVersion = 0;
    // Micro QR: 0 to 3, or -1 for the mask the evaluation chooses. rMQR has
    // the one mask 4 of its standard: -1 or 4.
    int32_t mask = -1;
    // rMQR only (0 for Micro QR): a fixed height (7 to 17), width (27 to 139)
    // or both; 0 leaves it free. Among the sizes left, the smallest area that
    // holds the data is taken.
    int32_t rmqrHeight = 0;
    int32_t rmqrWidth = 0;
    // Shift-JIS pairs may go into Kanji segments where that saves bits.
    bool kanji = false;
    // rMQR only (Micro QR has neither): an ECI designator 0 to 999999 put
    // before the data, or -1 for none; and FNC1 in first position (1, GS1)
    // or second position (2, with the application indicator, the 8-bit
    // value the standard gives it: a digit pair 00-99, or a letter's ASCII
    // value plus 100), or 0 for none. The data are written as they are: the
    // caller escapes them for FNC1 (a GS as '%' in alphanumeric segments).
    int32_t eci = -1;
    int32_t fnc1 = 0;
    int32_t applicationIndicator = 0;
};

struct KindSymbol {
    int32_t width = 0;
    int32_t height = 0;
    std::string version;  // "M1" ... "M4", "R7x43" ... "R17x139"
    int32_t versionNumber = 0;  // as in KindRequest::minVersion
    char level = 0;       // 'L', 'M', 'Q', 'H'
    int32_t mask = 0;     // Micro QR 0 to 3, rMQR 4
    std::vector<uint8_t> modules;  // width * height, row-major from the top left, 1 dark
    std::vector<std::pair<KindMode, int32_t>> segments;  // mode and characters of each
};

enum class KindStatus {
    kEncoded,
    kEmptyInput,         // no data (or a null pointer)
    kTooLong,            // no allowed version holds the data at the level
    kLevelNotAllowed,    // the kind, or every version in the range, lacks the level
    kVersionOutOfRange,  // a version bound outside the kind's versions
    kBadOption,          // a level letter, mask, size, bound order, ECI or FNC1 the kind does not have
};
