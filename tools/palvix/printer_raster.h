// The symbol as printer dots: one bit a dot, rows from the top, the leftmost
// dot in the top bit of a row's first byte, rows padded to whole bytes. The
// raster printer types send it in their own commands.
#pragma once

#include <cstdint>
#include <vector>

#include "symbol_drawing.h"

struct PrinterRaster {
    int width = 0;        // dots, quiet zone included
    int height = 0;       // rows of dots
    int bytesPerRow = 0;  // (width + 7) / 8
    std::vector<uint8_t> bits;  // height * bytesPerRow; 1 a dark (printed) dot

    const uint8_t* Row(int y) const { return bits.data() + static_cast<std::size_t>(y) * bytesPerRow; }
};

// Each module style.scale x style.scale dots, with style.margin light modules
// on every side.
PrinterRaster RasterOf(const ModuleGrid& grid, const DrawStyle& style);

// How the symbol's data goes into a printer's own QR command: the level's
// letter and the module size the printer takes, checked against its range.
bool CheckPrinterModule(const DrawStyle& style, int most, const char* command, std::string* error);
