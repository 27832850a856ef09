// zxing-cpp 3 (the npm package zxing-wasm, run by Node.js offline from its
// own .wasm file) as an oracle: it reads QR, Micro QR and rMQR symbols,
// structured append and ECI, and says what it read as the standard names it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palvix.h"

namespace oracle {

// One symbol as zxing read it.
struct ZxingSymbol {
    std::string format;                // "QRCode", "MicroQRCode", "RMQRCode"
    std::string version;               // "10", "M2", "R13x43"
    std::string ecLevel;               // "L", "M", "Q", "H"
    std::string bytes;                 // the raw data bytes, ECI and FNC1 applied as zxing does
    std::string symbologyIdentifier;   // "]Q1" plain, "]Q2" ECI, "]Q3"/"]Q5" FNC1 first/second
    int32_t sequenceSize = -1;         // structured append: the number of symbols, or -1
    int32_t sequenceIndex = -1;        // and this one's position from 0
    std::string sequenceId;            // and the parity, as zxing gives it
    bool hasEci = false;               // an ECI designator was read
    std::string bytesEci;              // the content in the ECI protocol: "]Q2\\000026..." with ECI
};

// A module grid: one string per row, '1' dark and '0' light, width may differ
// from height. The reader draws it with a quiet zone of four modules.
using ModuleRows = std::vector<std::string>;

// The grid of a symbol made by the in-memory functions.
inline ModuleRows RowsOf(const PalvixSymbol* symbol) {
    ModuleRows rows;
    for (int32_t y = 0; y < palvix_symbol_height(symbol); ++y) {
        std::string row;
        for (int32_t x = 0; x < palvix_symbol_width(symbol); ++x)
            row += palvix_symbol_module(symbol, x, y) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

// Reads every grid in one run of the decoder and gives, per grid, the symbols
// found (none when it read nothing). Fails the calling test when the decoder
// cannot be run at all.
std::vector<std::vector<ZxingSymbol>> ReadWithZxingWasm(const std::vector<ModuleRows>& grids);

}  // namespace oracle
