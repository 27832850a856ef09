#include <windows.h>

#include "platform/part_file.h"

namespace platform {

bool ReplaceFileContents(const char* path, const uint8_t* bytes, uint32_t count) {
    // The same sharing as a C runtime stream opened with "wb".
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool complete = count == 0 || (WriteFile(file, bytes, count, &written, nullptr) &&
                                   written == count);
    CloseHandle(file);
    return complete;
}

}  // namespace platform
