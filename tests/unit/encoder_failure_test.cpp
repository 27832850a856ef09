// Encodes that fail: no symbol for the data, or a bitmap that cannot be
// created or written completely. Each returns false and leaves no new or
// half-written file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boundary/qr_encoder.h"
#include "encoder/format_info.h"
#include "encoder_test_support.h"
#include "symbol_encoder_test_api.h"
#include "test_files.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using encodertest::EncodeToFile;
using encodertest::MakeEncoder;

const std::string kSample = "HELLO WORLD 0123456789 hello";

bool EncodeSampleTo(const std::string& path, int32_t scale = 1) {
    auto encoder = MakeEncoder();
    EncodedSymbol symbol;
    return EncodeToFile(*encoder, kSample, encodertest::Length(kSample), 15, scale, path, &symbol) ==
           EncodeStatus::kEncoded;
}

TEST(EncoderFailure, NoSymbolForTheData) {
    struct Case {
        const char* name;
        std::string input;
        int32_t length;
        int32_t eccSetting;
    };
    const Case cases[] = {
        {"nothing to encode", "", 0, 15},
        {"negative count", "A", -1, 15},
        {"count beyond the input buffer", "A", kMaxInputBytes + 1, 15},
        {"7089 digits at M", std::string(7089, '1'), 7089, 15},
        {"2954 bytes at L", std::string(2954, 'a'), 2954, 7},
        {"1274 bytes at H", std::string(1274, 'a'), 1274, 30},
    };
    testfiles::TempDir dir;
    std::string path = dir.Write("kept.bmp", "old bytes");
    auto encoder = MakeEncoder();
    for (const Case& c : cases) {
        EncodedSymbol symbol;
        ASSERT_EQ(EncodeToFile(*encoder, kSample, encodertest::Length(kSample), 15, 1, dir.Path("earlier.bmp"),
                               &symbol),
                  EncodeStatus::kEncoded);
        int32_t earlierVersion = symbol.version;
        int32_t earlierSide = symbol.matrix.side;

        EXPECT_NE(EncodeToFile(*encoder, c.input, c.length, c.eccSetting, 1, path, &symbol),
                  EncodeStatus::kEncoded)
            << c.name;
        EXPECT_EQ(testfiles::ReadFile(path), "old bytes") << c.name;
        EXPECT_EQ(symbol.version, earlierVersion) << "the symbol is left as it was: " << c.name;
        EXPECT_EQ(symbol.matrix.side, earlierSide) << c.name;
        for (int32_t i = 0; i < kMaxDataCodewords; ++i) ASSERT_EQ(SymbolEncoderTestApi::DataCodewords(*encoder)[i], 0) << c.name;
        for (int32_t i = 0; i < kMaxRsBlocks; ++i) ASSERT_EQ(SymbolEncoderTestApi::RsBlocks(*encoder)[i].dataCount, 0) << c.name;
    }
}

// Each way of failing gives its own reason, so that a caller can say why.
TEST(EncoderFailure, EachFailureGivesItsReason) {
    testfiles::TempDir dir;
    struct Case {
        const char* name;
        std::string input;
        int32_t length;
        int32_t eccSetting;
        int32_t scale;
        std::string path;
        EncodeStatus status;
    };
    const std::string fine = dir.Path("fine.bmp");
    const Case cases[] = {
        {"encoded", kSample, encodertest::Length(kSample), 15, 1, fine, EncodeStatus::kEncoded},
        {"nothing to encode", "", 0, 15, 1, fine, EncodeStatus::kEmptyInput},
        {"negative count", "A", -1, 15, 1, fine, EncodeStatus::kEmptyInput},
        {"count beyond the input buffer", "A", kMaxInputBytes + 1, 15, 1, fine, EncodeStatus::kTooLong},
        {"2954 bytes at L", std::string(2954, 'a'), 2954, 7, 1, fine, EncodeStatus::kTooLong},
        {"negative scale", kSample, encodertest::Length(kSample), 15, -1, fine, EncodeStatus::kBadScale},
        {"file beyond 2 GB", kSample, encodertest::Length(kSample), 15, 6242, fine, EncodeStatus::kBadScale},
        {"missing folder", kSample, encodertest::Length(kSample), 15, 1,
         dir.Path("missing") + testfiles::kSeparator + "symbol.bmp", EncodeStatus::kCannotWrite},
    };
    auto encoder = MakeEncoder();
    for (const Case& c : cases) {
        EncodedSymbol symbol;
        EXPECT_EQ(EncodeToFile(*encoder, c.input, c.length, c.eccSetting, c.scale, c.path, &symbol), c.status)
            << c.name;
    }
}

// The level of a symbol, as its format information says it; -1 when the
// word is no level's with any mask.
int32_t LevelOfModules(const std::vector<uint8_t>& modules, int32_t side) {
    uint32_t word = 0;
    for (int32_t k = 0; k < kFormatBits; ++k) {
        int32_t row = 0, column = 0;
        FormatCell(0, k, side, &row, &column);
        word = word << 1 | modules[static_cast<std::size_t>(row * side + column)];
    }
    for (int32_t level = kLevelM; level <= kLevelH; ++level)
        for (int32_t mask = 0; mask < 8; ++mask)
            if (FormatWord(level, mask) == word) return level;
    return -1;
}

