// Writing the reader's part files. The reader thread may be ended forcibly
// while it writes, so these calls take no lock of the C runtime: they go
// straight to the system's file calls.
#pragma once

#include <cstdint>

namespace platform {

// Replaces the contents of the file at path with the count bytes at bytes
// (none: an empty file), creating it if needed. False when the file cannot be
// created or not all bytes were written.
bool ReplaceFileContents(const char* path, const uint8_t* bytes, uint32_t count);

}  // namespace platform
