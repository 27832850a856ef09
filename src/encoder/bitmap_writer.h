// The bitmap file: an uncompressed 1-bit BMP, each module a square of
// scale x scale pixels, rows stored bottom-up, no quiet zone. QR Code and
// Micro QR symbols are square; rMQR symbols are wider than high. Rendered in
// memory only: the callers write the file.
#pragma once

#include <cstdint>
#include <memory>

#include "encoder/encode_status.h"
#include "encoder/module_matrix.h"

inline constexpr int32_t kBitmapHeaderSize = 62;  // file and info headers, two palette entries

struct BitmapLayout {
    int32_t width;     // in pixels: columns * scale
    int32_t stride;    // bytes per pixel row, a multiple of 4
    int32_t fileSize;  // 62 + stride * height
    int32_t height;    // in pixels: rows * scale
};

// The sizes of the bitmap of a symbol of the given side. False for a
// negative scale, or one so large that the file size would not fit the
// header's signed 32-bit fields.
bool PlanBitmap(int32_t side, int32_t scale, BitmapLayout* layout);
// The same for a symbol of columns x rows modules.
bool PlanBitmap(int32_t columns, int32_t rows, int32_t scale, BitmapLayout* layout);

// The whole bitmap file of side * side colours (1 dark, row-major) in
// memory, with margin light modules on every side: layout (from PlanBitmap
// for side + 2 * margin) .fileSize bytes at out. Margin 0 gives the bytes
// of RenderBitmap.
void RenderFramedBitmap(const uint8_t* modules, int32_t side, int32_t scale, int32_t margin,
                        const BitmapLayout& layout, uint8_t* out);
// The same for columns x rows colours (layout from PlanBitmap for columns +
// 2 * margin by rows + 2 * margin).
void RenderFramedBitmap(const uint8_t* modules, int32_t columns, int32_t rows, int32_t scale,
                        int32_t margin, const BitmapLayout& layout, uint8_t* out);

// The whole bitmap file of a finished symbol, in memory.
struct BitmapBytes {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
};

// The same file in pieces, for a bitmap too large to hold whole: the 62
// bytes of headers and palette, and count pixel rows of layout.stride bytes
// each from row first in file order (0 is the bottom row). Layout from
// PlanBitmap for the matrix's side at scale (above 0).
void RenderBitmapHeader(const BitmapLayout& layout, uint8_t* out);
void RenderPixelRows(const ModuleMatrix& matrix, int32_t scale, const BitmapLayout& layout, int32_t first,
                     int32_t count, uint8_t* out);

// The bitmap of the matrix (plain colours: 0 white, 1 black) with no
// margin, in one buffer of its file size: the bytes the exports write.
// kBadScale when PlanBitmap refuses the scale, kNoMemory when the buffer
// cannot be had; *bitmap is then left as it was.
EncodeStatus RenderBitmap(const ModuleMatrix& matrix, int32_t scale, BitmapBytes* bitmap);
