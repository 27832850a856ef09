#include <windows.h>

#include <atomic>
#include <new>

#include "platform/reader_thread.h"

namespace platform {

namespace {

// How long an unload waits for a thread it has terminated to be gone.
constexpr DWORD kTerminationWaitMs = 5000;
// How long an unload waits for a parked thread to end itself: it only has
// to be given the processor once.
constexpr DWORD kSelfEndWaitMs = 5000;
// How long a start waits for the new thread to be running.
constexpr DWORD kThreadStartWaitMs = 5000;

// How a thread whose entry has returned leaves, as the host's side decides.
enum class Leaving : LONG {
    kUndecided,
    // Let go (CloseRead): it drops the library reference it was given, with
    // FreeLibraryAndExitThread, which never returns into the library.
    kDropReference,
    // At unload: it ends itself on the spot (it holds no reference, and the
    // unload waits for its handle before the library goes away).
    kEndInPlace,
};

// What both sides keep of one thread; the last of the two to let go frees it.
struct ThreadRecord {
    HANDLE thread = nullptr;
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    HANDLE started = nullptr;   // set by the thread as it begins to run
    HANDLE returned = nullptr;  // set by the thread once its entry has returned
    HANDLE release = nullptr;   // set by the host's side once leaving is decided
    std::atomic<Leaving> leaving{Leaving::kUndecided};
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
//
// Once its entry has returned the thread waits until the host's side says
// how to leave, and leaves without ever returning into this library's code
// once it may be gone:
// - let go by CloseRead, it holds a reference to the library, so nothing it
//   runs can be unmapped before FreeLibraryAndExitThread, whose ExitThread
//   does not return;
// - at unload (under the loader lock, where ExitThread would wait for that
//   lock) it ends itself with TerminateThread on its own handle, which takes
//   no lock and runs no code of any library; the unload waits for the
//   thread's handle, which the system signals only once the thread has left
//   user code for good, and only then lets the library go.
// The events it waits on stay open until it has left the wait: a wait whose
// handle was closed under it fails and returns into code that may be gone
// (under Wine a wait is asked again after each of the system's own APCs, and
// then finds a closed handle).
DWORD WINAPI RunThread(void* argument) {
    auto* record = static_cast<ThreadRecord*>(argument);
    SetEvent(record->started);
    record->entry(record->argument);
    SetEvent(record->returned);
    while (WaitForSingleObject(record->release, INFINITE) != WAIT_OBJECT_0) {
    }
    if (record->leaving.load() == Leaving::kEndInPlace) {
        // The record belongs to the unload from here on: not touched again.
        TerminateThread(GetCurrentThread(), 0);
    }
    HMODULE library = record->library;
    LetGo(record);
    FreeLibraryAndExitThread(library, 0);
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
    record->leaving = Leaving::kDropReference;
    SetEvent(record->release);
    CloseHandle(record->thread);
    LetGo(record);
}

namespace {

// The last resort for a thread still busy after every grace. TerminateThread
// only starts the end of the thread, which may run on for a moment, into its
// record and this library's code (under Wine even after its handle reads as
// ended, so that waiting for the handle is not enough). The thread is stopped
// first: GetThreadContext returns only once a suspension has taken hold, and
// a suspended thread runs nothing more of ours. True once it has ended.
bool TerminateStopped(ThreadRecord* record) {
    SuspendThread(record->thread);
    CONTEXT stopped = {};
    stopped.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(record->thread, &stopped);
    TerminateThread(record->thread, 0);
    return WaitForSingleObject(record->thread, kTerminationWaitMs) == WAIT_OBJECT_0;
}

}  // namespace

void EndThreadAtUnload(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    bool ended = false;
    if (WaitForSingleObject(record->returned, 0) == WAIT_OBJECT_0) {
        // Parked in its last wait, holding nothing: it ends itself there, and
        // the unload returns only once its handle says it has.
        record->leaving = Leaving::kEndInPlace;
        SetEvent(record->release);
        ended = WaitForSingleObject(record->thread, kSelfEndWaitMs) == WAIT_OBJECT_0;
    }
    if (!ended) ended = TerminateStopped(record);
    CloseHandle(record->thread);
    // A thread that has not ended by then keeps its record.
    if (!ended) return;
    record->holders.fetch_sub(1);  // the thread's share: it touches nothing more
    LetGo(record);
}

bool IsCurrentThread(ThreadHandle thread) {
    return GetThreadId(static_cast<ThreadRecord*>(thread)->thread) == GetCurrentThreadId();
}

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
