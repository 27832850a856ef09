// XPM: the X PixMap as C source text, one character a pixel ("X" dark,
// " " light), each module scale x scale pixels; a colour with alpha 0 is
// None (transparent), as XPM has no partial transparency.
#include "symbol_drawing.h"

namespace {

std::string XpmColour(const Colour& colour) { return colour.alpha == 0 ? "None" : HexColour(colour); }

}  // namespace

std::string DrawXpm(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    std::string width = std::to_string(columns * style.scale), height = std::to_string(rows * style.scale);
    std::string xpm = "/* XPM */\nstatic const char *const qrcode_xpm[] = {\n"
                      "/* width height ncolors chars_per_pixel */\n\"" + width + " " + height + " 2 1\",\n";
    xpm += "\"  c " + XpmColour(style.background) + "\",\n\"X c " + XpmColour(style.foreground) + "\",\n";
    xpm += "/* pixels */\n";
    std::string row;
    for (int y = 0; y < rows; ++y) {
        row.assign(1, '"');
        for (int x = 0; x < columns; ++x) row.append(static_cast<std::size_t>(style.scale), style.DarkAt(grid, x, y) ? 'X' : ' ');
        row += "\"";
        for (int copy = 0; copy < style.scale; ++copy)
            xpm += row + (y == rows - 1 && copy == style.scale - 1 ? "\n" : ",\n");
    }
    xpm += "};\n";
    return xpm;
}
