// The few services of the operating system that the library uses, behind one
// narrow interface. win32/ calls the Windows API; posix/ is our own
// implementation of the same behaviour for Linux.
#pragma once

#include <cstdint>

#include "palvix.h"
#include "platform/path_field_size.h"

namespace platform {

// The separator that ends a folder and that a default path follows.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Writes the full path of the running program's executable (the host
// program, never this library) into buffer, zero-terminated, and returns its
// length. Returns 0 when the system does not give it, and size when the path
// needed size bytes or more (the buffer then holds no usable path).
uint32_t ExecutablePath(char* buffer, uint32_t size);

// The full path of the file this library was loaded from (for a program
// linked with it: the program's), as ExecutablePath gives its own.
uint32_t LibraryPath(char* buffer, uint32_t size);

// The user's own folder for this library's settings, ending in the
// separator: $XDG_CONFIG_HOME/palvix/ or ~/.config/palvix/ on Linux. False
// on Windows, when it is unknown or does not fit, and in a process that
// runs with more rights than its caller (its environment is not trusted).
bool UserSettingsFolder(char (&folder)[kPathFieldSize]);

// True when something of that name exists (a file, a folder, a device).
bool FileExists(const char* path);

// Private-profile (INI) reads with the Windows rules; see profile.cpp.
uint32_t ProfileInt(const char* section, const char* key, int32_t defaultValue,
                    const char* file);
uint32_t ProfileString(const char* section, const char* key, const char* defaultValue,
                       char* buffer, uint32_t size, const char* file);

// A result string holding length bytes as they are (a BSTR on Windows).
PalvixString NewResultString(const char* bytes, uint32_t length);

// A lock for serializing calls from several host threads. It needs no
// construction at run time, so it is usable from static objects at any time.
// On Linux fork() waits until no thread holds one, so that a child never
// inherits a Lock held by a thread it does not have. Never take one Lock
// while holding another.
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void Acquire();
    void Release();

private:
    alignas(void*) unsigned char storage_[48] = {};
};

class LockGuard {
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Acquire(); }
    ~LockGuard() { lock_.Release(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

}  // namespace platform

namespace platform {

// Reads the first bytes of the file at path into dest, at most capacity of
// them, and tells whether more follow. Never waits for a writer: a FIFO or a
// device gives only what it holds now. False when the file cannot be opened.
bool ReadFilePrefix(const char* path, uint8_t* dest, uint32_t capacity, uint32_t* count,
                    bool* more);

}  // namespace platform