// The level is derived afresh from the ECCLevel setting at every encode, and
// the setting keeps its value.
TEST(EncoderFailure, LevelFollowsTheSettingEveryTime) {
    struct Case {
        int32_t eccSetting;
        EccLevel level;
    };
    const Case cases[] = {{7, kLevelL}, {15, kLevelM}, {25, kLevelQ}, {30, kLevelH},
                          {20, kLevelM}, {0, kLevelM},  {-1, kLevelM}, {8, kLevelM}};
    testfiles::TempDir dir;
    auto encoder = std::make_unique<QrEncoder>();
    ASSERT_TRUE(encoder->ChooseOutputPath(dir.Path("level.bmp").c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.eccSetting);
        EXPECT_EQ(EccLevelFromSetting(c.eccSetting), c.level);
        std::string settings = dir.Write("level.ini", "[QR]\nECCLevel=" + std::to_string(c.eccSetting) + "\n");
        encoder->SetConfigPath(settings.c_str());
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(encoder->EncodeSymbol(encodertest::Bytes(kSample), encodertest::Length(kSample)),
                      EncodeStatus::kEncoded);
            int32_t side = 0;
            std::vector<uint8_t> modules =
                encodertest::ModulesOfBitmap(testfiles::ReadFile(dir.Path("level.bmp")), &side);
            ASSERT_GT(side, 0);
            EXPECT_EQ(LevelOfModules(modules, side), c.level);
            EXPECT_EQ(encoder->EccSetting(), c.eccSetting);
        }
    }
}

TEST(EncoderFailure, BitmapThatCannotBeCreated) {
    testfiles::TempDir dir;
    std::string sep(1, testfiles::kSeparator);
    std::string regular = dir.Write("regular", "a file, not a folder");
    std::filesystem::create_directory(dir.Path("folder"));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing folder", dir.Path("missing") + sep + "symbol.bmp"},
        {"a folder as the file", dir.Path("folder")},
        {"a file as the folder", regular + sep + "symbol.bmp"},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(EncodeSampleTo(c.path)) << c.name;
        EXPECT_FALSE(testfiles::Exists(dir.Path("missing"))) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder")));
    EXPECT_EQ(testfiles::ReadFile(regular), "a file, not a folder");
}

#ifdef _WIN32

// A read-only file cannot be opened for writing. Wine keeps the attribute
// as Unix permission bits, which do not hold back root: then the case
// cannot be made here.
TEST(EncoderFailure, ReadOnlyFileIsLeftAsItWas) {
    testfiles::TempDir dir;
    std::string path = dir.Write("kept.bmp", "old bytes");
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    if (std::FILE* probe = std::fopen(path.c_str(), "r+b")) {
        std::fclose(probe);
        GTEST_SKIP() << "read-only files are writable here";
    }
    EXPECT_FALSE(EncodeSampleTo(path));
    EXPECT_EQ(testfiles::ReadFile(path), "old bytes");
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

#else

// Runs the sample encode in a child process prepared by setUp and returns
// what it reported: 1 encoded, 0 failed.
template <typename SetUp>
int EncodeInChild(const std::string& path, SetUp setUp, int32_t scale = 1) {
    pid_t child = fork();
    if (child == 0) {
        setUp();
        _exit(EncodeSampleTo(path, scale) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without the right to write, as an unprivileged user (the tests may run as
// root, for whom every file is writable).
TEST(EncoderFailure, NoRightToWrite) {
    testfiles::TempDir dir;
    std::string existing = dir.Write("kept.bmp", "old bytes");
    chmod(existing.c_str(), 0444);
    chmod(dir.Path("").c_str(), 0555);
    auto dropPrivileges = [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    };
    EXPECT_EQ(EncodeInChild(dir.Path("new.bmp"), dropPrivileges), 0);
    EXPECT_EQ(EncodeInChild(existing, dropPrivileges), 0);
    chmod(dir.Path("").c_str(), 0755);
    EXPECT_FALSE(testfiles::Exists(dir.Path("new.bmp")));
    EXPECT_EQ(testfiles::ReadFile(existing), "old bytes");
}

// A write that fails part way (a full disk, here a file-size limit below the
// bitmap's size) leaves the old file whole, and a new name without a file:
// the bitmap is written beside it and renamed over it only when complete,
// and what was written is removed. Each bitmap goes in one write, which
// the limit cuts short: the small one (146 bytes) and the large one (5662).
TEST(EncoderFailure, WriteThatFailsPartWayLeavesTheOldFile) {
    testfiles::TempDir dir;
    auto limitFileSize = [] {
        signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
        rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    };
    for (int32_t scale : {1, 8}) {
        std::string path = dir.Write("partial.bmp", "old bytes");
        EXPECT_EQ(EncodeInChild(path, limitFileSize, scale), 0) << "scale " << scale;
        EXPECT_EQ(testfiles::ReadFile(path), "old bytes") << "scale " << scale;
        std::string fresh = dir.Path("fresh.bmp");
        EXPECT_EQ(EncodeInChild(fresh, limitFileSize, scale), 0) << "scale " << scale;
        EXPECT_FALSE(testfiles::Exists(fresh)) << "scale " << scale;
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 1u) << "what was written is removed, scale " << scale;
    }
}

// A full device: the encode fails, and the device is no file to remove.
TEST(EncoderFailure, FullDeviceIsNotRemoved) {
    struct stat before;
    if (stat("/dev/full", &before) != 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(EncodeSampleTo("/dev/full"));
    struct stat after;
    ASSERT_EQ(stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
}

#endif

}  // namespace
