// Byte strings for tests: bytes given as numbers, and payloads packed as the
// encoder packs them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace testbytes {

inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// A payload as the encoder packs it: the parts, then O, I, T, 'N', 0xFF.
inline std::string Payload(const std::string& text, const std::string& image, const std::string& other) {
    std::string bytes = text + image + other;
    for (std::size_t length : {other.size(), image.size(), text.size()}) {
        bytes.push_back(static_cast<char>(length & 0xFF));
        bytes.push_back(static_cast<char>(length >> 8));
    }
    return bytes + Bytes({0x4E, 0xFF});
}

}  // namespace testbytes
