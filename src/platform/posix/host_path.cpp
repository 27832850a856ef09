#include <unistd.h>

#include "platform/platform.h"

namespace platform {

uint32_t ExecutablePath(char* buffer, uint32_t size) {
    ssize_t length = readlink("/proc/self/exe", buffer, size);
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (static_cast<uint32_t>(length) >= size) {
        buffer[size - 1] = '\0';
        return size;
    }
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

}  // namespace platform
