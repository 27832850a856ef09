#include "boundary/bitmap_file.h"

#include "encoder/bitmap_writer.h"
#include "platform/part_file.h"

// The whole file is rendered before the path is touched, so that a bad scale
// or a shortage of memory leaves any file there as it was.
EncodeStatus WriteBitmapFile(const ModuleMatrix& matrix, int32_t scale, const char* path) {
    BitmapBytes bitmap;
    EncodeStatus rendered = RenderBitmap(matrix, scale, &bitmap);
    if (rendered != EncodeStatus::kEncoded) return rendered;
    return platform::ReplaceFileContents(path, bitmap.bytes.get(), bitmap.size) ? EncodeStatus::kEncoded
                                                                                : EncodeStatus::kCannotWrite;
}
