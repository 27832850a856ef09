#include "process_counts.h"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

#include <vector>
#else
#include <filesystem>
#endif

namespace testprocess {

#ifdef _WIN32

int ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

// GetProcessHandleCount answers 0 under Wine: every open handle of the
// system is listed instead (SystemHandleInformation, class 16) and this
// process's are counted.
int HandleCount() {
    struct HandleEntry {
        ULONG processId;
        UCHAR objectType, flags;
        USHORT value;
        PVOID object;
        ACCESS_MASK access;
    };
    using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return -1;
    std::vector<unsigned char> buffer(1 << 20);
    ULONG needed = 0;
    while (query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != 0) {
        if (buffer.size() > (64u << 20)) return -1;
        buffer.resize(buffer.size() * 2);
    }
    ULONG total = *reinterpret_cast<ULONG*>(buffer.data());
    auto* entries = reinterpret_cast<HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    int count = 0;
    for (ULONG i = 0; i < total; ++i)
        if (entries[i].processId == GetCurrentProcessId()) ++count;
    return count;
}

#else

namespace {
int CountEntries(const char* folder) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}
}  // namespace

int ThreadCount() { return CountEntries("/proc/self/task"); }
int HandleCount() { return CountEntries("/proc/self/fd"); }

#endif

}  // namespace testprocess
