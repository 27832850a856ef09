// Private-profile (INI) reads with the rules the Windows functions follow, as
// Wine 8 implements them: see profile_lookup.cpp for how the file is read and
// profile_text.cpp for which files are read at all.
//
// Beyond the Windows functions: a null section or key (which there list the
// section or key names) reads as a key that is missing, and a null buffer
// receives nothing.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/profile_lookup.h"
#include "platform/posix/profile_text.h"

namespace platform {

namespace {

// Integer reads look at the value through a buffer of this many characters,
// as Wine's do: only the first 29 characters of a value count.
constexpr uint32_t kIntegerTextSize = 30;

// A default loses its trailing spaces (only spaces, and never its first
// character: "   " gives " ").
std::string_view TrimDefault(const char* defaultValue) {
    std::string_view text = defaultValue ? defaultValue : "";
    while (text.size() > 1 && text.back() == ' ') text.remove_suffix(1);
    return text;
}

uint32_t CopyCut(std::string_view text, char* buffer, uint32_t size) {
    size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint32_t>(count);
}

// Copies a value or a default, cut to the buffer, without the matching quotes
// (" or ') that wrap it. The system's quirk is kept: when the text inside the
// quotes would fill the buffer exactly, it loses its last character as well
// ("abcdef" in quotes reads as abcde into 7 bytes).
uint32_t CopyUnquoted(std::string_view text, char* buffer, uint32_t size) {
    bool wrapped = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                   text.back() == text.front();
    if (!wrapped) return CopyCut(text, buffer, size);
    std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.size() + 1 == size && !inner.empty()) inner.remove_suffix(1);
    return CopyCut(inner, buffer, size);
}

uint32_t ReadString(const char* section, const char* key, const char* defaultValue, char* buffer,
                    uint32_t size, const char* file) {
    if (buffer == nullptr || size == 0) return 0;
    std::string_view fallback = TrimDefault(defaultValue);
    if (section == nullptr || key == nullptr) return CopyUnquoted(fallback, buffer, size);
    ProfileText profile = LoadProfileText(file);
    if (!profile.opened) return CopyCut(fallback, buffer, size);  // quotes and all
    std::optional<std::string_view> value = FindProfileValue(profile.text, section, key);
    return CopyUnquoted(value ? *value : fallback, buffer, size);
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

// Skips leading characters up to and with the space (0x01-0x20) and one '+'
// or '-'; a lowercase 0x, 0o or 0b prefix then selects base 16, 8 or 2 (else
// 10), and digits count up to the first that is not a digit of the base. The
// value wraps modulo 2^32.
uint32_t ParseInteger(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint32_t base = 10;
    if (text.size() >= 2 && text[0] == '0') {
        constexpr std::string_view kPrefixes = "xob";  // bases 16, 8, 2
        constexpr uint32_t kBases[] = {16, 8, 2};
        size_t prefix = kPrefixes.find(text[1]);
        if (prefix != std::string_view::npos) {
            base = kBases[prefix];
            text.remove_prefix(2);
        }
    }
    uint32_t value = 0;
    for (char c : text) {
        int digit = DigitValue(c);
        if (digit < 0 || static_cast<uint32_t>(digit) >= base) break;
        value = value * base + static_cast<uint32_t>(digit);
    }
    return negative ? 0u - value : value;
}

}  // namespace

uint32_t ProfileInt(const char* section, const char* key, int32_t defaultValue,
                    const char* file) {
    char text[kIntegerTextSize];
    uint32_t length = ReadString(section, key, "", text, sizeof text, file);
    // Only a read that gives no text (no file, section or key, or an empty
    // value) gives the default; any other text is a number, if only 0.
    if (length == 0) return static_cast<uint32_t>(defaultValue);
    return ParseInteger(std::string_view(text, length));
}

uint32_t ProfileString(const char* section, const char* key, const char* defaultValue,
                       char* buffer, uint32_t size, const char* file) {
    return ReadString(section, key, defaultValue, buffer, size, file);
}

}  // namespace platform
