// The one map between a level's letter, its ECCLevel setting and its index.
#include <gtest/gtest.h>

#include "encoder/level_names.h"

namespace {

TEST(LevelNames, SettingsGiveTheirLevelAndAnyOtherGivesM) {
    const struct {
        int32_t setting;
        EccLevel level;
    } cases[] = {{7, kLevelL},  {15, kLevelM}, {25, kLevelQ}, {30, kLevelH}, {0, kLevelM},
                 {-7, kLevelM}, {8, kLevelM},  {26, kLevelM}, {31, kLevelM}, {100, kLevelM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(EccLevelFromSetting(c.setting), c.level);
    }
}

TEST(LevelNames, LettersAndIndexesGoBothWays) {
    const struct {
        char letter;
        bool known;
        EccLevel level;
    } cases[] = {{'L', true, kLevelL},  {'M', true, kLevelM},  {'Q', true, kLevelQ},
                 {'H', true, kLevelH},  {'l', false, kLevelM}, {'m', false, kLevelM},
                 {'\0', false, kLevelM}, {'7', false, kLevelM}, {'X', false, kLevelM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        EccLevel level = kLevelH;
        EXPECT_EQ(EccLevelFromLetter(c.letter, &level), c.known);
        if (!c.known) continue;
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(LetterOfLevel(level), c.letter);
    }
}

}  // namespace
