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

    int Modules(const ModuleGrid& grid) const { return grid.side + 2 * margin; }
    // Dark at (x, y) of the drawing, quiet zone included, after --invert.
    bool DarkAt(const ModuleGrid& grid, int x, int y) const {
        return grid.DarkWithMargin(x, y, margin) != invert;
    }
};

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
std::string DrawUtf8(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawAnsi(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawAscii(const ModuleGrid& grid, const DrawStyle& style);
