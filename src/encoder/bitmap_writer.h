// The bitmap file: an uncompressed 1-bit BMP, each module a square of
// scale x scale pixels, rows stored bottom-up, no quiet zone.
#pragma once

#include <cstdint>

#include "encoder/module_matrix.h"

inline constexpr int32_t kBitmapHeaderSize = 62;  // file and info headers, two palette entries

struct BitmapLayout {
    int32_t width;     // and height, in pixels: side * scale
    int32_t stride;    // bytes per pixel row, a multiple of 4
    int32_t fileSize;  // 62 + stride * width
};

// The sizes of the bitmap of a symbol of the given side. False for a
// negative scale, or one so large that the file size would not fit the
// header's signed 32-bit fields.
bool PlanBitmap(int32_t side, int32_t scale, BitmapLayout* layout);

// Writes the matrix (plain colours: 0 white, 1 black) to path, created or
// truncated. False when the file cannot be created or written completely; a
// file that was begun is then removed.
bool WriteBitmap(const ModuleMatrix& matrix, int32_t scale, const char* path);
