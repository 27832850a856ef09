#include "process_counts.h"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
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

// GetProcessHandleCount answers 0 under Wine, and Wine's server can crash
// listing every handle of the system while other processes start and end:
// instead each handle value this process could hold is asked about. Handles
// are multiples of 4, handed out from the lowest free one, so the first 4096
// values hold all of a test program's.
int HandleCount() {
    int count = 0;
    for (ULONG_PTR value = 4; value <= 4 * 4096; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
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
