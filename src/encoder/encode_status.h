// What an encode came to: a symbol, or the one reason why there is none.
#pragma once

#include <cstdint>

enum class EncodeStatus : int32_t {
    kEncoded = 0,
    kEmptyInput,   // no bytes to encode
    kTooLong,      // more bytes than any entry point takes, or no version holds them at the level
    kBadScale,     // negative, or a bitmap too large for its header's 32-bit sizes
    kNoMemory,     // the matrix, the scratch matrix or the bitmap's row buffer
    kCannotWrite,  // the bitmap file could not be created or written completely
};
