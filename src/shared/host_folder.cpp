#include "shared/host_folder.h"

#include <cstring>

#include "platform/platform.h"

bool FindHostFolder(char (&folder)[kPathFieldSize]) {
    std::memset(folder, 0, sizeof folder);
    // A buffer larger than the field, so that a long executable name still
    // leaves a folder that fits.
    char path[4096];
    uint32_t length = platform::ExecutablePath(path, sizeof path);
    if (length == 0) return true;  // no path: bare file names
    if (length >= sizeof path) return false;
    const char* separator = std::strrchr(path, platform::kPathSeparator);
    if (separator == nullptr) return true;
    std::size_t folderLength = static_cast<std::size_t>(separator - path) + 1;
    if (folderLength >= sizeof folder) return false;
    std::memcpy(folder, path, folderLength);
    return true;
}
