// The rMQR encoder (rectangular Micro QR Code, ISO/IEC 23941:2022): the
// smallest-area size that holds the data at level M or H (or one of a given
// height, width or both), the fewest-bits segments for it, the finder
// pattern, finder sub-pattern, corner finder patterns, alignment and timing
// patterns, the two copies of the 18-bit format information and the one data
// mask the standard prescribes. An ECI designator and FNC1 in first or second
// position may head the data.
#pragma once

#include <cstdint>
#include <string>

#include "encoder/kind_grid.h"
#include "encoder/kind_symbol.h"

KindStatus EncodeRmqr(const KindRequest& request, KindSymbol* symbol);

// The mask every rMQR symbol carries: QR mask 100, (i div 2 + j div 3) mod 2 = 0.
inline constexpr int32_t kRmqrMask = 4;

// "R7x43" ... "R17x139" for the version number 1 to 32.
std::string RmqrVersionName(int32_t versionNumber);

// The two steps of the encode that draw what is not data, each a value of
// its own: the grid the data bits are placed into, and the format words
// written into it once the mask is applied.

// The function patterns of a version (1 to 32), the format modules reserved
// (light until written).
KindGrid RmqrFunctionPatterns(int32_t versionNumber);

// The two 18-bit format words of a level ('M' or 'H') and version (1 to 32):
// for the finder side and for the sub-pattern side, each with its own mask.
uint32_t RmqrFormatWord(char level, int32_t versionNumber, bool subPatternSide);
