#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// A result string is laid out as a BSTR: a 32-bit byte length, the bytes, and
// a zero (two, as a BSTR's wide terminator has). The pointer handed out points
// at the first byte.
namespace platform {

PalvixString NewResultString(const char* bytes, uint32_t length) {
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + length + 2));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &length, sizeof length);
    char* text = block + sizeof(uint32_t);
    if (length > 0) std::memcpy(text, bytes, length);
    text[length] = '\0';
    text[length + 1] = '\0';
    return text;
}

}  // namespace platform

extern "C" uint32_t PalvixStringLength(PalvixString result) {
    if (result == nullptr) return 0;
    uint32_t length;
    std::memcpy(&length, result - sizeof(uint32_t), sizeof length);
    return length;
}

extern "C" void PalvixFreeString(PalvixString result) {
    if (result != nullptr) std::free(result - sizeof(uint32_t));
}
