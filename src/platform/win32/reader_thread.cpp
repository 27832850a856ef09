#include <windows.h>

#include <atomic>
#include <new>

#include "platform/reader_thread.h"

namespace platform {

namespace {

// How long an unload waits for a thread it has terminated to be gone.
constexpr DWORD kTerminationWaitMs = 5000;
// How long an unload waits for a thread whose entry has returned to be
// inside its last wait: it only has to be given the processor.
constexpr DWORD kParkWaitMs = 2000;
// How long a start waits for the new thread to be running.
constexpr DWORD kThreadStartWaitMs = 5000;

// What both sides keep of one thread; the last of the two to let go frees it.
struct ThreadRecord {
    HANDLE thread = nullptr;
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    HANDLE started = nullptr;   // set by the thread as it begins to run
    HANDLE returned = nullptr;  // set by the thread once its entry has returned
    // Set by the thread just before its last wait; after it, the thread
    // calls nothing but that wait.
    std::atomic<bool> parking{false};
    // Set by a leave that came before the last wait (see LeaveHoldingReference).
    bool leaveAtPark = false;
    // The reference to this library that the thread drops as it ends.
    HMODULE library = nullptr;
    std::atomic<int> holders{2};
};

void Free(ThreadRecord* record) {
    if (record->started != nullptr) CloseHandle(record->started);
    if (record->returned != nullptr) CloseHandle(record->returned);
    delete record;
}

void LetGo(ThreadRecord* record) {
    if (record->holders.fetch_sub(1) == 1) Free(record);
}

[[noreturn]] void LeaveWithReference(ThreadRecord* record) {
    HMODULE library = record->library;
    LetGo(record);
    // Never returns into this library, which may go away as the thread ends.
    FreeLibraryAndExitThread(library, 0);
}

// Queued by CloseRead, which has given the thread a reference to this
// library: it runs inside the thread's last wait and ends the thread there.
// Should any wait before that one take it, the thread leaves as it parks.
void CALLBACK LeaveHoldingReference(ULONG_PTR argument) {
    auto* record = reinterpret_cast<ThreadRecord*>(argument);
    if (!record->parking) {
        record->leaveAtPark = true;
        return;
    }
    LeaveWithReference(record);
}

// A plain system thread, not one of the C runtime: the reader thread makes no
// runtime call that keeps per-thread state.
//
// Once its entry has returned, the thread parks in an alertable sleep and is
// ended there by an APC: CloseRead queues one that drops the library
// reference it gave the thread (FreeLibraryAndExitThread), an unload queues
// ExitThread itself. The sleep waits on no handle: under Wine a wait is asked
// again, by its handles, after each of the system's own APCs (an I/O
// completion, say), and a wait whose handles the other side had closed
// meanwhile failed and returned into this library after the unload had
// unmapped it. A sleep returns only after an APC that returns, and neither
// of ours does.
DWORD WINAPI RunThread(void* argument) {
    auto* record = static_cast<ThreadRecord*>(argument);
    SetEvent(record->started);
    record->entry(record->argument);
    SetEvent(record->returned);
    record->parking = true;
    if (record->leaveAtPark) LeaveWithReference(record);
    for (;;) SleepEx(INFINITE, TRUE);
}

// True when the thread's next instruction lies outside this library: after
// `parking`, that is inside its last sleep, from which it never returns here.
bool IsOutsideThisLibrary(HANDLE thread) {
    HMODULE library = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&RunThread), &library))
        return false;
    auto* image = reinterpret_cast<const unsigned char*>(library);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    uintptr_t start = reinterpret_cast<uintptr_t>(image);
    uintptr_t end = start + headers->OptionalHeader.SizeOfImage;
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) return false;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    bool known = GetThreadContext(thread, &context) != 0;
    ResumeThread(thread);
#ifdef _WIN64
    uintptr_t next = context.Rip;
#else
    uintptr_t next = context.Eip;
#endif
    return known && (next < start || next >= end);
}

// At unload, for a thread whose entry has returned: true once it is inside
// its last sleep, at most kParkWaitMs later.
bool WaitUntilParked(ThreadRecord* record) {
    const ULONGLONG deadline = GetTickCount64() + kParkWaitMs;
    for (;;) {
        if (record->parking && IsOutsideThisLibrary(record->thread)) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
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
    if (record->started != nullptr && record->returned != nullptr)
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
    QueueUserAPC(LeaveHoldingReference, record->thread, reinterpret_cast<ULONG_PTR>(record));
    CloseHandle(record->thread);
    LetGo(record);
}

void EndThreadAtUnload(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    if (WaitForSingleObject(record->returned, 0) == WAIT_OBJECT_0 && WaitUntilParked(record)) {
        // Under the loader lock the thread cannot end now (ExitThread waits
        // for that lock), and once the lock is free this library is gone: the
        // unload goes on only once the thread is inside its last sleep, where
        // nothing of the library is left for it to run. ExitThread, queued as
        // an APC to that sleep, ends it from inside the system; it finishes
        // as soon as the loader lets it.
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
