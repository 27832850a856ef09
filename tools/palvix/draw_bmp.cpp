// BMP: the library's own bitmap (palvix_symbol_bmp), so that without a
// margin, a resolution or colours the file is byte for byte what the exports
// write. Its pixels say dark (1) or light (0) and the palette gives the
// colours. --invert flips the pixels rather than the palette, so that a reader
// that ignores the palette (many label printers' drivers do) still gets the
// inverted picture.
#include <cmath>

#include "symbol_drawing.h"

namespace {

void PutLittleEndian32(char* at, uint32_t value) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<char>(value >> (8 * k));
}

// Where the information header keeps the resolution and the palette its two
// colours (blue, green, red, 0): entry 0 light, entry 1 dark.
constexpr std::size_t kPixelsPerMetreX = 38, kPixelsPerMetreY = 42;
constexpr std::size_t kLightEntry = 54, kDarkEntry = 58;
constexpr std::size_t kPixelOffset = 10, kWidth = 18, kHeight = 22;

uint32_t LittleEndian32(const char* at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<uint8_t>(at[k]);
    return value;
}

// Flips every pixel of a 1-bit bitmap, leaving the padding bits of each row 0.
void FlipPixels(std::string* bytes) {
    uint32_t width = LittleEndian32(bytes->data() + kWidth), height = LittleEndian32(bytes->data() + kHeight);
    std::size_t rowBytes = (width + 31) / 32 * 4;
    char* row = bytes->data() + LittleEndian32(bytes->data() + kPixelOffset);
    for (uint32_t y = 0; y < height; ++y, row += rowBytes)
        for (uint32_t x = 0; x < width; x += 8) {
            uint32_t pixels = width - x < 8 ? width - x : 8;
            row[x / 8] = static_cast<char>(row[x / 8] ^ (0xFF00 >> pixels));
        }
}

void PutPaletteEntry(char* at, const Colour& colour) {
    at[0] = static_cast<char>(colour.blue);
    at[1] = static_cast<char>(colour.green);
    at[2] = static_cast<char>(colour.red);
    at[3] = 0;
}

}  // namespace

uint32_t PixelsPerMetre(int dpi) { return static_cast<uint32_t>(std::lround(dpi / 0.0254)); }

bool DrawBmp(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    auto bitmap = grid.symbol->Bitmap(style.scale, style.margin);
    if (!bitmap) {
        *error = bitmap.status() != palvix::Status::kBadArgument
                     ? std::string("the bitmap could not be made: ") + palvix::Describe(bitmap.status())
                     : "a bitmap of " + std::to_string(style.Columns(grid)) + " modules at a scale of " +
                           std::to_string(style.scale) + " is too large for the BMP format";
        return false;
    }
    bytes->assign(reinterpret_cast<const char*>(bitmap->data()), bitmap->size());
    if (style.dpi > 0) {
        PutLittleEndian32(bytes->data() + kPixelsPerMetreX, PixelsPerMetre(style.dpi));
        PutLittleEndian32(bytes->data() + kPixelsPerMetreY, PixelsPerMetre(style.dpi));
    }
    if (style.invert) FlipPixels(bytes);
    if (!(style.foreground == kBlack) || !(style.background == kWhite)) {
        PutPaletteEntry(bytes->data() + kLightEntry, style.background);
        PutPaletteEntry(bytes->data() + kDarkEntry, style.foreground);
    }
    return true;
}
