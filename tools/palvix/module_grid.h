// The finished symbol as a plain grid of modules, which every output type
// draws from.
#pragma once

#include <cstdint>
#include <vector>

#include "boundary/qr_encoder.h"

struct ModuleGrid {
    int side = 0;
    std::vector<uint8_t> modules;  // side * side, row-major from the top left, 1 dark

    bool Dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * side + x] != 0; }
    // Dark at (x, y) of the symbol inside a quiet zone of margin modules.
    bool DarkWithMargin(int x, int y, int margin) const {
        x -= margin;
        y -= margin;
        return x >= 0 && y >= 0 && x < side && y < side && Dark(x, y);
    }
};

// Encodes the first length bytes of the encoder's inputBytes at its level,
// as the library's exports would, into grid. False when they make no symbol.
bool EncodeGrid(QrEncoder& encoder, int32_t length, ModuleGrid* grid);
