// The Micro QR encoder (ISO/IEC 18004:2015, M1 to M4): the smallest version
// that holds the data at the level, the fewest-bits segments for it, one
// finder pattern with timing along the top and left edges, the 15-bit format
// information and the mask of the four whose two outer edges carry the most
// dark modules.
#pragma once

#include <cstdint>

#include "encoder/kind_grid.h"
#include "encoder/kind_symbol.h"

KindStatus EncodeMicroQr(const KindRequest& request, KindSymbol* symbol);

// The two steps of the encode that draw what is not data, each a value of
// its own: the grid the data bits are placed into, and the format word each
// mask trial writes into it.

// The function patterns of a version (1 to 4), the format modules reserved
// (light until written).
KindGrid MicroQrFunctionPatterns(int32_t version);

// The 15 format bits of a symbol number (0 to 7) and mask, masked with
// 100010001000101.
uint32_t MicroQrFormatWord(int32_t symbolNumber, int32_t mask);
