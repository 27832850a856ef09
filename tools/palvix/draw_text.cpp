// The text types, as qrencode draws them:
//   UTF8:  two module rows per line in half blocks, light modules drawn, for
//          light text on a dark terminal (with colour: white on black set);
//   ANSI:  two spaces per module on a black or white background;
//   ASCII: "##" per dark module, two blanks per light one.
#include "symbol_drawing.h"

namespace {

constexpr char kFullBlock[] = "\xe2\x96\x88", kUpperHalf[] = "\xe2\x96\x80",
               kLowerHalf[] = "\xe2\x96\x84";
constexpr char kWhiteOnBlack[] = "\x1b[97;40m", kReset[] = "\x1b[0m";
constexpr char kBlackBackground[] = "\x1b[40m", kWhiteBackground[] = "\x1b[107m";

// Light at (x, y) of the drawing, inverted or not; outside the drawing light.
bool Light(const ModuleGrid& grid, const DrawStyle& style, int x, int y, int rows) {
    if (y >= rows) return !style.invert;
    return grid.DarkWithMargin(x, y, style.margin) == style.invert;
}


}  // namespace

std::string DrawUtf8(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    std::string text;
    for (int y = 0; y < rows; y += 2) {
        if (style.colour) text += kWhiteOnBlack;
        for (int x = 0; x < columns; ++x) {
            bool top = Light(grid, style, x, y, rows);
            bool bottom = Light(grid, style, x, y + 1, rows);
            text += top && bottom ? kFullBlock : top ? kUpperHalf : bottom ? kLowerHalf : " ";
        }
        if (style.colour) text += kReset;
        text += '\n';
    }
    return text;
}

std::string DrawAnsi(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    std::string text;
    for (int y = 0; y < rows; ++y) {
        bool last = false;
        for (int x = 0; x < columns; ++x) {
            bool light = Light(grid, style, x, y, rows);
            if (x == 0 || light != last) text += light ? kWhiteBackground : kBlackBackground;
            text += "  ";
            last = light;
        }
        text += kReset;
        text += '\n';
    }
    return text;
}

std::string DrawAscii(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    std::string text;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) text += Light(grid, style, x, y, rows) ? "  " : "##";
        text += '\n';
    }
    return text;
}
