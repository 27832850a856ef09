// The tool's side of a serial line, on the library's public reader API
// only: a reader opened with the reason said when it cannot be, and the
// system's reasons in words.
#pragma once

#include <cstdint>
#include <string>

#include "palvix.h"

// Opens a reader on port with options; on failure nullptr with error set to
// "cannot open the port PORT at N bits per second: REASON".
PalvixReader* OpenLine(const std::string& port, const PalvixReaderOptions& options,
                       PalvixReaderCallback callback, void* user, std::string* error);

// The reason of a system error code that the reader reports (errno on
// Linux, a Windows error code on Windows), e.g. "no such file or folder".
std::string DescribeSystemError(int32_t code);
