// Encoding when the system works against it: no room left for the bitmap, no
// right to write it, an input file of 2 GB, parts at the packing limits. Each
// must end in a definite result: the bitmap whole, or the empty result and no
// file at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "boundary/encoding_entry.h"
#include "exports/encoding_fixture.h"
#include "exports/library.h"
#include "test_files.h"

namespace {

using testfiles::Exists;
using testfiles::ReadFile;
using testfiles::TempDir;

class EncodeFault : public EncodingExports {};

// A file of 2 GB whose first bytes are given and whose rest is a hole.
std::string SparseFile(const TempDir& dir, const std::string& head) {
    std::string path = dir.Write("sparse.bin", head);
    std::error_code error;
    std::filesystem::resize_file(path, 2ull << 30, error);
    return error ? std::string() : path;
}

TEST_F(EncodeFault, InputFileOf2GigabytesIsReadOnlyUpToTheLimit) {
    UseSettings("7", "1");
    // 7089 digits fill version 40 at level L exactly; the 2 GB behind them are never read.
    std::string sparse = SparseFile(dir, std::string(7089, '7'));
    if (sparse.empty()) GTEST_SKIP() << "no sparse file of 2 GB here";
    std::string fromFile = dir.Path("file.bmp"), fromText = dir.Path("text.bmp");
    EXPECT_EQ(library.Palvix(sparse.c_str(), fromFile.c_str()), fromFile);
    EXPECT_EQ(library.EnQrText(std::string(7089, '7').c_str(), fromText.c_str()), fromText);
    EXPECT_EQ(ReadFile(fromFile), ReadFile(fromText));

    // As a later part it never fits and is left out whole.
    std::string small = dir.Write("small.txt", "SMALL TEXT");
    std::string packed = dir.Path("packed.bmp"), alone = dir.Path("alone.bmp");
    EXPECT_EQ(library.MakeQrCode(small.c_str(), sparse.c_str(), sparse.c_str(), packed.c_str()), packed);
    EXPECT_EQ(library.MakeQrCode(small.c_str(), "", "", alone.c_str()), alone);
    EXPECT_EQ(ReadFile(packed), ReadFile(alone));
}

// What the packing rules take of one part of `size` bytes, after a text part
// of `before` bytes (none when 0).
struct LimitCase {
    int before;            // bytes of the text part (0: none)
    int size;              // bytes of the part under test
    bool asText;           // the part under test is the text part itself
    uint32_t taken;        // bytes of it in the payload
};

TEST_F(EncodeFault, PartsAtThePackingLimits) {
    const LimitCase cases[] = {
        {0, 0, true, 0},       {0, 1, true, 1},       {0, 7080, true, 7080},
        {0, 7081, true, 7081}, {0, 7082, true, 7081},  // the text part is cut
        {0, 0, false, 0},      {0, 1, false, 1},      {0, 7080, false, 7080},
        {0, 7081, false, 0},   {0, 7082, false, 0},   // a later part is left out whole
        {1, 7079, false, 7079}, {1, 7080, false, 0},  // the total must stay below 7081
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text " << c.before << ", part " << c.size
                                          << (c.asText ? " as text" : " as image"));
        std::string part = dir.Write("part.bin", std::string(static_cast<size_t>(c.size), 'p'));
        std::string text = c.before ? dir.Write("text.bin", std::string(static_cast<size_t>(c.before), 't')) : "";
        uint8_t payload[kMaxInputBytes];
        PartLengths parts;
        uint32_t length = c.asText ? BuildPayload(payload, part.c_str(), "", "", &parts)
                                   : BuildPayload(payload, text.c_str(), part.c_str(), "", &parts);
        uint32_t expectedTotal = (c.asText ? 0u : static_cast<uint32_t>(c.before)) + c.taken;
        EXPECT_EQ(c.asText ? parts.text : parts.image, c.taken);
        EXPECT_EQ(length, expectedTotal ? expectedTotal + kPayloadTrailerSize : 0u);
        EXPECT_LE(length, static_cast<uint32_t>(kMaxInputBytes));

        // Through the export: payloads this large fit no symbol, small ones encode.
        std::string out = dir.Path("limit.bmp");
        std::filesystem::remove(out);
        std::string result = c.asText ? library.MakeQrCode(part.c_str(), "", "", out.c_str())
                                      : library.MakeQrCode(text.c_str(), part.c_str(), "", out.c_str());
        bool fits = length > 0 && length < 100;
        EXPECT_EQ(result, fits ? out : "");
        EXPECT_EQ(Exists(out), fits);
    }
}

