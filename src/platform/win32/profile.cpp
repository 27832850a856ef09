#include <windows.h>

#include "platform/platform.h"

namespace platform {

uint32_t ProfileInt(const char* section, const char* key, int32_t defaultValue,
                    const char* file) {
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}

uint32_t ProfileString(const char* section, const char* key, const char* defaultValue,
                       char* buffer, uint32_t size, const char* file) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, file);
}

}  // namespace platform
