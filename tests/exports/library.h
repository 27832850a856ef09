// The shipped library loaded at run time, as a host program loads it, with
// its six exports found by name. On 32-bit Windows every call goes through a
// thunk that checks the stack pointer: a wrong calling convention or argument
// size fails the test. 64-bit Windows and Linux have one calling convention.
#pragma once

#include <cstdint>
#include <string>

#include "palvix.h"

class LoadedLibrary {
public:
    // Loads the library at path (the shipped one when empty); check Loaded().
    explicit LoadedLibrary(const std::string& path = "");
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    bool HasAllExports() const;
    void Unload();

    // Each returns the result string's bytes, and frees it; a null result
    // fails the test.
    std::string EnQrText(const char* text, const char* outPath);
    std::string Palvix(const char* inPath, const char* outPath);
    std::string MakeQrCode(const char* textPath, const char* imagePath, const char* otherPath,
                           const char* outPath);
    int32_t SetQrConFile(const char* path);
    int32_t InitRead(PalvixWindow window, const char* folder);
    int32_t CloseRead();

private:
    void* Find(const char* name) const;
#if defined(_WIN32) && !defined(_WIN64)
    uint32_t Call(const char* name, const uint32_t* args, int count);
#endif

    void* handle_ = nullptr;
};

// The shipped library's path in the platform's form.
std::string ShippedLibraryPath();
