// The exports' bitmap file: the symbol rendered in memory by the encoder,
// then written to its path in one write of one buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoder/encode_status.h"
#include "encoder/module_matrix.h"

// Writes the bitmap of the matrix (plain colours: 0 white, 1 black) at scale
// pixels per module to path, created or replaced whole (platform/part_file.h);
// a device such as /dev/null is written in place, and a FIFO or device that
// is not ready is refused at once. kBadScale (before anything is touched)
// when the scale gives no valid bitmap, kNoMemory when its buffer cannot be
// had, kCannotWrite when the file cannot be created or written completely:
// what was at path then stays as it was. A bitmap larger than oneWriteLimit
// bytes is written in pieces of about that size instead (a parameter for the
// tests).
inline constexpr std::size_t kOneWriteLimit = std::size_t{16} << 20;
EncodeStatus WriteBitmapFile(const ModuleMatrix& matrix, int32_t scale, const char* path,
                             std::size_t oneWriteLimit = kOneWriteLimit);
