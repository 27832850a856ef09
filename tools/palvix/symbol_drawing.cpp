#include "symbol_drawing.h"

bool DrawSymbol(const ModuleGrid& grid, const SymbolData& data, OutputType type,
                const DrawStyle& style, std::string* bytes, std::string* error) {
    (void)data;
    switch (type) {
        case OutputType::kBmp: return DrawBmp(grid, style, bytes, error);
        case OutputType::kPng: return DrawPng(grid, style, false, bytes, error);
        case OutputType::kPng32: return DrawPng(grid, style, true, bytes, error);
        case OutputType::kSvg: *bytes = DrawSvg(grid, style); return true;
        case OutputType::kUtf8: *bytes = DrawUtf8(grid, style); return true;
        case OutputType::kAnsi: *bytes = DrawAnsi(grid, style); return true;
        case OutputType::kAscii: *bytes = DrawAscii(grid, style); return true;
        default: break;
    }
    *error = "this build cannot write that type";
    return false;
}
