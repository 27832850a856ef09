// The calling thread's last error from the system: errno on Linux,
// GetLastError() on Windows. Read it right after the failed call.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace platform {

inline int32_t LastSystemError() {
#ifdef _WIN32
    return static_cast<int32_t>(GetLastError());
#else
    return errno;
#endif
}

}  // namespace platform
