// The files the library hands over (the reader's part files, the bitmap),
// written where someone else may have prepared the name: a link to a file
// that is not theirs, a dangling link, a read-only old file, a full disk, a
// FIFO that no one reads, a device, a folder. The new bytes land whole under
// the name, or the call fails and what was there stays as it was; nothing is
// written through a link, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "platform/part_file.h"
#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using testfiles::ReadFile;
using testfiles::TempDir;

const std::string kNewBytes = "the new scan";

bool Replace(const std::string& path, const std::string& bytes = kNewBytes) {
    return platform::ReplaceFileContents(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                         static_cast<uint32_t>(bytes.size()), platform::Flushing::kBeforeRename);
}

// The names in folder other than those given.
std::size_t EntriesBesides(const std::string& folder, std::initializer_list<std::string> known) {
    std::size_t others = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool isKnown = false;
        for (const std::string& k : known) isKnown = isKnown || k == name;
        if (!isKnown) ++others;
    }
    return others;
}

// Runs the replacement on another thread and gives its result, or fails the
// test when it takes longer than the bound (a write that waits for a reader).
bool ReplaceWithinBound(const std::string& path) {
    auto task = std::async(std::launch::async, [path] { return Replace(path); });
    if (task.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the write waited for " << path;
        task.wait();
    }
    return task.get();
}

// What one case prepares at the name "part" in folder, and what it expects.
struct PartCase {
    const char* name;
    std::function<bool(const TempDir& dir, const std::string& part)> prepare;
    bool written;              // the call succeeds
    std::string partHolds;     // what a regular file at the name then holds ("" : not looked at)
};

#ifndef _WIN32

// Runs body as nobody in a child process and gives its exit code.
int AsNobody(const std::function<int()>& body) {
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return -2;
    pid_t child = fork();
    if (child == 0) {
        if (setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
            _exit(3);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PartFileFault, NoLinkIsFollowedAndTheFileIsReplacedWhole) {
    const PartCase cases[] = {
        {"no file yet", [](const TempDir&, const std::string&) { return true; }, true, kNewBytes},
        {"an old file",
         [](const TempDir& dir, const std::string&) { return !dir.Write("part", "old").empty(); }, true,
         kNewBytes},
        {"a link to a file of someone else's",
         [](const TempDir& dir, const std::string& part) {
             std::string target = dir.Write("root-only", "root's secret");
             chmod(target.c_str(), 0600);
             return symlink(target.c_str(), part.c_str()) == 0;
         },
         true, kNewBytes},
        {"a dangling link",
         [](const TempDir& dir, const std::string& part) {
             return symlink(dir.Path("nowhere").c_str(), part.c_str()) == 0;
         },
         true, kNewBytes},
        {"a link to a folder",
         [](const TempDir& dir, const std::string& part) {
             fs::create_directory(dir.Path("elsewhere"));
             return symlink(dir.Path("elsewhere").c_str(), part.c_str()) == 0;
         },
         true, kNewBytes},
        {"a folder", [](const TempDir&, const std::string& part) { return fs::create_directory(part); },
         false, ""},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string part = dir.Path("part");
        ASSERT_TRUE(c.prepare(dir, part));
        EXPECT_EQ(Replace(part), c.written);
        if (!c.partHolds.empty()) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(part))) << "the link itself is replaced";
            EXPECT_EQ(ReadFile(part), c.partHolds);
        }
        if (testfiles::Exists(dir.Path("root-only"))) {
            EXPECT_EQ(ReadFile(dir.Path("root-only")), "root's secret") << "the link's target is untouched";
        }
        EXPECT_FALSE(testfiles::Exists(dir.Path("nowhere"))) << "nothing made at the link's target";
        if (fs::exists(dir.Path("elsewhere"))) {
            EXPECT_TRUE(fs::is_empty(dir.Path("elsewhere")));
        }
        EXPECT_EQ(EntriesBesides(dir.Path(""), {"part", "root-only", "elsewhere"}), 0u)
            << "no temporary file is left";
    }
}

