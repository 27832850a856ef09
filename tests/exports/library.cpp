#include "exports/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#else
#include <dlfcn.h>
#endif

namespace {

const char* const kExportNames[] = {"EnQrText", "Palvix",   "MakeQrCode",
                                    "SetQrConFile", "InitRead", "CloseRead"};

}  // namespace

// Loading, finding and the result string: the platform's own calls.
#ifdef _WIN32

LoadedLibrary::LoadedLibrary(const std::string& path) {
    handle_ = LoadLibraryA((path.empty() ? ShippedLibraryPath() : path).c_str());
}

void LoadedLibrary::Unload() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* LoadedLibrary::Find(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

namespace {
// Copies a result BSTR's bytes and frees it, as VB's "As String" does.
std::string TakeResult(void*, PalvixString result) {
    EXPECT_NE(result, nullptr) << "a result string is never null";
    if (result == nullptr) return "<null>";
    std::string bytes(reinterpret_cast<const char*>(result), SysStringByteLen(result));
    SysFreeString(result);
    return bytes;
}
}  // namespace

#else  // Linux: dlopen, and the library's own string calls.


LoadedLibrary::LoadedLibrary(const std::string& path) {
    // RTLD_LOCAL with a fresh load each time: unloading really unloads.
    handle_ = dlopen((path.empty() ? ShippedLibraryPath() : path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void LoadedLibrary::Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

void* LoadedLibrary::Find(const char* name) const { return dlsym(handle_, name); }

namespace {
// Copies a result string's bytes and frees it through the library's own call.
std::string TakeResult(void* library, PalvixString result) {
    EXPECT_NE(result, nullptr) << "a result string is never null";
    if (result == nullptr) return "<null>";
    auto length = reinterpret_cast<uint32_t (*)(PalvixString)>(dlsym(library, "PalvixStringLength"));
    auto free = reinterpret_cast<void (*)(PalvixString)>(dlsym(library, "PalvixFreeString"));
    EXPECT_NE(length, nullptr) << "PalvixStringLength";
    EXPECT_NE(free, nullptr) << "PalvixFreeString";
    if (length == nullptr || free == nullptr) return "<no string calls>";
    std::string bytes(result, length(result));
    free(result);
    return bytes;
}
}  // namespace

#endif

// Calling the exports.
#if defined(_WIN32) && !defined(_WIN64)

// 32-bit Windows: stdcall, where caller and callee must agree on the size of
// the arguments. Calls fn with count 32-bit arguments pushed right to left,
// stores its result, and returns how far the stack pointer moved: 0 when the
// callee removed its own arguments as stdcall does.
extern "C" int32_t __cdecl CallStdcallChecked(void* fn, const uint32_t* args, int32_t count,
                                              uint32_t* result);
asm(R"(
    .text
    .globl _CallStdcallChecked
_CallStdcallChecked:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %ebx
    movl  %esp, %esi
    movl  16(%ebp), %ecx
    movl  12(%ebp), %edx
1:  testl %ecx, %ecx
    jz    2f
    decl  %ecx
    pushl (%edx,%ecx,4)
    jmp   1b
2:  call  *8(%ebp)
    movl  20(%ebp), %ecx
    movl  %eax, (%ecx)
    movl  %esp, %eax
    subl  %esi, %eax
    movl  %esi, %esp
    popl  %ebx
    popl  %esi
    popl  %ebp
    ret
)");

uint32_t LoadedLibrary::Call(const char* name, const uint32_t* args, int count) {
    void* fn = Find(name);
    EXPECT_NE(fn, nullptr) << name;
    if (fn == nullptr) return 0;
    uint32_t result = 0;
    EXPECT_EQ(CallStdcallChecked(fn, args, count, &result), 0)
        << name << " did not remove its " << count << " arguments from the stack";
    return result;
}

namespace {
uint32_t Arg(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }
PalvixString StringResult(uint32_t result) {
    return reinterpret_cast<PalvixString>(static_cast<uintptr_t>(result));
}
}  // namespace

std::string LoadedLibrary::EnQrText(const char* text, const char* outPath) {
    uint32_t args[] = {Arg(text), Arg(outPath)};
    return TakeResult(handle_, StringResult(Call("EnQrText", args, 2)));
}

std::string LoadedLibrary::Palvix(const char* inPath, const char* outPath) {
    uint32_t args[] = {Arg(inPath), Arg(outPath)};
    return TakeResult(handle_, StringResult(Call("Palvix", args, 2)));
}

std::string LoadedLibrary::MakeQrCode(const char* textPath, const char* imagePath,
                                      const char* otherPath, const char* outPath) {
    uint32_t args[] = {Arg(textPath), Arg(imagePath), Arg(otherPath), Arg(outPath)};
    return TakeResult(handle_, StringResult(Call("MakeQrCode", args, 4)));
}

int32_t LoadedLibrary::SetQrConFile(const char* path) {
    uint32_t args[] = {Arg(path)};
    return static_cast<int32_t>(Call("SetQrConFile", args, 1));
}

int32_t LoadedLibrary::InitRead(PalvixWindow window, const char* folder) {
    uint32_t args[] = {Arg(window), Arg(folder)};
    return static_cast<int32_t>(Call("InitRead", args, 2));
}

int32_t LoadedLibrary::CloseRead() { return static_cast<int32_t>(Call("CloseRead", nullptr, 0)); }

#else  // 64-bit Windows and Linux: one calling convention, plain function pointers.

namespace {
template <typename Fn>
Fn Lookup(void* fn, const char* name) {
    EXPECT_NE(fn, nullptr) << name;
    return reinterpret_cast<Fn>(fn);
}

#ifdef _WIN64
// Wine keeps a 64-bit program's heap and stack below 4 GB, where a pointer
// cut to 32 bits still works. So every text argument is copied to memory at
// the top of the address space for the call, and a library that truncates a
// pointer faults or reads the wrong bytes.
class HighArguments {
public:
    HighArguments() = default;
    HighArguments(const HighArguments&) = delete;
    HighArguments& operator=(const HighArguments&) = delete;
    ~HighArguments() {
        for (void* copy : copies_) VirtualFree(copy, 0, MEM_RELEASE);
    }

    const char* operator()(const char* text) {
        if (text == nullptr) return nullptr;
        size_t size = std::strlen(text) + 1;
        void* copy = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN,
                                  PAGE_READWRITE);
        EXPECT_NE(copy, nullptr) << "no memory at the top of the address space";
        if (copy == nullptr) return text;
        EXPECT_GE(reinterpret_cast<uintptr_t>(copy), uintptr_t{1} << 32);
        copies_.push_back(copy);
        return static_cast<const char*>(std::memcpy(copy, text, size));
    }

private:
    std::vector<void*> copies_;
};
#else
// On 64-bit Linux the heap, the stack and the program's own data already lie
// far above 4 GB.
struct HighArguments {
    const char* operator()(const char* text) const { return text; }
};
#endif
}  // namespace

std::string LoadedLibrary::EnQrText(const char* text, const char* outPath) {
    auto fn = Lookup<decltype(&::EnQrText)>(Find("EnQrText"), "EnQrText");
    if (fn == nullptr) return "<missing>";
    HighArguments high;
    return TakeResult(handle_, fn(high(text), high(outPath)));
}

std::string LoadedLibrary::Palvix(const char* inPath, const char* outPath) {
    auto fn = Lookup<decltype(&::Palvix)>(Find("Palvix"), "Palvix");
    if (fn == nullptr) return "<missing>";
    HighArguments high;
    return TakeResult(handle_, fn(high(inPath), high(outPath)));
}

std::string LoadedLibrary::MakeQrCode(const char* textPath, const char* imagePath,
                                      const char* otherPath, const char* outPath) {
    auto fn = Lookup<decltype(&::MakeQrCode)>(Find("MakeQrCode"), "MakeQrCode");
    if (fn == nullptr) return "<missing>";
    HighArguments high;
    return TakeResult(handle_, fn(high(textPath), high(imagePath), high(otherPath), high(outPath)));
}

int32_t LoadedLibrary::SetQrConFile(const char* path) {
    auto fn = Lookup<decltype(&::SetQrConFile)>(Find("SetQrConFile"), "SetQrConFile");
    HighArguments high;
    return fn == nullptr ? 0 : fn(high(path));
}

int32_t LoadedLibrary::InitRead(PalvixWindow window, const char* folder) {
    auto fn = Lookup<decltype(&::InitRead)>(Find("InitRead"), "InitRead");
    HighArguments high;
    return fn == nullptr ? 0 : fn(window, high(folder));
}

int32_t LoadedLibrary::CloseRead() {
    auto fn = Lookup<decltype(&::CloseRead)>(Find("CloseRead"), "CloseRead");
    return fn == nullptr ? 0 : fn();
}

#endif

std::string ShippedLibraryPath() { return testfiles::NativePath(PALVIX_LIBRARY_PATH); }

LoadedLibrary::~LoadedLibrary() { Unload(); }

bool LoadedLibrary::HasAllExports() const {
    for (const char* name : kExportNames)
        if (Find(name) == nullptr) return false;
    return true;
}
