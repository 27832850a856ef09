#include <windows.h>

#include "platform/reader_thread.h"

namespace platform {

// A plain system thread, not one of the C runtime: the reader thread makes no
// runtime call, so the runtime keeps no per-thread state for it that a
// forced end could leave locked or half freed.
ThreadHandle StartSuspendedThread(ThreadEntry entry, void* argument) {
    return CreateThread(nullptr, 0, entry, argument, CREATE_SUSPENDED, nullptr);
}

void ResumeStartedThread(ThreadHandle thread) { ResumeThread(thread); }

bool WaitForThreadEnd(ThreadHandle thread, uint32_t milliseconds) {
    return WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
}

void AbandonThread(ThreadHandle thread) { TerminateThread(thread, 0); }

void ReleaseThread(ThreadHandle thread) { CloseHandle(thread); }

bool IsCurrentThread(ThreadHandle thread) { return GetThreadId(thread) == GetCurrentThreadId(); }

void Pause(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
