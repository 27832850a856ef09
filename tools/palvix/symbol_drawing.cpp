#include "symbol_drawing.h"

#include <cstdio>

double PointsPerModule(const DrawStyle& style) {
    return style.dpi > 0 ? style.scale * 72.0 / style.dpi : style.scale;
}

std::string HexColour(const Colour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

std::string DarkRunsAsText(const ModuleGrid& grid, const DrawStyle& style, const std::string& command) {
    std::string text;
    int onLine = 0;
    ForEachDarkRun(grid, style, [&](int x, int y, int run) {
        text += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(run) + command;
        text += ++onLine % 8 == 0 ? "\n" : " ";
    });
    return text;
}

std::string ShortDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
}

std::string ColourFractions(const Colour& colour) {
    return ShortDecimal(colour.red / 255.0) + " " + ShortDecimal(colour.green / 255.0) + " " +
           ShortDecimal(colour.blue / 255.0);
}

bool DrawSymbol(const ModuleGrid& grid, const SymbolData& data, OutputType type,
                const DrawStyle& style, std::string* bytes, std::string* error) {
    DrawStyle inverted = style;
    inverted.invert = !style.invert;
    switch (type) {
        case OutputType::kBmp: return DrawBmp(grid, style, bytes, error);
        case OutputType::kPng: return DrawPng(grid, style, false, bytes, error);
        case OutputType::kPng32: return DrawPng(grid, style, true, bytes, error);
        case OutputType::kSvg: *bytes = DrawSvg(grid, style); return true;
        case OutputType::kEps: *bytes = DrawEps(grid, style); return true;
        case OutputType::kPdf: *bytes = DrawPdf(grid, style); return true;
        case OutputType::kXpm: *bytes = DrawXpm(grid, style); return true;
        case OutputType::kEmf: return DrawEmf(grid, style, bytes, error);
        case OutputType::kUtf8: *bytes = DrawUtf8(grid, style); return true;
        case OutputType::kUtf8i: *bytes = DrawUtf8(grid, inverted); return true;
        case OutputType::kAnsiUtf8: *bytes = DrawUtf8Blocks(grid, style, false, true); return true;
        case OutputType::kAnsiUtf8i: *bytes = DrawUtf8Blocks(grid, style, true, true); return true;
        case OutputType::kAnsi: *bytes = DrawAnsi(grid, style); return true;
        case OutputType::kAscii: *bytes = DrawAscii(grid, style); return true;
        case OutputType::kAsciii: *bytes = DrawAscii(grid, inverted); return true;
        case OutputType::kEscPos: return DrawEscPosRaster(grid, style, bytes, error);
        case OutputType::kEscPosNative: return DrawEscPosNative(data, style, bytes, error);
        case OutputType::kZpl: return DrawZplRaster(grid, style, bytes, error);
        case OutputType::kZplNative: return DrawZplNative(data, style, bytes, error);
        case OutputType::kTspl: return DrawTsplRaster(grid, style, bytes, error);
        case OutputType::kTsplNative: return DrawTsplNative(data, style, bytes, error);
    }
    return false;
}
