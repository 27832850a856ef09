#include "file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <unistd.h>
#endif

namespace {

bool IsFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFile(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

void UseBinaryMode(std::FILE* file) {
#ifdef _WIN32
    _setmode(_fileno(file), _O_BINARY);
#else
    (void)file;
#endif
}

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
                   std::string* error) {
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
    *size = 0;
    // A file's size is known without reading it all; standard input is
    // counted to its end.
    struct stat status;
    bool sized = !standardInput && fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        std::size_t room = bytes->size() < limit ? limit - bytes->size() : 0;
        bytes->append(buffer, std::min(got, room));
        *size += got;
        if (sized && bytes->size() >= limit) break;
    }
    if (sized) *size = std::max<uint64_t>(*size, static_cast<uint64_t>(status.st_size));
    bool failed = std::ferror(file) != 0;
    int readError = errno;
    if (!standardInput) std::fclose(file);
    if (failed) *error = "cannot read " + name + ": " + DescribeError(readError);
    return !failed;
}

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
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path + ": " + DescribeError(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                   std::fflush(file) == 0;
    int writeError = errno;
    bool regular = IsRegularFile(file);
    written = std::fclose(file) == 0 && written;
    if (!written) {
        *error = "cannot write " + path + ": " + DescribeError(writeError);
        // Only a file of ours: never a device such as /dev/full.
        if (regular) std::remove(path.c_str());
    }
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
