#include "encoder/bitmap_writer.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace {

void PutLittleEndian(uint8_t* at, uint32_t value, int32_t bytes) {
    for (int32_t k = 0; k < bytes; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

// The 14-byte file header, the 40-byte information header and the palette:
// entry 0 white, entry 1 black, so that a module's colour is its index.
void FillHeader(uint8_t (&header)[kBitmapHeaderSize], const BitmapLayout& layout) {
    std::memset(header, 0, sizeof header);
    uint32_t width = static_cast<uint32_t>(layout.width);
    uint32_t height = static_cast<uint32_t>(layout.height);
    uint32_t imageSize = static_cast<uint32_t>(layout.stride) * height;
    header[0] = 'B';
    header[1] = 'M';
    PutLittleEndian(header + 2, static_cast<uint32_t>(layout.fileSize), 4);
    PutLittleEndian(header + 10, kBitmapHeaderSize, 4);  // offset of the pixel rows
    PutLittleEndian(header + 14, 40, 4);                 // information header size
    PutLittleEndian(header + 18, width, 4);
    PutLittleEndian(header + 22, height, 4);  // positive height: bottom row first
    PutLittleEndian(header + 26, 1, 2);      // planes
    PutLittleEndian(header + 28, 1, 2);      // bits per pixel
    PutLittleEndian(header + 34, imageSize, 4);
    PutLittleEndian(header + 50, 2, 4);  // important colours
    std::memset(header + 54, 0xFF, 3);   // palette entry 0: blue, green, red of white
}

// Eight colours (0 or 1, one per byte) as one byte of pixels, the first in
// the top bit: the product moves byte k's bit to bit 63 - k and nothing
// else into the top byte.
uint8_t PixelByte(const uint8_t* cells) {
    uint64_t colours;
    std::memcpy(&colours, cells, 8);
    return static_cast<uint8_t>((colours * 0x8040201008040201) >> 56);
}

// Sets pixels first to first + count - 1 of row.
void SetPixels(uint8_t* row, int32_t first, int32_t count) {
    auto setOne = [row](int32_t pixel) { row[pixel / 8] |= static_cast<uint8_t>(0x80 >> (pixel % 8)); };
    for (; count > 0 && first % 8 != 0; ++first, --count) setOne(first);
    for (; count >= 8; first += 8, count -= 8) row[first / 8] = 0xFF;
    for (; count > 0; ++first, --count) setOne(first);
}

// One matrix row as a pixel row of rowBytes bytes: each module scale bits,
// leftmost pixel in the top bit of the first byte, unused bits and bytes 0.
// At one pixel per module the row is built eight modules to a byte.
void FillPixelRow(const uint8_t* cells, int32_t side, int32_t scale, uint8_t* row,
                  int32_t rowBytes) {
    std::memset(row, 0, static_cast<std::size_t>(rowBytes));
    if (scale == 1) {
        int32_t c = 0;
        for (; c + 8 <= side; c += 8) row[c / 8] = PixelByte(cells + c);
        for (; c < side; ++c) row[c / 8] |= static_cast<uint8_t>(cells[c] << (7 - c % 8));
        return;
    }
    for (int32_t c = 0; c < side; ++c)
        if (cells[c] != 0) SetPixels(row, c * scale, scale);
}

}  // namespace

void RenderBitmapHeader(const BitmapLayout& layout, uint8_t* out) {
    uint8_t header[kBitmapHeaderSize];
    FillHeader(header, layout);
    std::memcpy(out, header, sizeof header);
}

void RenderPixelRows(const ModuleMatrix& matrix, int32_t scale, const BitmapLayout& layout, int32_t first,
                     int32_t count, uint8_t* out) {
    std::size_t stride = static_cast<std::size_t>(layout.stride);
    for (int32_t k = 0; k < count; ++k, out += stride) {
        int32_t pixelRow = first + k;  // from the bottom
        int32_t r = matrix.side - 1 - pixelRow / scale;
        if (k > 0 && pixelRow % scale != 0)
            std::memcpy(out, out - stride, stride);  // the same matrix row as the one before
        else
            FillPixelRow(matrix.cells.get() + static_cast<std::size_t>(r) * static_cast<std::size_t>(matrix.side),
                         matrix.side, scale, out, layout.stride);
    }
}

void RenderFramedBitmap(const uint8_t* modules, int32_t side, int32_t scale, int32_t margin,
                        const BitmapLayout& layout, uint8_t* out) {
    RenderFramedBitmap(modules, side, side, scale, margin, layout, out);
}

void RenderFramedBitmap(const uint8_t* modules, int32_t columns, int32_t rows, int32_t scale,
                        int32_t margin, const BitmapLayout& layout, uint8_t* out) {
    RenderBitmapHeader(layout, out);
    uint8_t* row = out + kBitmapHeaderSize;
    std::size_t stride = static_cast<std::size_t>(layout.stride);
    std::size_t marginRows = static_cast<std::size_t>(margin) * static_cast<std::size_t>(scale);
    std::memset(row, 0, marginRows * stride);  // the bottom margin
    row += marginRows * stride;
    // Each matrix row is drawn once and copied to its other scale - 1 pixel rows.
    for (int32_t r = rows - 1; r >= 0 && scale > 0; --r) {
        const uint8_t* cells = modules + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
        if (margin == 0) {
            FillPixelRow(cells, columns, scale, row, layout.stride);
        } else {
            std::memset(row, 0, stride);
            for (int32_t c = 0; c < columns; ++c)
                if (cells[c] != 0) SetPixels(row, (margin + c) * scale, scale);
        }
        for (int32_t copy = 1; copy < scale; ++copy) std::memcpy(row + copy * stride, row, stride);
        row += static_cast<std::size_t>(scale) * stride;
    }
    std::memset(row, 0, marginRows * stride);  // the top margin
}

bool PlanBitmap(int32_t side, int32_t scale, BitmapLayout* layout) {
    return PlanBitmap(side, side, scale, layout);
}

bool PlanBitmap(int32_t columns, int32_t rows, int32_t scale, BitmapLayout* layout) {
    if (scale < 0 || columns < 0 || rows < 0) return false;
    int64_t width = int64_t{columns} * scale;
    int64_t height = int64_t{rows} * scale;
    // keeps the product below in range
    if (width > std::numeric_limits<int32_t>::max() || height > std::numeric_limits<int32_t>::max())
        return false;
    int64_t stride = ((width + 7) / 8 + 3) / 4 * 4;
    int64_t fileSize = kBitmapHeaderSize + stride * height;
    if (fileSize > std::numeric_limits<int32_t>::max()) return false;
    *layout = {static_cast<int32_t>(width), static_cast<int32_t>(stride),
               static_cast<int32_t>(fileSize), static_cast<int32_t>(height)};
    return true;
}

EncodeStatus RenderBitmap(const ModuleMatrix& matrix, int32_t scale, BitmapBytes* bitmap) {
    BitmapLayout layout;
    if (!PlanBitmap(matrix.side, scale, &layout)) return EncodeStatus::kBadScale;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<std::size_t>(layout.fileSize)]);
    if (!bytes) return EncodeStatus::kNoMemory;
    RenderFramedBitmap(matrix.cells.get(), matrix.side, scale, 0, layout, bytes.get());
    bitmap->bytes = std::move(bytes);
    bitmap->size = static_cast<uint32_t>(layout.fileSize);
    return EncodeStatus::kEncoded;
}
