// EPS: Encapsulated PostScript (Adobe's EPSF 3.0): the light square, then the
// dark modules as one path of a rectangle per run, filled once. One user unit
// is one module, scaled to the module's size in points; the bounding box is
// the symbol and its quiet zone.
#include <cmath>

#include "symbol_drawing.h"

namespace {

std::string SetColour(const Colour& colour) { return ColourFractions(colour) + " setrgbcolor\n"; }

}  // namespace

std::string DrawEps(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    double width = columns * PointsPerModule(style), height = rows * PointsPerModule(style);
    std::string n = std::to_string(rows);
    std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: palvix\n%%Title: QR Code\n";
    eps += "%%BoundingBox: 0 0 " + std::to_string(static_cast<long>(std::ceil(width - 1e-9))) + " " +
           std::to_string(static_cast<long>(std::ceil(height - 1e-9))) + "\n";
    eps += "%%HiResBoundingBox: 0 0 " + ShortDecimal(width) + " " + ShortDecimal(height) + "\n";
    eps += "%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
    eps += "gsave\n" + ShortDecimal(PointsPerModule(style)) + " dup scale\n";
    // x y run r: the run as a closed rectangle. Rows are counted from the
    // top; PostScript's y grows upwards.
    eps += "/r { exch " + n + " exch sub 1 sub 3 -1 roll exch moveto dup 0 rlineto 0 1 rlineto neg 0 rlineto closepath } bind def\n";
    if (style.background.alpha != 0) eps += SetColour(style.background) + "0 0 " + std::to_string(columns) + " " + n + " rectfill\n";
    eps += SetColour(style.foreground) + "newpath\n";
    eps += DarkRunsAsText(grid, style, " r");
    eps += "\nfill\ngrestore\nshowpage\n%%EOF\n";
    return eps;
}
