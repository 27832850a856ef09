#include <windows.h>

#include <cstring>

#include "platform/part_file.h"

namespace platform {

namespace {

using Mode = ReplacementFile::Mode;

constexpr int kNameAttempts = 32;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Whether path names a device or a pipe (NUL, COM1, \\.\pipe\name) rather
// than a file on a disk. The look opens nothing for reading or writing, and
// a link at the name is looked at itself, not followed.
bool NamesADevice(const char* path) {
    HANDLE look = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (look == INVALID_HANDLE_VALUE) return false;
    DWORD type = GetFileType(look);
    CloseHandle(look);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// The same sharing as a C runtime stream opened with "wb".
HANDLE OpenInPlace(const char* path, DWORD disposition) {
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A name that no other writer is likely to pick, from the process, a count
// and the clock; CREATE_NEW makes a clash harmless: the next one is tried.
void FormTemporaryName(char* at) {
    static volatile LONG count = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    unsigned long long mix = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                             static_cast<unsigned long long>(now.QuadPart) ^
                             (static_cast<unsigned long long>(InterlockedIncrement(&count)) *
                              0x9E3779B97F4A7C15ull);
    static const char kDigits[] = "0123456789abcdef";
    std::memcpy(at, "~palvix-", 8);
    for (int k = 0; k < 16; ++k) at[8 + k] = kDigits[(mix >> (60 - 4 * k)) & 0xF];
    std::memcpy(at + 24, ".tmp", 5);
}
constexpr std::size_t kNameLength = 8 + 16 + 4;

// A new file beside path, named in temporary; none when the name would not
// fit the system's path limit.
HANDLE OpenBeside(const char* path, char* temporary) {
    const char* end = path + std::strlen(path);
    const char* cut = end;
    while (cut > path && cut[-1] != '\\' && cut[-1] != '/' && cut[-1] != ':') --cut;
    std::size_t folderLength = static_cast<std::size_t>(cut - path);
    if (folderLength + kNameLength >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    std::memcpy(temporary, path, folderLength);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        FormTemporaryName(temporary + folderLength);
        HANDLE file = CreateFileA(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    temporary[0] = '\0';
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool ReplacementFile::Begin(const char* path) {
    Abandon();
    failed_ = false;
    path_ = path;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (NamesADevice(path)) {
        file = OpenInPlace(path, OPEN_EXISTING);
        mode_ = Mode::kInPlace;
    } else {
        file = OpenBeside(path, temporary_);
        mode_ = Mode::kBeside;
        DWORD error = GetLastError();
        if (file == INVALID_HANDLE_VALUE &&
            (error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE)) {
            // No new file can be made beside it (the folder refuses new files,
            // or the temporary name would be too long): the old file is
            // written in place, as it always was.
            file = OpenInPlace(path, CREATE_ALWAYS);
            mode_ = Mode::kInPlace;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        mode_ = Mode::kIdle;
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

bool ReplacementFile::Write(const void* bytes, std::size_t count) {
    if (mode_ == Mode::kIdle || failed_) return false;
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), at, chunk, &written, nullptr) || written == 0) {
            failed_ = true;
            return false;
        }
        at += written;
        count -= written;
    }
    return true;
}

bool ReplacementFile::Close() {
    HANDLE file = AsHandle(handle_);
    handle_ = -1;
    return CloseHandle(file) != 0;
}

bool ReplacementFile::Flush() {
    if (mode_ != Mode::kBeside || failed_) return !failed_;
    if (!FlushFileBuffers(AsHandle(handle_))) failed_ = true;
    return !failed_;
}

bool ReplacementFile::Commit() {
    if (mode_ == Mode::kIdle) return false;
    bool closed = Close();
    Mode mode = mode_;
    mode_ = Mode::kIdle;
    bool complete = closed && !failed_;
    if (mode == Mode::kInPlace) return complete;
    bool placed = complete && MoveFileExA(temporary_, path_, MOVEFILE_REPLACE_EXISTING) != 0;
    // An old file that another program holds open cannot be replaced; it
    // is overwritten instead, as it always was. A read-only one refuses both.
    if (complete && !placed) placed = CopyFileA(temporary_, path_, FALSE) != 0;
    if (!placed) DeleteFileA(temporary_);
    temporary_[0] = '\0';
    return placed;
}

void ReplacementFile::Abandon() {
    if (mode_ == Mode::kIdle) return;
    Close();
    if (mode_ == Mode::kBeside) DeleteFileA(temporary_);
    temporary_[0] = '\0';
    mode_ = Mode::kIdle;
}

}  // namespace platform
