#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/auxv.h>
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

uint32_t LibraryPath(char* buffer, uint32_t size) {
    buffer[0] = '\0';
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&LibraryPath), &info) == 0 || info.dli_fname == nullptr)
        return 0;
    // The program itself may be named as it was started, not by its full path.
    char* full = realpath(info.dli_fname, nullptr);
    if (full == nullptr) return 0;
    std::size_t length = std::strlen(full);
    uint32_t result = size;
    if (length < size) {
        std::memcpy(buffer, full, length + 1);
        result = static_cast<uint32_t>(length);
    }
    std::free(full);
    return result;
}

bool UserSettingsFolder(char (&folder)[kPathFieldSize]) {
    std::memset(folder, 0, sizeof folder);
    // A process running with more rights than its caller (set-user-ID,
    // set-group-ID, file capabilities) takes nothing from the caller's
    // environment: the caller's settings would name the ports it opens and
    // the files it writes. It reads only the files beside it.
    if (getauxval(AT_SECURE) != 0) return false;
    // As XDG tools do: only an absolute XDG_CONFIG_HOME counts; a relative one
    // falls back to ~/.config.
    const char* base = std::getenv("XDG_CONFIG_HOME");
    const char* tail = "/palvix/";
    if (base == nullptr || base[0] != '/') {
        base = std::getenv("HOME");
        tail = "/.config/palvix/";
        if (base == nullptr || base[0] != '/') return false;
    }
    std::size_t baseLength = std::strlen(base);
    std::size_t tailLength = std::strlen(tail);
    if (baseLength + tailLength >= sizeof folder) return false;
    std::memcpy(folder, base, baseLength);
    std::memcpy(folder + baseLength, tail, tailLength);
    return true;
}

bool FileExists(const char* path) { return access(path, F_OK) == 0; }

}  // namespace platform