#ifndef _WIN32

// Runs body in a child process and returns its exit code (-1 when it did not
// exit normally). The child ends with _exit, so no test state is torn down twice.
template <typename Body>
int InChild(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Child exit codes.
constexpr int kEmptyResult = 10, kGotPath = 11, kSetupFailed = 12;

// A bitmap of version 40 at 4 pixels per module: 708 x 708 pixels, 65 KB.
const std::string kLargeSymbolText(2900, 'x');

TEST_F(EncodeFault, FolderWithNoRoomGivesTheEmptyResultAndNoFile) {
    UseSettings("7", "4");
    TempDir mountPoint;
    std::string point = mountPoint.Folder();
    point.pop_back();
    if (mount("palvix-test", point.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string target = mountPoint.Path("large.bmp");
    EXPECT_EQ(library.EnQrText(kLargeSymbolText.c_str(), target.c_str()), "");
    EXPECT_FALSE(Exists(target)) << "a half-written bitmap was left";
    // The small one still fits and is written whole.
    std::string small = mountPoint.Path("small.bmp");
    UseSettings("7", "1");
    EXPECT_EQ(library.EnQrText("HELLO", small.c_str()), small);
    EXPECT_EQ(ReadFile(small).size(), 62u + 4u * 21u);
    umount2(point.c_str(), MNT_DETACH);
}

TEST_F(EncodeFault, FileSizeLimitGivesTheEmptyResultAndNoFile) {
    // The same fault without a mount: writes beyond 16 KB fail with EFBIG.
    UseSettings("7", "4");
    std::string target = dir.Path("large.bmp");
    int code = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16 * 1024, 16 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSetupFailed;
        return library.EnQrText(kLargeSymbolText.c_str(), target.c_str()).empty() ? kEmptyResult : kGotPath;
    });
    EXPECT_EQ(code, kEmptyResult);
    EXPECT_FALSE(Exists(target)) << "a half-written bitmap was left";
}

TEST_F(EncodeFault, FolderWithoutWriteRightGivesTheEmptyResult) {
    // Root may write anywhere: the encode runs as nobody, which may enter
    // the folder but not write in it.
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    std::filesystem::permissions(dir.Folder(), std::filesystem::perms::owner_all |
                                                   std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_exec);
    std::string existing = dir.Write("existing.bmp", "old contents");
    std::filesystem::permissions(existing, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::others_read);
    std::string fresh = dir.Path("fresh.bmp");
    for (const std::string& target : {fresh, existing}) {
        SCOPED_TRACE(target);
        int code = InChild([&] {
            if (setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
                setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
                return kSetupFailed;
            return library.EnQrText("HELLO", target.c_str()).empty() ? kEmptyResult : kGotPath;
        });
        EXPECT_EQ(code, kEmptyResult);
    }
    EXPECT_FALSE(Exists(fresh));
    EXPECT_EQ(ReadFile(existing), "old contents");
}

// Names prepared for the bitmap by someone else: a FIFO that no one reads
// must not hold the encode (and every other encode behind its lock), and a
// link must not carry the bitmap to its target.
TEST_F(EncodeFault, BitmapNamesThatMustNotBeFollowedOrWaitedOn) {
    UseSettings("15", "1");
    std::string fifo = dir.Path("listener.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto encode = std::async(std::launch::async, [&] { return library.EnQrText("HELLO", fifo.c_str()); });
    if (encode.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the encode waits for a reader of the FIFO";
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets it go on
        encode.wait();
        if (reader >= 0) close(reader);
        return;
    }
    EXPECT_EQ(encode.get(), "");
    std::string after = dir.Path("after.bmp");
    EXPECT_EQ(library.EnQrText("HELLO", after.c_str()), after) << "the next encode runs";

    std::string secret = dir.Write("secret", "not for the host");
    std::string link = dir.Path("linked.bmp");
    ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
    EXPECT_EQ(library.EnQrText("HELLO", link.c_str()), link);
    EXPECT_EQ(ReadFile(secret), "not for the host");
    EXPECT_EQ(ReadFile(link), ReadFile(after)) << "the link is replaced by the bitmap";
}

#endif

}  // namespace
