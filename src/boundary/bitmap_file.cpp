#include "boundary/bitmap_file.h"

#include <memory>
#include <new>

#include "encoder/bitmap_writer.h"
#include "platform/part_file.h"

namespace {

// A bitmap of more than kOneWriteLimit bytes (only a scale of hundreds makes
// one) goes in pieces of about that size, so that memory stays bounded
// whatever the Scale setting; the 32-bit DLL could not hold the largest
// bitmaps, up to 2 GB, in one buffer.
EncodeStatus WriteInPieces(const ModuleMatrix& matrix, int32_t scale, const BitmapLayout& layout,
                           const char* path, std::size_t pieceLimit) {
    std::size_t stride = static_cast<std::size_t>(layout.stride);
    std::size_t rowsInLimit = stride == 0 ? 1 : pieceLimit / stride;
    int32_t pieceRows = rowsInLimit < 1 ? 1 : rowsInLimit > static_cast<std::size_t>(layout.height)
                                                  ? layout.height
                                                  : static_cast<int32_t>(rowsInLimit);
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[static_cast<std::size_t>(pieceRows) * stride]);
    if (!piece) return EncodeStatus::kNoMemory;
    platform::ReplacementFile file;
    if (!file.Begin(path)) return EncodeStatus::kCannotWrite;
    uint8_t header[kBitmapHeaderSize];
    RenderBitmapHeader(layout, header);
    bool written = file.Write(header, sizeof header);
    for (int32_t first = 0; written && first < layout.height; first += pieceRows) {
        int32_t count = layout.height - first < pieceRows ? layout.height - first : pieceRows;
        RenderPixelRows(matrix, scale, layout, first, count, piece.get());
        written = file.Write(piece.get(), static_cast<std::size_t>(count) * stride);
    }
    return written && file.Commit() ? EncodeStatus::kEncoded : EncodeStatus::kCannotWrite;
}

}  // namespace

// The memory is had before the path is touched, so that a bad scale or a
// shortage of memory leaves any file there as it was. The bitmap, in one
// write or in pieces, is left to the system to flush: the next call makes it
// again, and waiting for the disk would cost far more than the encode.
EncodeStatus WriteBitmapFile(const ModuleMatrix& matrix, int32_t scale, const char* path, std::size_t oneWriteLimit) {
    BitmapLayout layout;
    if (!PlanBitmap(matrix.side, scale, &layout)) return EncodeStatus::kBadScale;
    if (static_cast<std::size_t>(layout.fileSize) > oneWriteLimit)
        return WriteInPieces(matrix, scale, layout, path, oneWriteLimit);
    BitmapBytes bitmap;
    EncodeStatus rendered = RenderBitmap(matrix, scale, &bitmap);
    if (rendered != EncodeStatus::kEncoded) return rendered;
    bool written = platform::ReplaceFileContents(path, bitmap.bytes.get(), bitmap.size, platform::Flushing::kBySystem);
    return written ? EncodeStatus::kEncoded : EncodeStatus::kCannotWrite;
}
