// Eight bytes as one word with the first byte highest, as the bit stream
// orders them, loaded and stored whole (a byte swap on little-endian hosts).
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t LoadHighFirst(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

inline void StoreHighFirst(uint64_t word, uint8_t* bytes) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    std::memcpy(bytes, &word, sizeof word);
}
