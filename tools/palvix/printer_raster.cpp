#include "printer_raster.h"

PrinterRaster RasterOf(const ModuleGrid& grid, const DrawStyle& style) {
    PrinterRaster raster;
    raster.width = style.Columns(grid) * style.scale;
    raster.height = style.Rows(grid) * style.scale;
    raster.bytesPerRow = (raster.width + 7) / 8;
    raster.bits.assign(static_cast<std::size_t>(raster.height) * raster.bytesPerRow, 0);
    for (int y = 0; y < raster.height; ++y) {
        uint8_t* row = raster.bits.data() + static_cast<std::size_t>(y) * raster.bytesPerRow;
        for (int x = 0; x < raster.width; ++x)
            if (style.DarkAt(grid, x / style.scale, y / style.scale))
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return raster;
}

bool CheckPrinterModule(const DrawStyle& style, int most, const char* command, std::string* error) {
    if (style.scale <= most) return true;
    *error = std::string(command) + " takes 1 to " + std::to_string(most) + " dots per module, not " +
             std::to_string(style.scale) + ": give a smaller -s or --size, or the raster type";
    return false;
}
