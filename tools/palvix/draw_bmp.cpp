// BMP: the library's own bitmap writer, so that without a margin the file is
// byte for byte what the exports write.
#include <vector>

#include "encoder/bitmap_writer.h"
#include "symbol_drawing.h"

bool DrawBmp(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    int side = grid.side + 2 * style.margin;
    BitmapLayout layout;
    if (!PlanBitmap(side, style.scale, &layout)) {
        *error = "a bitmap of " + std::to_string(side) + " modules at a scale of " +
                 std::to_string(style.scale) + " is too large for the BMP format";
        return false;
    }
    std::vector<uint8_t> colours(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            colours[static_cast<std::size_t>(y) * side + x] =
                grid.DarkWithMargin(x, y, style.margin) != style.invert;
    bytes->assign(static_cast<std::size_t>(layout.fileSize), '\0');
    RenderFramedBitmap(colours.data(), side, style.scale, 0, layout,
                       reinterpret_cast<uint8_t*>(bytes->data()));
    return true;
}
