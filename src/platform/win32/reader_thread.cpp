#include <windows.h>

#include <atomic>
#include <new>

#include "platform/reader_thread.h"

namespace platform {

namespace {

// How long an unload waits for a thread it has terminated to be gone.
constexpr DWORD kTerminationWaitMs = 5000;
// How long a start waits for the new thread to be running.
constexpr DWORD kThreadStartWaitMs = 5000;

// What both sides keep of one thread; the last of the two to let go frees it.
struct ThreadRecord {
    HANDLE thread = nullptr;
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    HANDLE started = nullptr;   // set by the thread as it begins to run
    HANDLE returned = nullptr;  // set by the thread once its entry has returned
    HANDLE release = nullptr;   // set by the host's side: the thread may end
    // The reference to this library that the thread drops as it ends.
    HMODULE library = nullptr;
    std::atomic<int> holders{2};
};

void Free(ThreadRecord* record) {
    if (record->started != nullptr) CloseHandle(record->started);
    if (record->returned != nullptr) CloseHandle(record->returned);
    if (record->release != nullptr) CloseHandle(record->release);
    delete record;
}

void LetGo(ThreadRecord* record) {
    if (record->holders.fetch_sub(1) == 1) Free(record);
}

// A plain system thread, not one of the C runtime: the reader thread makes no
// runtime call that keeps per-thread state.
DWORD WINAPI RunThread(void* argument) {
    auto* record = static_cast<ThreadRecord*>(argument);
    SetEvent(record->started);
    record->entry(record->argument);
    // Tells of the return and waits in one call: from here on the thread is
    // inside the system and holds nothing until it is released, or told by
    // an APC to exit right there (at unload).
    SignalObjectAndWait(record->returned, record->release, INFINITE, TRUE);
    HMODULE library = record->library;
    LetGo(record);
    // Never returns into this library, which may go away as the thread ends.
    if (library != nullptr) FreeLibraryAndExitThread(library, 0);
    ExitThread(0);
}

HMODULE HoldThisLibrary() {
    HMODULE library = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(&RunThread), &library);
    return library;
}

}  // namespace

ThreadHandle StartSuspendedThread(ThreadEntry entry, void* argument) {
    auto* record = new (std::nothrow) ThreadRecord;
    if (record == nullptr) return nullptr;
    record->entry = entry;
    record->argument = argument;
    record->started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    record->returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    record->release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (record->started != nullptr && record->returned != nullptr && record->release != nullptr)
        record->thread = CreateThread(nullptr, 0, RunThread, record, CREATE_SUSPENDED, nullptr);
    if (record->thread == nullptr) {
        Free(record);
        return nullptr;
    }
    return record;
}

// Returns once the thread runs. Before its start routine a new thread takes
// the loader lock (to tell the loaded libraries it has started), so a host
// that unloaded this library right after starting the reader would hold
// that lock while the thread cannot even begin: it could never see the stop,
// only be terminated, and a terminated thread may still run on for a moment
// (under Wine, after its handle already reads as ended) into a library that
// is gone. Once it runs, an unload finds it in its entry, where it sees the
// stop and exits cleanly.
void ResumeStartedThread(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    ResumeThread(record->thread);
    HANDLE waits[] = {record->started, record->thread};
    WaitForMultipleObjects(2, waits, FALSE, kThreadStartWaitMs);
}

bool WaitForEntryReturn(ThreadHandle thread, uint32_t milliseconds) {
    auto* record = static_cast<ThreadRecord*>(thread);
    HANDLE waits[] = {record->returned, record->thread};
    return WaitForMultipleObjects(2, waits, FALSE, milliseconds) != WAIT_TIMEOUT;
}

void LetThreadEnd(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    record->library = HoldThisLibrary();
    SetEvent(record->release);
    CloseHandle(record->thread);
    LetGo(record);
}

void EndThreadAtUnload(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    if (WaitForSingleObject(record->returned, 0) == WAIT_OBJECT_0) {
        // Under the loader lock the thread cannot end now, and once the lock
        // is free this library is gone: it must never run the library's code
        // again. ExitThread, queued as an APC to its wait, ends it from inside
        // the system; it finishes as soon as the loader lets it.
        QueueUserAPC(reinterpret_cast<PAPCFUNC>(reinterpret_cast<void*>(&ExitThread)),
                     record->thread, 0);
    } else {
        // Still busy after every grace: the last resort. TerminateThread only
        // starts the end of the thread, which may run on for a moment, into
        // its record and this library's code (under Wine even after its
        // handle reads as ended, so that waiting for the handle is not
        // enough). The thread is stopped first: GetThreadContext returns
        // only once a suspension has taken hold, and a suspended thread runs
        // nothing more of ours. The unload then waits until it has ended; one
        // that has not ended by then keeps its record.
        SuspendThread(record->thread);
        CONTEXT stopped = {};
        stopped.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(record->thread, &stopped);
        TerminateThread(record->thread, 0);
        if (WaitForSingleObject(record->thread, kTerminationWaitMs) != WAIT_OBJECT_0) {
            CloseHandle(record->thread);
            return;
        }
    }
    CloseHandle(record->thread);
    record->holders.fetch_sub(1);  // the thread's share: it touches nothing more
    LetGo(record);
}

bool IsCurrentThread(ThreadHandle thread) {
    return GetThreadId(static_cast<ThreadRecord*>(thread)->thread) == GetCurrentThreadId();
}

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
