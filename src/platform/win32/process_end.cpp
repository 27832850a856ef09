#include <windows.h>

#include "platform/process_end.h"

namespace platform {

// DllMain hears of the process's end from the system itself.
void WatchForProcessEnd() {}
bool ProcessIsEnding() { return false; }

ProcessId CurrentProcess() { return GetCurrentProcessId(); }

}  // namespace platform
