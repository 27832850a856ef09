#include "file_access.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool IsFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A device or FIFO that the user names as the output, also through a link
// (/dev/stdout): written as it is, in place.
bool NamesAStream(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return false;  // the platform's file layer writes NUL and the like in place
#else
    struct stat status;
    return stat(path.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
#endif
}

bool WriteStream(const std::string& path, const std::string& bytes, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                   std::fflush(file) == 0;
    int writeError = errno;
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written) *error = "cannot write " + path + ": " + DescribeError(writeError);
    return written;
}

void UseBinaryMode(std::FILE* file) {
#ifdef _WIN32
    _setmode(_fileno(file), _O_BINARY);
#else
    (void)file;
#endif
}

// A name for the new file beside path, in path's folder, that no other
// writer picks: this process's id and a count.
std::string TemporaryBeside(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> made{0};  // batch writes from several threads
#ifdef _WIN32
    std::size_t slash = path.find_last_of("/\\");
    unsigned long process = GetCurrentProcessId();
#else
    std::size_t slash = path.rfind('/');
    unsigned long process = static_cast<unsigned long>(getpid());
#endif
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + ".palvix-" + std::to_string(process) + "-" + std::to_string(made.fetch_add(1) + attempt) + ".tmp";
}

constexpr unsigned kNameAttempts = 16;

#ifdef _WIN32
// Writes bytes to a new file beside path and moves it over path. False with
// the system's error code as the nearest errno value in *failure.
bool ReplaceWhole(const std::string& path, const std::string& bytes, int* failure);
#else
bool WriteAll(int file, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = write(file, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CloseFailed(int file, bool written, int* failure) {
    int error = errno;
    bool closed = close(file) == 0;
    if (written && closed) return false;
    *failure = written ? errno : error;
    return true;
}

// Writes bytes to a new file beside path and renames it over path: a link
// at path is replaced, not followed. An old regular file must be one this
// process may write, as when it is truncated in place: a read-only file is
// refused, not replaced; its mode and owner go to the new file. In a folder
// closed to new files, an old file that may be written is written in place.
// False with errno's value in *failure.
bool ReplaceWhole(const std::string& path, const std::string& bytes, int* failure) {
    struct stat old;
    bool exists = lstat(path.c_str(), &old) == 0;
    bool regular = exists && S_ISREG(old.st_mode);
    if (exists && !regular && !S_ISLNK(old.st_mode)) {
        // A folder, a block device or a socket is nothing to replace.
        *failure = S_ISDIR(old.st_mode) ? EISDIR : EACCES;
        return false;
    }
    if ((!exists && errno != ENOENT) || (regular && access(path.c_str(), W_OK) != 0)) {
        *failure = errno;
        return false;
    }
    std::string temporary;
    int file = -1;
    for (unsigned attempt = 0; attempt < kNameAttempts && file < 0; ++attempt) {
        temporary = TemporaryBeside(path, attempt);
        file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file < 0 && errno != EEXIST) break;
    }
    if (file < 0) {
        if (!regular || (errno != EACCES && errno != EPERM)) {
            *failure = errno;
            return false;
        }
        file = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (file < 0) {
            *failure = errno;
            return false;
        }
        return !CloseFailed(file, WriteAll(file, bytes), failure);
    }
    if (regular) {
        // Only root may give a file away; otherwise it stays ours. The
        // set-id bits are not carried over: these files are data.
        if (fchown(file, old.st_uid, old.st_gid) != 0) {
        }
        fchmod(file, old.st_mode & 0777);
    }
    if (CloseFailed(file, WriteAll(file, bytes), failure) || rename(temporary.c_str(), path.c_str()) != 0) {
        if (*failure == 0) *failure = errno;
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
#endif

}  // namespace

std::string DescribeError(int error) {
    switch (error) {
        case ENOENT: return "no such file or folder";
        case ENOTDIR: return "a part of the path is not a folder";
        case EISDIR: return "it is a folder";
        case EACCES:
        case EPERM: return "no permission";
        case ENOSPC: return "the disk is full";
        case EROFS: return "the file system is read-only";
        case ENAMETOOLONG: return "the name is too long";
        default: return std::strerror(error);
    }
}

bool ReadInputFile(const std::string& path, std::size_t limit, std::string* bytes, uint64_t* size,
                   std::string* error, const char* holder) {
    bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : "the file " + path;
    if (!standardInput && IsFolder(path)) {
        *error = "cannot read " + name + ": it is a folder";
        return false;
    }
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + name + ": " + DescribeError(errno);
        return false;
    }
    if (standardInput) UseBinaryMode(stdin);
    bytes->clear();
    // A regular file's size is known without reading it all. A stream (a
    // pipe, a terminal, a device such as /dev/zero) may never end: it is read
    // to one byte past the limit, which tells that it holds too much.
    struct stat status;
    bool sized = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    std::size_t wanted = limit == SIZE_MAX ? limit : limit + 1;
    char buffer[65536];
    std::size_t got = 0;
    while (bytes->size() < wanted &&
           (got = std::fread(buffer, 1, std::min(sizeof buffer, wanted - bytes->size()), file)) > 0)
        bytes->append(buffer, got);
    bool failed = std::ferror(file) != 0;
    int readError = errno;
    if (!standardInput) std::fclose(file);
    if (failed) {
        *error = "cannot read " + name + ": " + DescribeError(readError);
        return false;
    }
    *size = bytes->size();
    if (sized) *size = std::max<uint64_t>(*size, static_cast<uint64_t>(status.st_size));
    if (bytes->size() > limit) {
        bytes->resize(limit);
        if (!sized && limit > 0) {
            *error = "cannot read " + name + ": it holds more than " + std::to_string(limit) +
                     " bytes, and " + holder + " holds at most " + std::to_string(limit);
            return false;
        }
    }
    return true;
}

bool ReadWholeInputFile(const std::string& path, std::size_t limit, std::string* bytes,
                        std::string* error, const char* holder) {
    uint64_t size = 0;
    if (!ReadInputFile(path, limit, bytes, &size, error, holder)) return false;
    if (size <= limit) return true;
    *error = "cannot read " + (path == "-" ? std::string("standard input") : "the file " + path) +
             ": it holds " + std::to_string(size) + " bytes, and " + holder + " holds at most " +
             std::to_string(limit);
    return false;
}

// The library reads the settings by their path, so standard input cannot
// serve; a folder and a missing file are told by the read below.
bool CheckSettingsFile(const std::string& path, std::string* error) {
    if (path == "-") {
        *error = "cannot read standard input: the settings must be a regular file";
        return false;
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        *error = "cannot read the file " + path + ": it is not a regular file";
        return false;
    }
    std::string ignored;
    uint64_t size = 0;
    return ReadInputFile(path, 0, &ignored, &size, error);
}

// The reason for the last failed call of the platform's file layer: errno,
// or on Windows the system's error code as the nearest errno value.
int LastFileError() {
#ifdef _WIN32
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_WRITE_PROTECT: return EROFS;
        default: return EIO;
    }
#else
    return errno;
#endif
}

