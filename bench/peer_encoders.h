// The same two jobs done by each encoder of the benchmark: input bytes to
// the finished module matrix, and input bytes to the BMP file in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench_inputs.h"

struct Encoder {
    std::string name;
    // Encodes the input to a finished matrix (kept until the next call) and
    // returns the version chosen, 0 on failure.
    int32_t (*matrix)(const BenchInput& input);
    // Encodes the input and renders the 1-bit BMP of the symbol, one pixel
    // per module, into bitmap; returns the version, 0 on failure.
    int32_t (*bitmap)(const BenchInput& input, std::vector<uint8_t>& bitmap);
};

// Ours (palvix_encode) first, then libqrencode, qrcodegen and zxing-cpp, then
// ours through the encoder's own entry point (SymbolEncoder::EncodeSymbol) for
// comparison.
const std::vector<Encoder>& Encoders();

// The bitmap of a matrix of side * side colours (1 dark, row-major), as our
// encoder writes it; the peers' bitmaps are made this way.
void RenderPeerBitmap(const uint8_t* modules, int32_t side, std::vector<uint8_t>& bitmap);
