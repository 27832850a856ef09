#include <windows.h>

#include "platform/platform.h"

namespace platform {

uint32_t ExecutablePath(char* buffer, uint32_t size) {
    // A null module handle names the host program's executable, not this DLL.
    DWORD length = GetModuleFileNameA(nullptr, buffer, size);
    if (length >= size) {
        // Cut at the buffer's size: Windows XP does not even terminate it.
        buffer[size - 1] = '\0';
        return size;
    }
    return length;
}

}  // namespace platform