#ifdef _WIN32
namespace {

bool ReplaceWhole(const std::string& path, const std::string& bytes, int* failure) {
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < kNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = TemporaryBeside(path, attempt);
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        *failure = LastFileError();
        return false;
    }
    DWORD written = 0;
    bool complete = bytes.empty() ||
                    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (complete && written != bytes.size()) {
        SetLastError(ERROR_DISK_FULL);  // a short write without an error: no room
        complete = false;
    }
    complete = CloseHandle(file) && complete;
    if (!complete || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        *failure = LastFileError();
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace
#endif

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
    if (path == "-") {
        UseBinaryMode(stdout);
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                       std::fflush(stdout) == 0;
        if (!written) *error = "cannot write to standard output: " + DescribeError(errno);
        return written;
    }
    if (IsFolder(path)) {
        *error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (NamesAStream(path)) return WriteStream(path, bytes, error);
    // A file is written beside its name and renamed into place: a link at
    // the name is replaced, not followed, and a failed write leaves the old
    // file as it was.
    int failure = 0;
    bool written = ReplaceWhole(path, bytes, &failure);
    if (!written) *error = "cannot write " + path + ": " + DescribeError(failure);
    return written;
}

bool CheckWritableFolder(const std::string& path, std::string* error) {
    std::string folder = path.empty() ? "." : path;
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        *error = "cannot use the folder " + path + ": " + DescribeError(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = "cannot use the folder " + path + ": it is not a folder";
        return false;
    }
#ifdef _WIN32
    // A probe file tells best whether files can be made here.
    std::string probe = folder + "\\palvix-probe.tmp";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot use the folder " + path + ": " + DescribeError(errno);
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
#else
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "cannot use the folder " + path + ": " + DescribeError(errno);
        return false;
    }
#endif
    return true;
}

bool StandardOutputIsTerminal() { return isatty(fileno(stdout)) != 0; }

void PrepareConsoleForText() {
#ifdef _WIN32
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) return;  // not a console: bytes go as they are
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#endif
}
