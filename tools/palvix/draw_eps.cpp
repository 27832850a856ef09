// EPS: Encapsulated PostScript (Adobe's EPSF 3.0): the light square, then the
// dark modules as one path of a rectangle per run, filled once. One user unit
// is one module, scaled to the module's size in points; the bounding box is
// the symbol and its quiet zone.
#include <cmath>
#include <cstdio>

#include "symbol_drawing.h"

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
}

std::string SetColour(const Colour& colour) {
    return Number(colour.red / 255.0) + " " + Number(colour.green / 255.0) + " " +
           Number(colour.blue / 255.0) + " setrgbcolor\n";
}

}  // namespace

std::string DrawEps(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    double width = columns * PointsPerModule(style), height = rows * PointsPerModule(style);
    std::string n = std::to_string(rows);
    std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: palvix\n%%Title: QR Code\n";
    eps += "%%BoundingBox: 0 0 " + std::to_string(static_cast<long>(std::ceil(width - 1e-9))) + " " +
           std::to_string(static_cast<long>(std::ceil(height - 1e-9))) + "\n";
    eps += "%%HiResBoundingBox: 0 0 " + Number(width) + " " + Number(height) + "\n";
    eps += "%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
    eps += "gsave\n" + Number(PointsPerModule(style)) + " dup scale\n";
    // x y run r: the run as a closed rectangle. Rows are counted from the
    // top; PostScript's y grows upwards.
    eps += "/r { exch " + n + " exch sub 1 sub 3 -1 roll exch moveto dup 0 rlineto 0 1 rlineto neg 0 rlineto closepath } bind def\n";
    if (style.background.alpha != 0) eps += SetColour(style.background) + "0 0 " + std::to_string(columns) + " " + n + " rectfill\n";
    eps += SetColour(style.foreground) + "newpath\n";
    int onLine = 0;
    ForEachDarkRun(grid, style, [&](int x, int y, int run) {
        eps += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(run) + " r";
        eps += ++onLine % 8 == 0 ? "\n" : " ";
    });
    eps += "\nfill\ngrestore\nshowpage\n%%EOF\n";
    return eps;
}
