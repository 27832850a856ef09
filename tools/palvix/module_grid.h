// The finished symbol as a plain grid of modules, which every output type
// draws from.
#pragma once

#include <cstdint>
#include <vector>

#include "palvix.hpp"

struct ModuleGrid {
    int side = 0;
    int version = 0;
    int mask = 0;
    std::vector<uint8_t> modules;  // side * side, row-major from the top left, 1 dark

    bool Dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * side + x] != 0; }
    // Dark at (x, y) of the symbol inside a quiet zone of margin modules.
    bool DarkWithMargin(int x, int y, int margin) const {
        x -= margin;
        y -= margin;
        return x >= 0 && y >= 0 && x < side && y < side && Dark(x, y);
    }
};

// Encodes length bytes at level ('L', 'M', 'Q' or 'H') through the library's
// in-memory symbol functions, which give the symbol the exports would write
// for them, into grid. The status says why there is none.
palvix::Status EncodeGrid(const uint8_t* data, int32_t length, char level, ModuleGrid* grid);
