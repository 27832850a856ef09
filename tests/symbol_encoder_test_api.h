// What the tests see of a SymbolEncoder beyond its encode: the working state
// the last encode left, its data codewords, error-correction codewords and
// block table (all zero after an encode that found no version).
#pragma once

#include <cstdint>

#include "encoder/symbol_encoder.h"

class SymbolEncoderTestApi {
public:
    static const uint8_t* DataCodewords(const SymbolEncoder& encoder) { return encoder.dataCodewords; }
    static const uint8_t* EccCodewords(const SymbolEncoder& encoder) { return encoder.eccCodewords; }
    static const RsBlock* RsBlocks(const SymbolEncoder& encoder) { return encoder.rsBlocks; }
};
