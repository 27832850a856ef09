#include <windows.h>

#include "platform/process_end.h"

namespace platform {

// DllMain hears of the process's end from the system itself.
void WatchForProcessEnd() {}
bool ProcessIsEnding() { return false; }

ProcessId CurrentProcess() { return GetCurrentProcessId(); }

// Windows makes no process by copying another.
void ClearInForkedChild(std::atomic<bool>&) {}

}  // namespace platform
