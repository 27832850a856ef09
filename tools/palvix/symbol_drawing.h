// The symbol drawn as each output type, from a plain module grid.
#pragma once

#include <string>

#include "module_grid.h"
#include "options.h"

struct DrawStyle {
    int scale = 1;        // pixels (printer dots) per module
    int margin = 0;       // quiet zone in modules, on every side
    bool invert = false;  // light modules dark, dark ones light
    bool colour = false;  // UTF8: set black on white with escape codes
    int dpi = 0;          // dots per inch written into the file; 0: none
    Colour foreground = kBlack, background = kWhite;
    char level = 'M';     // the printers' own QR commands: error correction

    // The drawing's size in modules, quiet zone included.
    int Columns(const ModuleGrid& grid) const { return grid.width + 2 * margin; }
    int Rows(const ModuleGrid& grid) const { return grid.height + 2 * margin; }
    // Dark at (x, y) of the drawing, quiet zone included, after --invert.
    bool DarkAt(const ModuleGrid& grid, int x, int y) const {
        return grid.DarkWithMargin(x, y, margin) != invert;
    }
};

// Calls visit(x, y, length) for each horizontal run of dark modules of the
// drawing (quiet zone included, after --invert), row by row from the top.
template <typename Visit>
void ForEachDarkRun(const ModuleGrid& grid, const DrawStyle& style, Visit visit) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns;) {
            if (!style.DarkAt(grid, x, y)) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < columns && style.DarkAt(grid, x + run, y)) ++run;
            visit(x, y, run);
            x += run;
        }
}

// The dark runs as the vector types draw them: "x y length" and then
// command for each run, eight to a line.
std::string DarkRunsAsText(const ModuleGrid& grid, const DrawStyle& style, const std::string& command);

// The size of the vector types in points: a module is scale dots at the
// dpi, or scale points without one (72 dpi).
double PointsPerModule(const DrawStyle& style);

// "#rrggbb".
std::string HexColour(const Colour& colour);

// The vector types' numbers: at most four decimals, without trailing zeros
// ("0.5", "12").
std::string ShortDecimal(double value);
// The colour's red, green and blue as fractions of 1, as PostScript and PDF
// set a colour: "1 0.5 0".
std::string ColourFractions(const Colour& colour);

// The bytes the symbol was made from, for the printers' own QR commands.
struct SymbolData {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
};

// The bytes of the symbol as type. False, with error set, when it cannot be
// drawn (a bitmap too large, or a type this build cannot write).
bool DrawSymbol(const ModuleGrid& grid, const SymbolData& data, OutputType type,
                const DrawStyle& style, std::string* bytes, std::string* error);

// The resolution in pixels per metre, as BMP and PNG keep it.
uint32_t PixelsPerMetre(int dpi);

// Each type on its own.
bool DrawBmp(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, bool alwaysRgba, std::string* bytes,
             std::string* error);
std::string DrawSvg(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawEps(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawPdf(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawXpm(const ModuleGrid& grid, const DrawStyle& style);
bool DrawEmf(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
// The printer languages: a raster of this symbol, or the printer's own QR
// command for the same data.
bool DrawEscPosRaster(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawEscPosNative(const SymbolData& data, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawZplRaster(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawZplNative(const SymbolData& data, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawTsplRaster(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawTsplNative(const SymbolData& data, const DrawStyle& style, std::string* bytes, std::string* error);
// UTF8 (optionally in colour, optionally inverted) and ANSI, ASCII.
std::string DrawUtf8Blocks(const ModuleGrid& grid, const DrawStyle& style, bool inverted, bool ansiColours);
std::string DrawUtf8(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawAnsi(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawAscii(const ModuleGrid& grid, const DrawStyle& style);