// The new file starts as 0666 less the umask: modes narrower, wider and equal
// to that must all be carried over.
TEST(PartFileFault, ReplacedFileKeepsItsMode) {
    mode_t umaskNow = umask(022);
    for (mode_t mode : {mode_t{0640}, mode_t{0666}, mode_t{0644}, mode_t{0600}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        std::string part = dir.Write("part", "old");
        ASSERT_EQ(chmod(part.c_str(), mode), 0);
        EXPECT_TRUE(Replace(part));
        struct stat status;
        ASSERT_EQ(stat(part.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
    umask(umaskNow);
}

// Root gives the new file the old one's owner, whether it differs from root or not.
TEST(PartFileFault, ReplacedFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    for (uid_t owner : {uid_t{0}, uid_t{65534}}) {
        SCOPED_TRACE(owner);
        TempDir dir;
        std::string part = dir.Write("part", "old");
        ASSERT_EQ(chown(part.c_str(), owner, owner), 0);
        ASSERT_EQ(chmod(part.c_str(), 0640), 0);
        EXPECT_TRUE(Replace(part));
        struct stat status;
        ASSERT_EQ(stat(part.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, owner);
        EXPECT_EQ(status.st_gid, owner);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
}

// A full disk: a small tmpfs that holds the old file and no room for more.
TEST(PartFileFault, FullDiskLeavesTheOldFileWhole) {
    TempDir mountPoint;
    std::string point = mountPoint.Path("");
    if (point.back() == '/') point.pop_back();
    if (mount("palvix-test", point.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string part = mountPoint.Write("temp.txt", "the previous scan");
    EXPECT_FALSE(Replace(part, std::string(64 * 1024, 's')));
    EXPECT_EQ(ReadFile(part), "the previous scan");
    EXPECT_EQ(EntriesBesides(mountPoint.Path(""), {"temp.txt"}), 0u) << "no temporary file is left";
    EXPECT_TRUE(Replace(part, "a small one"));
    EXPECT_EQ(ReadFile(part), "a small one");
    umount2(point.c_str(), MNT_DETACH);
}

// Rights as nobody has them (root writes through any mode bits): a
// read-only old file is refused, not replaced; in a folder closed to new
// files, an old file that may be written is written in place as before.
TEST(PartFileFault, RightsOfTheOldFileAndTheFolderDecide) {
    struct RightsCase {
        const char* name;
        mode_t folderMode, fileMode;
        bool written;
    } cases[] = {
        {"read-only old file, open folder", 0777, 0444, false},
        {"read-only old file, closed folder", 0755, 0444, false},
        {"writable old file, closed folder", 0755, 0666, true},
        {"writable old file, open folder", 0777, 0666, true},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string part = dir.Write("part", "old");
        chmod(part.c_str(), c.fileMode);
        chmod(dir.Path("").c_str(), c.folderMode);
        int code = AsNobody([&] { return Replace(part) ? 1 : 0; });
        chmod(dir.Path("").c_str(), 0755);
        if (code == -2) GTEST_SKIP() << "no user nobody";
        EXPECT_EQ(code, c.written ? 1 : 0);
        EXPECT_EQ(ReadFile(part), c.written ? kNewBytes : "old");
        EXPECT_EQ(EntriesBesides(dir.Path(""), {"part"}), 0u);
    }
}

// The reader's part files on a full disk and behind links: SplitFrame says
// that a file could not be written, leaves it as the previous scan left it,
// and writes the others.
TEST(PartFileFault, ReaderSplitFrameKeepsTheOldPartFileAndSaysSo) {
    TempDir mountPoint;
    std::string point = mountPoint.Path("");
    point.pop_back();
    if (mount("palvix-test", point.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string folder = mountPoint.Folder();
    ScanReader reader;
    ASSERT_TRUE(ScanReaderTestApi::ReplaceOutputFolder(reader, folder.c_str()));
    auto split = [&reader](const std::string& frame) { return ScanReaderTestApi::SplitFrame(reader, frame); };
    EXPECT_TRUE(split("the previous scan\r"));
    EXPECT_EQ(ReadFile(mountPoint.Path("temp.txt")), "the previous scan");

    EXPECT_FALSE(split(std::string(6000, 's') + std::string(12000, 't'))) << "the disk is full";
    EXPECT_EQ(ReadFile(mountPoint.Path("temp.txt")), "the previous scan") << "the old file is whole";
    EXPECT_EQ(EntriesBesides(folder, {"temp.txt", "temp.img", "temp.oth"}), 0u);

    std::string secret = mountPoint.Write("secret", "root's");
    fs::remove(mountPoint.Path("temp.img"));
    ASSERT_EQ(symlink(secret.c_str(), mountPoint.Path("temp.img").c_str()), 0);
    EXPECT_TRUE(split(std::string("text") + "image" + std::string("\0\0\5\0\4\0N\xff", 8)));
    EXPECT_EQ(ReadFile(mountPoint.Path("temp.txt")), "text");
    EXPECT_EQ(ReadFile(mountPoint.Path("temp.img")), "image");
    EXPECT_EQ(ReadFile(secret), "root's") << "the link's target is untouched";
    umount2(point.c_str(), MNT_DETACH);
}

TEST(PartFileFault, DevicesAndFifosAreWrittenInPlaceWithoutWaiting) {
    TempDir dir;
    EXPECT_TRUE(ReplaceWithinBound("/dev/null"));
    EXPECT_FALSE(ReplaceWithinBound("/dev/full"));
    struct stat status;
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "a device is never replaced";

    std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReplaceWithinBound(fifo)) << "no reader: refused at once";
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(ReplaceWithinBound(fifo));
    char got[64] = {};
    EXPECT_EQ(read(reader, got, sizeof got), static_cast<ssize_t>(kNewBytes.size()));
    EXPECT_EQ(std::string(got), kNewBytes);
    close(reader);
    ASSERT_EQ(stat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

#else

TEST(PartFileFault, TheFileIsReplacedWholeOrLeftAsItWas) {
    const PartCase cases[] = {
        {"no file yet", [](const TempDir&, const std::string&) { return true; }, true, kNewBytes},
        {"an old file",
         [](const TempDir& dir, const std::string&) { return !dir.Write("part", "old").empty(); }, true,
         kNewBytes},
        {"a read-only old file",
         [](const TempDir& dir, const std::string&) {
             std::string part = dir.Write("part", "old");
             return SetFileAttributesA(part.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
         },
         false, "old"},
        {"a folder", [](const TempDir&, const std::string& part) { return fs::create_directory(part); },
         false, ""},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string part = dir.Path("part");
        ASSERT_TRUE(c.prepare(dir, part));
        if (std::string(c.name) == "a read-only old file") {
            // Wine run by root writes read-only files as root writes any
            // file, as it did before: nothing to refuse there.
            if (std::FILE* probe = std::fopen(part.c_str(), "r+b")) {
                std::fclose(probe);
                SetFileAttributesA(part.c_str(), FILE_ATTRIBUTE_NORMAL);
                continue;
            }
        }
        EXPECT_EQ(Replace(part), c.written);
        if (!c.partHolds.empty()) {
            EXPECT_EQ(ReadFile(part), c.partHolds);
        }
        SetFileAttributesA(part.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(EntriesBesides(dir.Path(""), {"part"}), 0u) << "no temporary file is left";
    }
}

TEST(PartFileFault, TheNullDeviceIsWrittenInPlace) { EXPECT_TRUE(ReplaceWithinBound("NUL")); }

#endif

}  // namespace
