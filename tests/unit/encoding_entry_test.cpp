// The three ways into the encoder give the reason when they make no bitmap,
// and write nothing then.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "boundary/encoding_entry.h"
#include "test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

TEST(EncodingEntry, EachEntryPointGivesTheReasonForNoBitmap) {
    testfiles::TempDir dir;
    const std::string out = dir.Path("symbol.bmp");
    const std::string tooLong = dir.Path(std::string(kPathFieldSize, 'x'));
    const std::string missing = dir.Path("missing.txt");
    const std::string empty = dir.Write("empty.txt", "");
    const std::string hello = dir.Write("hello.txt", "hello");
    // More than version 40 holds at the default level M.
    const std::string huge = dir.Write("huge.txt", std::string(kMaxInputBytes, 'a'));
    const std::string noFolder = dir.Path("no-folder") + testfiles::kSeparator + "symbol.bmp";

    using Entry = std::function<EncodeStatus(QrEncoder&)>;
    auto text = [](const std::string& input, const std::string& output) -> Entry {
        return [=](QrEncoder& encoder) { return EncodeText(encoder, input.c_str(), output.c_str()); };
    };
    auto file = [](const std::string& input, const std::string& output) -> Entry {
        return [=](QrEncoder& encoder) { return EncodeFile(encoder, input.c_str(), output.c_str()); };
    };
    auto parts = [](const std::string& textPart, const std::string& imagePart,
                    const std::string& output) -> Entry {
        return [=](QrEncoder& encoder) {
            return EncodeParts(encoder, textPart.c_str(), imagePart.c_str(), "", output.c_str());
        };
    };
    const struct {
        const char* name;
        Entry entry;
        EncodeStatus expected;
        std::string written;  // where the bitmap must be, or must not be
    } cases[] = {
        {"a text", text("hello", out), EncodeStatus::kEncoded, out},
        {"an empty text", text("", out), EncodeStatus::kEmptyInput, out},
        {"a text to a path too long", text("hello", tooLong), EncodeStatus::kBadOutputPath, tooLong},
        {"a text into a missing folder", text("hello", noFolder), EncodeStatus::kCannotWrite, noFolder},
        {"a file", file(hello, out), EncodeStatus::kEncoded, out},
        {"a missing file", file(missing, out), EncodeStatus::kUnreadableInput, out},
        {"a file by a path too long", file(tooLong, out), EncodeStatus::kUnreadableInput, out},
        {"a folder for a file", file(dir.Path(""), out), EncodeStatus::kUnreadableInput, out},
        {"an empty file", file(empty, out), EncodeStatus::kEmptyInput, out},
        {"a file too long for the level", file(huge, out), EncodeStatus::kTooLong, out},
        {"a file to a path too long", file(hello, tooLong), EncodeStatus::kBadOutputPath, tooLong},
        {"two parts", parts(hello, hello, out), EncodeStatus::kEncoded, out},
        {"no part can be read", parts(missing, tooLong, out), EncodeStatus::kEmptyInput, out},
        {"empty parts", parts(empty, "", out), EncodeStatus::kEmptyInput, out},
        {"parts to a path too long", parts(hello, "", tooLong), EncodeStatus::kBadOutputPath, tooLong},
    };
    QrEncoder encoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(c.written.c_str());
        EXPECT_EQ(c.entry(encoder), c.expected);
        EXPECT_EQ(testfiles::Exists(c.written), c.expected == EncodeStatus::kEncoded);
        if (c.expected == EncodeStatus::kEncoded) {
            EXPECT_EQ(std::string(encoder.OutputPath()), c.written);
        }
    }
}

// The bitmap takes the place of whatever was at the path, whole: a longer
// old file ends at the bitmap's length, a link is replaced rather than
// followed, and a device is written in place.
TEST(EncodingEntry, TheBitmapReplacesWhatWasThere) {
    testfiles::TempDir dir;
    QrEncoder encoder;
    const std::string fresh = dir.Path("fresh.bmp");
    ASSERT_EQ(EncodeText(encoder, "HELLO WORLD", fresh.c_str()), EncodeStatus::kEncoded);
    const std::string bitmap = testfiles::ReadFile(fresh);
    ASSERT_EQ(bitmap.size(), 146u);

    const std::string longer = dir.Write("longer.bmp", std::string(10000, 'x'));
    ASSERT_EQ(EncodeText(encoder, "HELLO WORLD", longer.c_str()), EncodeStatus::kEncoded);
    EXPECT_TRUE(testfiles::ReadFile(longer) == bitmap) << "the old file's tail is gone";
#ifndef _WIN32
    const std::string target = dir.Write("target", "left alone");
    const std::string link = dir.Path("link.bmp");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(EncodeText(encoder, "HELLO WORLD", link.c_str()), EncodeStatus::kEncoded);
    EXPECT_TRUE(testfiles::ReadFile(link) == bitmap);
    EXPECT_EQ(testfiles::ReadFile(target), "left alone");
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << "the link itself was replaced";

    EXPECT_EQ(EncodeText(encoder, "HELLO WORLD", "/dev/null"), EncodeStatus::kEncoded);
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
#endif
}

}  // namespace
