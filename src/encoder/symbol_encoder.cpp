#include "encoder/symbol_encoder.h"

#include <cstring>

SymbolEncoder::SymbolEncoder() {
    std::memset(outputPath, 0, sizeof outputPath);
    std::memset(inputBytes, 0, sizeof inputBytes);
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    std::memset(eccCodewords, 0, sizeof eccCodewords);
    std::memset(rsBlocks, 0, sizeof rsBlocks);
}

// Placeholder until the pipeline lands: nothing is encoded yet.
bool SymbolEncoder::EncodeSymbol(int32_t) { return false; }
