// The four error-correction levels by their names: the letter that the
// in-memory functions take, the ECCLevel setting of the settings file (the
// share of codewords that the symbol can restore, in percent) and the index
// that selects the tables' columns. The one map between them.
#pragma once

#include <cstdint>

#include "encoder/symbol_types.h"

struct LevelName {
    char letter;
    int32_t setting;
    EccLevel level;
};

// In the order of strength.
inline constexpr LevelName kLevelNames[] = {
    {'L', 7, kLevelL}, {'M', 15, kLevelM}, {'Q', 25, kLevelQ}, {'H', 30, kLevelH}};

// The level of an ECCLevel setting: 7 gives L, 25 Q, 30 H, any other value M.
constexpr EccLevel EccLevelFromSetting(int32_t setting) {
    for (const LevelName& name : kLevelNames)
        if (name.setting == setting) return name.level;
    return kLevelM;
}

// The level of a letter; false for anything but 'L', 'M', 'Q' and 'H'.
constexpr bool EccLevelFromLetter(char letter, EccLevel* level) {
    for (const LevelName& name : kLevelNames) {
        if (name.letter != letter) continue;
        *level = name.level;
        return true;
    }
    return false;
}

// The letter of a level index.
constexpr char LetterOfLevel(int32_t level) {
    for (const LevelName& name : kLevelNames)
        if (name.level == level) return name.letter;
    return '?';
}
