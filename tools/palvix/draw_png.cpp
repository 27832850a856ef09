// PNG through libpng: one bit of grey per pixel, 1 white.
#include "symbol_drawing.h"

#ifdef _WIN32

bool DrawPng(const ModuleGrid&, const DrawStyle&, std::string*, std::string* error) {
    *error = "this Windows build writes no PNG: use -t BMP or -t SVG";
    return false;
}

#else

#include <csetjmp>
#include <vector>

#include <png.h>

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void NoFlush(png_structp) {}

// One pixel row of the image: module row y, each module scale bits.
void FillRow(const ModuleGrid& grid, const DrawStyle& style, int y, int width, png_byte* row) {
    std::fill(row, row + (width + 7) / 8, 0);
    for (int px = 0; px < width; ++px) {
        bool dark = grid.DarkWithMargin(px / style.scale, y, style.margin) != style.invert;
        if (!dark) row[px / 8] |= static_cast<png_byte>(0x80 >> (px % 8));
    }
}

}  // namespace

bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "not enough memory for the PNG image";
        return false;
    }
    int modules = grid.side + 2 * style.margin;
    int width = modules * style.scale;
    std::vector<png_byte> row(static_cast<std::size_t>(width + 7) / 8);
    bytes->clear();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng could not make the PNG image";
        return false;
    }
    png_set_write_fn(png, bytes, AppendToString, NoFlush);
    png_set_IHDR(png, info, width, width, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < modules; ++y) {
        FillRow(grid, style, y, width, row.data());
        for (int copy = 0; copy < style.scale; ++copy) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

#endif
