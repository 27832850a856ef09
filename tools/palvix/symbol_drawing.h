// The symbol drawn as each output type, from a plain module grid.
#pragma once

#include <string>

#include "module_grid.h"
#include "options.h"

struct DrawStyle {
    int scale = 1;        // pixels per module (BMP, PNG, SVG)
    int margin = 0;       // quiet zone in modules, on every side
    bool invert = false;  // light modules dark, dark ones light
    bool colour = false;  // UTF8: set black on white with escape codes
};

// The bytes of the symbol as type. False, with error set, when it cannot be
// drawn (a bitmap too large, or a type this build cannot write).
bool DrawSymbol(const ModuleGrid& grid, OutputType type, const DrawStyle& style,
                std::string* bytes, std::string* error);

// Each type on its own.
bool DrawBmp(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error);
std::string DrawSvg(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawUtf8(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawAnsi(const ModuleGrid& grid, const DrawStyle& style);
std::string DrawAscii(const ModuleGrid& grid, const DrawStyle& style);
