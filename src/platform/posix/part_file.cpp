#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/part_file.h"

namespace platform {

namespace {

// How long a write to a device or FIFO may wait for room, in all.
constexpr int kDeviceWaitMilliseconds = 1000;

constexpr int kNameAttempts = 32;

// A name that no other writer is likely to pick: the process, a count and
// the clock. O_EXCL makes a clash (or a name planted in advance) harmless:
// the next name is tried.
void FormTemporaryName(char* at, std::size_t room) {
    static std::atomic<uint32_t> count{0};
    // Read once: a forked child keeps its parent's, and a name it shares
    // with its parent is only a clash, which O_EXCL turns into a retry.
    static const uint64_t process = static_cast<uint64_t>(getpid());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = (process << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
                   (static_cast<uint64_t>(now.tv_sec) << 20) ^
                   (static_cast<uint64_t>(count.fetch_add(1)) * 0x9E3779B97F4A7C15u);
    static const char kDigits[] = "0123456789abcdef";
    const char prefix[] = ".palvix-";
    std::size_t length = 0;
    for (const char* c = prefix; *c != '\0' && length + 1 < room; ++c) at[length++] = *c;
    for (int k = 0; k < 16 && length + 1 < room; ++k) at[length++] = kDigits[(mix >> (60 - 4 * k)) & 0xF];
    const char suffix[] = ".tmp";
    for (const char* c = suffix; *c != '\0' && length + 1 < room; ++c) at[length++] = *c;
    at[length] = '\0';
}

bool WaitForRoom(int file, int* leftMilliseconds) {
    if (*leftMilliseconds <= 0) return false;
    pollfd watch{file, POLLOUT, 0};
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    int ready = poll(&watch, 1, *leftMilliseconds);
    clock_gettime(CLOCK_MONOTONIC, &after);
    *leftMilliseconds -= static_cast<int>((after.tv_sec - before.tv_sec) * 1000 +
                                          (after.tv_nsec - before.tv_nsec) / 1000000);
    return ready > 0 && (watch.revents & POLLOUT) != 0;
}

using Mode = ReplacementFile::Mode;

// A device or FIFO, opened without waiting: a FIFO with no reader fails here
// with ENXIO. The check after opening catches a name swapped in between.
Mode OpenInPlace(const char* path, int* file) {
    *file = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (*file < 0) return Mode::kIdle;
    struct stat status;
    if (fstat(*file, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)))
        return Mode::kInPlace;
    close(*file);
    errno = EACCES;
    return Mode::kIdle;
}

// Gives the new file the old one's owner and permission bits. Only root may
// give a file away; otherwise it stays ours. The set-id bits are not carried
// over: these files are data. One look at the new file saves both changes
// when, as nearly always, it already has what the old one had.
void CarryOver(int file, const struct stat& old) {
    struct stat fresh;
    bool known = fstat(file, &fresh) == 0;
    if (!known || fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) {
        if (fchown(file, old.st_uid, old.st_gid) != 0) {
        }
        known = false;  // a change of owner may change the mode
    }
    if (!known || (fresh.st_mode & 07777) != (old.st_mode & 0777)) fchmod(file, old.st_mode & 0777);
}

// A new file beside path, under a name formed in temporary (a buffer of
// capacity bytes). old: the regular file at path, if there is one. It must
// be one that this process may write, as when it was truncated in place: a
// read-only file is refused, not replaced. Its mode and owner go to the new
// file.
Mode OpenBeside(const char* path, const struct stat* old, char* temporary, std::size_t capacity,
                int* file) {
    if (old != nullptr && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return Mode::kIdle;
    std::size_t length = std::strlen(path);
    const char* slash = std::strrchr(path, '/');
    std::size_t folderLength = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
    constexpr std::size_t kNameLength = 8 + 16 + 4;  // ".palvix-", 16 digits, ".tmp"
    if (length >= capacity || folderLength + kNameLength >= capacity) {
        errno = ENAMETOOLONG;
        return Mode::kIdle;
    }
    std::memcpy(temporary, path, folderLength);
    *file = -1;
    for (int attempt = 0; attempt < kNameAttempts && *file < 0; ++attempt) {
        FormTemporaryName(temporary + folderLength, capacity - folderLength);
        *file = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (*file < 0 && errno != EEXIST) break;
    }
    if (*file < 0) {
        temporary[0] = '\0';
        // A folder closed to new files, holding an old file that may be
        // written: that file is written in place, as it always was.
        if (old == nullptr || (errno != EACCES && errno != EPERM)) return Mode::kIdle;
        *file = open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        return *file < 0 ? Mode::kIdle : Mode::kInPlace;
    }
    if (old != nullptr) CarryOver(*file, *old);
    return Mode::kBeside;
}

Mode Open(const char* path, char* temporary, std::size_t capacity, int* file) {
    struct stat status;
    if (lstat(path, &status) != 0)
        return errno == ENOENT ? OpenBeside(path, nullptr, temporary, capacity, file) : Mode::kIdle;
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) return OpenInPlace(path, file);
    // A link is not followed: the new file takes its place.
    if (S_ISLNK(status.st_mode)) return OpenBeside(path, nullptr, temporary, capacity, file);
    if (S_ISREG(status.st_mode)) return OpenBeside(path, &status, temporary, capacity, file);
    // A block device, a socket or a folder is nothing to replace.
    errno = S_ISDIR(status.st_mode) ? EISDIR : EACCES;
    return Mode::kIdle;
}

}  // namespace

bool ReplacementFile::Begin(const char* path) {
    Abandon();
    failed_ = false;
    path_ = path;
    int file = -1;
    mode_ = Open(path, temporary_, sizeof temporary_, &file);
    handle_ = file;
    return mode_ != Mode::kIdle;
}

bool ReplacementFile::Write(const void* bytes, std::size_t count) {
    if (mode_ == Mode::kIdle || failed_) return false;
    int file = static_cast<int>(handle_);
    const auto* at = static_cast<const uint8_t*>(bytes);
    int waitLeft = kDeviceWaitMilliseconds;
    while (count > 0) {
        ssize_t written = write(file, at, count);
        if (written > 0) {
            at += written;
            count -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN && WaitForRoom(file, &waitLeft)) {
            continue;  // a device or FIFO that drains slowly, within a bound
        } else {
            if (written == 0) errno = ENOSPC;
            failed_ = true;
            return false;
        }
    }
    return true;
}

bool ReplacementFile::Close() {
    int file = static_cast<int>(handle_);
    handle_ = -1;
    return close(file) == 0;
}

// fdatasync: the file is new, so its size is flushed along with its bytes;
// its times do not matter here.
bool ReplacementFile::Flush() {
    if (mode_ != Mode::kBeside || failed_) return !failed_;
    while (fdatasync(static_cast<int>(handle_)) != 0) {
        if (errno == EINTR) continue;
        // A file system that keeps nothing to flush (EINVAL) has the bytes.
        if (errno == EINVAL) return true;
        failed_ = true;
        return false;
    }
    return true;
}

bool ReplacementFile::Commit() {
    if (mode_ == Mode::kIdle) return false;
    bool closed = Close();
    Mode mode = mode_;
    mode_ = Mode::kIdle;
    bool complete = closed && !failed_;
    if (mode == Mode::kInPlace) return complete;
    if (complete && rename(temporary_, path_) == 0) {
        temporary_[0] = '\0';
        return true;
    }
    int error = errno;
    unlink(temporary_);
    temporary_[0] = '\0';
    errno = error;
    return false;
}

void ReplacementFile::Abandon() {
    if (mode_ == Mode::kIdle) return;
    int error = errno;
    Close();
    if (mode_ == Mode::kBeside) unlink(temporary_);
    temporary_[0] = '\0';
    mode_ = Mode::kIdle;
    errno = error;
}

}  // namespace platform
