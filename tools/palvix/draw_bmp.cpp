// BMP: the library's own bitmap (palvix_symbol_bmp), so that without a
// margin, a resolution or colours the file is byte for byte what the exports
// write. Its pixels say dark (1) or light (0); the palette gives the colours,
// so --invert and the colours change only the palette.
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
    if (style.invert || !(style.foreground == kBlack) || !(style.background == kWhite)) {
        PutPaletteEntry(bytes->data() + kLightEntry, style.invert ? style.foreground : style.background);
        PutPaletteEntry(bytes->data() + kDarkEntry, style.invert ? style.background : style.foreground);
    }
    return true;
}
