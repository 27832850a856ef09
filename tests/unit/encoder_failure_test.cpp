// Encodes that fail: no symbol for the data, or a bitmap that cannot be
// created or written completely. Each returns false and leaves no new or
// half-written file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "encoder_test_support.h"
#include "test_files.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using encodertest::MakeEncoder;
using encodertest::SetOutputPath;

const std::string kSample = "HELLO WORLD 0123456789 hello";

bool EncodeSampleTo(const std::string& path, int32_t scale = 1) {
    auto encoder = MakeEncoder(kSample, 15, scale);
    SetOutputPath(*encoder, path);
    return encoder->EncodeSymbol(encodertest::Length(kSample)) == EncodeStatus::kEncoded;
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
    auto encoder = MakeEncoder(kSample);
    for (const Case& c : cases) {
        SetOutputPath(*encoder, dir.Path("earlier.bmp"));
        encoder->eccSetting = 15;
        std::memcpy(encoder->inputBytes, kSample.data(), kSample.size());
        ASSERT_EQ(encoder->EncodeSymbol(encodertest::Length(kSample)), EncodeStatus::kEncoded);
        int32_t earlierVersion = encoder->LastVersion();

        std::memcpy(encoder->inputBytes, c.input.data(), c.input.size());
        encoder->eccSetting = c.eccSetting;
        SetOutputPath(*encoder, path);
        EXPECT_NE(encoder->EncodeSymbol(c.length), EncodeStatus::kEncoded) << c.name;
        EXPECT_EQ(testfiles::ReadFile(path), "old bytes") << c.name;
        EXPECT_EQ(encoder->LastVersion(), earlierVersion) << c.name;
        for (uint8_t codeword : encoder->dataCodewords) ASSERT_EQ(codeword, 0) << c.name;
        for (const RsBlock& block : encoder->rsBlocks) ASSERT_EQ(block.dataCount, 0) << c.name;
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
    for (const Case& c : cases) {
        auto encoder = MakeEncoder(c.input, c.eccSetting, c.scale);
        SetOutputPath(*encoder, c.path);
        EXPECT_EQ(encoder->EncodeSymbol(c.length), c.status) << c.name;
    }
}

// The level is derived afresh from the setting at every encode.
TEST(EncoderFailure, LevelFollowsTheSettingEveryTime) {
    struct Case {
        int32_t eccSetting;
        EccLevel level;
    };
    const Case cases[] = {{7, kLevelL}, {15, kLevelM}, {25, kLevelQ}, {30, kLevelH},
                          {20, kLevelM}, {0, kLevelM},  {-1, kLevelM}, {8, kLevelM}};
    testfiles::TempDir dir;
    auto encoder = MakeEncoder(kSample);
    SetOutputPath(*encoder, dir.Path("level.bmp"));
    for (const Case& c : cases) {
        encoder->eccSetting = c.eccSetting;
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(encoder->EncodeSymbol(encodertest::Length(kSample)), EncodeStatus::kEncoded);
            EXPECT_EQ(encoder->eccLevel, c.level) << "setting " << c.eccSetting;
            EXPECT_EQ(encoder->eccSetting, c.eccSetting);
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
// and what was written is removed. The small bitmap fails only when its
// chunk is written at the end, the large one (5662 bytes) part way.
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
