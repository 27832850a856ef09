// The finished symbol as a plain grid of modules, which every output type
// draws from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "palvix.hpp"

struct ModuleGrid {
    int width = 0;   // in modules; rMQR symbols are wider than high
    int height = 0;
    std::vector<uint8_t> modules;  // width * height, row-major from the top left, 1 dark
    std::shared_ptr<const palvix::Symbol> symbol;  // the library's, for its bitmap and --info

    bool Dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * width + x] != 0; }
    // Dark at (x, y) of the symbol inside a quiet zone of margin modules.
    bool DarkWithMargin(int x, int y, int margin) const {
        x -= margin;
        y -= margin;
        return x >= 0 && y >= 0 && x < width && y < height && Dark(x, y);
    }
    // The longer side, which a length on paper has to hold.
    int LongerSide() const { return width > height ? width : height; }
};

// The grid of a symbol made by the library, which it keeps.
ModuleGrid GridOf(palvix::Symbol&& symbol);

// Encodes length bytes at level ('L', 'M', 'Q' or 'H') through the library's
// in-memory symbol functions, which give the symbol the exports would write
// for them, into grid. The status says why there is none.
palvix::Status EncodeGrid(const uint8_t* data, int32_t length, char level, ModuleGrid* grid);
