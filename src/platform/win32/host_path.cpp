#include <windows.h>

#include "platform/platform.h"

namespace platform {

namespace {

uint32_t ModulePath(HMODULE module, char* buffer, uint32_t size) {
    DWORD length = GetModuleFileNameA(module, buffer, size);
    if (length >= size) {
        // Cut at the buffer's size: Windows XP does not even terminate it.
        buffer[size - 1] = '\0';
        return size;
    }
    return length;
}

}  // namespace

// A null module handle names the host program's executable, not this DLL.
uint32_t ExecutablePath(char* buffer, uint32_t size) { return ModulePath(nullptr, buffer, size); }

uint32_t LibraryPath(char* buffer, uint32_t size) {
    HMODULE library = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&LibraryPath), &library)) {
        buffer[0] = '\0';
        return 0;
    }
    return ModulePath(library, buffer, size);
}

bool UserSettingsFolder(char (&)[kPathFieldSize]) { return false; }

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace platform
