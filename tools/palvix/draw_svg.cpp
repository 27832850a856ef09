// SVG: a white square and one path of the dark modules, a run of modules in
// a row to each subpath. One user unit is one module; the scale sets the size
// in pixels.
#include <cstdio>

#include "symbol_drawing.h"

namespace {

// fill="#rrggbb", with its opacity when the colour has transparency.
std::string Fill(const Colour& colour) {
    std::string fill = " fill=\"" + HexColour(colour) + "\"";
    if (colour.alpha == 255) return fill;
    char opacity[16];
    std::snprintf(opacity, sizeof opacity, "%.3f", colour.alpha / 255.0);
    return fill + " fill-opacity=\"" + opacity + "\"";
}

}  // namespace

std::string DrawSvg(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    std::string w = std::to_string(columns), h = std::to_string(rows);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(columns * style.scale) +
                      "\" height=\"" + std::to_string(rows * style.scale) + "\" viewBox=\"0 0 " + w + " " + h +
                      "\" shape-rendering=\"crispEdges\">\n";
    // --invert swaps the colours; the modules stay as they are.
    const Colour& light = style.invert ? style.foreground : style.background;
    const Colour& dark = style.invert ? style.background : style.foreground;
    svg += std::string("<rect width=\"") + w + "\" height=\"" + h + "\"" + Fill(light) + "/>\n";
    svg += std::string("<path") + Fill(dark) + " d=\"";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns;) {
            if (!grid.DarkWithMargin(x, y, style.margin)) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < columns && grid.DarkWithMargin(x + run, y, style.margin)) ++run;
            svg.append("M").append(std::to_string(x)).append(" ").append(std::to_string(y));
            svg.append("h").append(std::to_string(run)).append("v1h-").append(std::to_string(run)).append("z");
            x += run;
        }
    svg += "\"/>\n</svg>\n";
    return svg;
}
