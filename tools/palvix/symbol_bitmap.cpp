#include "symbol_bitmap.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "encoder/bitmap_writer.h"

namespace {

uint32_t ReadU32(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

}  // namespace

bool ReadSymbolBitmap(const std::string& path, int scale, ModuleMatrix* matrix) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (scale <= 0 || bytes.size() < kBitmapHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    uint32_t width = ReadU32(bytes, 18);
    uint32_t stride = ((width + 7) / 8 + 3) / 4 * 4;
    uint32_t side = width / static_cast<uint32_t>(scale);
    if (side == 0 || side > 177 || bytes.size() < kBitmapHeaderSize + std::size_t{stride} * width)
        return false;
    if (!matrix->Allocate(static_cast<int32_t>(side))) return false;
    for (uint32_t row = 0; row < side; ++row) {
        // Pixel rows are stored bottom-up; sample each module's top-left pixel.
        std::size_t fileRow = width - 1 - row * static_cast<uint32_t>(scale);
        const uint8_t* pixels = bytes.data() + kBitmapHeaderSize + fileRow * stride;
        for (uint32_t column = 0; column < side; ++column) {
            uint32_t x = column * static_cast<uint32_t>(scale);
            matrix->At(row, column) = (pixels[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return true;
}
