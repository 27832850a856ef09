// BMP: the library's own bitmap writer, so that without a margin, a
// resolution or colours the file is byte for byte what the exports write.
#include <cmath>
#include <vector>

#include "encoder/bitmap_writer.h"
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
    int columns = style.Columns(grid), rows = style.Rows(grid);
    BitmapLayout layout;
    if (!PlanBitmap(columns, rows, style.scale, &layout)) {
        *error = "a bitmap of " + std::to_string(columns) + " modules at a scale of " +
                 std::to_string(style.scale) + " is too large for the BMP format";
        return false;
    }
    std::vector<uint8_t> colours(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            colours[static_cast<std::size_t>(y) * columns + x] = style.DarkAt(grid, x, y);
    bytes->assign(static_cast<std::size_t>(layout.fileSize), '\0');
    RenderFramedBitmap(colours.data(), columns, rows, style.scale, 0, layout,
                       reinterpret_cast<uint8_t*>(bytes->data()));
    if (style.dpi > 0) {
        PutLittleEndian32(bytes->data() + kPixelsPerMetreX, PixelsPerMetre(style.dpi));
        PutLittleEndian32(bytes->data() + kPixelsPerMetreY, PixelsPerMetre(style.dpi));
    }
    if (!(style.foreground == kBlack) || !(style.background == kWhite)) {
        PutPaletteEntry(bytes->data() + kLightEntry, style.background);
        PutPaletteEntry(bytes->data() + kDarkEntry, style.foreground);
    }
    return true;
}
