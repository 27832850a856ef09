#include "quiet_zone.h"

std::string MarginCopyPath(const std::string& bitmapPath, int modules) {
    std::string suffix = "-margin" + std::to_string(modules);
    std::size_t folderEnd = bitmapPath.find_last_of("/\\");
    std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    std::size_t dot = bitmapPath.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) return bitmapPath + suffix + ".bmp";
    return bitmapPath.substr(0, dot) + suffix + bitmapPath.substr(dot);
}

bool WithQuietZone(const ModuleMatrix& symbol, int modules, ModuleMatrix* framed) {
    if (!framed->Allocate(symbol.side + 2 * modules)) return false;
    for (int32_t row = 0; row < symbol.side; ++row)
        for (int32_t column = 0; column < symbol.side; ++column)
            framed->At(row + modules, column + modules) = symbol.At(row, column);
    return true;
}
