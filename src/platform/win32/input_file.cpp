#include <cstdio>

#include "platform/platform.h"

namespace platform {

bool ReadFilePrefix(const char* path, uint8_t* dest, uint32_t capacity, uint32_t* count,
                    bool* more) {
    *count = 0;
    *more = false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    *count = static_cast<uint32_t>(std::fread(dest, 1, capacity, file));
    unsigned char extra;
    *more = *count == capacity && std::fread(&extra, 1, 1, file) == 1;
    std::fclose(file);
    return true;
}

}  // namespace platform
