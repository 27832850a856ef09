// The four error-correction levels by the letters the tool works in.
#pragma once

#include <cstring>

// In the order of strength, which is also the order of ISO/IEC 18004's
// per-level table columns and of printers' level parameters.
inline constexpr char kLevelLetters[] = "LMQH";

// 0 for L up to 3 for H; M's 1 for anything else, as the library takes it.
inline int LevelStrength(char level) {
    const char* at = level != '\0' ? std::strchr(kLevelLetters, level) : nullptr;
    return at != nullptr ? static_cast<int>(at - kLevelLetters) : 1;
}
