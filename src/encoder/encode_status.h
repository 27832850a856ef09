// What an encode came to: a symbol, or the one reason why there is none.
#pragma once

#include <cstdint>

enum class EncodeStatus : int32_t {
    kEncoded = 0,
    kEmptyInput,   // no bytes to encode
    kTooLong,      // more bytes than any entry point takes, or no version holds them at the level
    kBadScale,     // negative, or a bitmap too large for its header's 32-bit sizes
    kNoMemory,     // the matrix or the bitmap's row buffer
    kCannotWrite,  // the bitmap file could not be created or written completely
    // Only from the entry points that take paths:
    kBadOutputPath,    // the bitmap's path does not fit a path field, or there is no default folder
    kUnreadableInput,  // the input's path does not fit a path field, or its file cannot be read
    // Only from the options of the in-memory interface:
    kBadOption,        // an option out of its range, or options that contradict each other
    kVersionTooSmall,  // a version above the allowed range would hold the data
    kNotShiftJis,      // all Kanji was asked for and the input is not Shift-JIS pairs
};
