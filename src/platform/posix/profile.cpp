#include <cstring>

#include "platform/platform.h"

// Placeholder until the private-profile reader lands: every read gives its
// default, as for a missing file.
namespace platform {

uint32_t ProfileInt(const char*, const char*, int32_t defaultValue, const char*) {
    return static_cast<uint32_t>(defaultValue);
}

uint32_t ProfileString(const char*, const char*, const char* defaultValue, char* buffer,
                       uint32_t size, const char*) {
    if (size == 0) return 0;
    std::strncpy(buffer, defaultValue ? defaultValue : "", size - 1);
    buffer[size - 1] = '\0';
    return static_cast<uint32_t>(std::strlen(buffer));
}

}  // namespace platform
