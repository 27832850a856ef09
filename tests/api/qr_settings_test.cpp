// palvix_qr_settings: the level and scale the six functions take from
// Tessival.ini, for a program that makes its own symbols with them.
#include <gtest/gtest.h>

#include <string>

#include "palvix.h"
#include "test_files.h"

namespace {

struct SettingsCase {
    const char* file;  // the [QR] section's lines
    char level;
    int32_t scale;
};

// ECCLevel names a level only by 7, 25 and 30 (15 and anything else are M);
// a Scale that is no number reads as 0.
constexpr SettingsCase kCases[] = {
    {"ECCLevel=7\r\nScale=2\r\n", 'L', 2},   {"ECCLevel=15\r\nScale=1\r\n", 'M', 1},
    {"ECCLevel=25\r\nScale=3\r\n", 'Q', 3},  {"ECCLevel=30\r\nScale=12\r\n", 'H', 12},
    {"ECCLevel=8\r\n", 'M', 1},              {"ECCLevel=abc\r\nScale=abc\r\n", 'M', 0},
    {"Scale=5\r\n", 'M', 5},                 {"", 'M', 1},
};

TEST(QrSettings, TheLevelAndScaleOfTheSettingsFileInUse) {
    testfiles::TempDir dir;
    for (const SettingsCase& c : kCases) {
        std::string path = dir.Write("Tessival.ini", std::string("[QR]\r\n") + c.file);
        EXPECT_EQ(SetQrConFile(path.c_str()), c.scale) << c.file;
        char level = 0;
        int32_t scale = -1;
        palvix_qr_settings(&level, &scale);
        EXPECT_EQ(level, c.level) << c.file;
        EXPECT_EQ(scale, c.scale) << c.file;
    }
    // A missing file: the defaults. Either pointer may be NULL.
    SetQrConFile(dir.Path("missing.ini").c_str());
    char level = 0;
    palvix_qr_settings(&level, nullptr);
    EXPECT_EQ(level, 'M');
    int32_t scale = -1;
    palvix_qr_settings(nullptr, &scale);
    EXPECT_EQ(scale, 1);
}

}  // namespace
