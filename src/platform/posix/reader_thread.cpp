#include <atomic>
#include <cerrno>
#include <ctime>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>

#include "platform/reader_thread.h"

namespace platform {

namespace {

// Stands in ThreadRecord::keep once the thread has left its entry: too late
// to hand it a reference to the library.
void* const kPastEntry = reinterpret_cast<void*>(-1);

// What both sides keep of one thread. POSIX threads cannot start suspended
// and cannot be ended safely from outside, so the thread waits at a gate
// before it runs, and tells its end through a semaphore that a bounded wait
// can watch. The last of the two sides to let go frees it.
struct ThreadRecord {
    pthread_t thread{};
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    sem_t gate;
    sem_t ended;
    std::atomic<int> holders{2};
    bool joinable = true;
    // A reference to this library handed to a thread that was let go while
    // in its entry (see HoldLibraryUntilExit); kPastEntry once the thread
    // has left it.
    std::atomic<void*> keep{nullptr};
};

// Linux has no FreeLibraryAndExitThread: a thread that still runs when the
// host unloads the library would return into unmapped code. A thread let go
// before its end is handed a reference to the library, which the C library
// drops as the thread exits: the key's destructor is dlclose itself, so no
// code of this library runs after it, and an unload that the thread held up
// happens then, with the library's destructors. Until then a dlclose of the
// host unmaps nothing and runs no destructor; once the thread has ended, the
// library unloads and loads again as if no thread had run. (It cannot be done
// at unload itself: dlclose has decided to unmap before the library's
// destructors run.)
pthread_key_t libraryKey;
std::atomic<bool> libraryKeyMade{false};

void MakeLibraryKey() {
    libraryKeyMade =
        pthread_key_create(&libraryKey, reinterpret_cast<void (*)(void*)>(reinterpret_cast<void*>(&dlclose))) == 0;
}

// The key goes with the library: no thread holds a value of it by then (the
// C library clears a value before it calls the destructor), and a host that
// loads the library again and again uses up no keys.
struct LibraryKeyRelease {
    ~LibraryKeyRelease() {
        if (libraryKeyMade) pthread_key_delete(libraryKey);
    }
} libraryKeyRelease;

// Without a key, the library stays mapped until the process ends.
void KeepThisLibraryLoaded() {
    static std::atomic<bool> kept{false};
    if (kept.exchange(true)) return;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&KeepThisLibraryLoaded), &info) == 0 ||
        info.dli_fname == nullptr)
        return;
    // The reference is never dropped.
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// A new reference to this library, or nullptr when none can be had.
void* ReferToThisLibrary() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ReferToThisLibrary), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

// Makes sure that the library stays mapped while the thread, let go before
// its end, still runs its code. False when the thread has left its entry
// already (it is about to end, holding nothing: it can be joined).
bool HoldLibraryUntilExit(ThreadRecord* record) {
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, MakeLibraryKey);
    void* reference = libraryKeyMade ? ReferToThisLibrary() : nullptr;
    if (reference == nullptr) {
        KeepThisLibraryLoaded();
        return true;
    }
    void* expected = nullptr;
    if (record->keep.compare_exchange_strong(expected, reference)) return true;
    dlclose(reference);  // the caller's own reference keeps the library
    return false;
}

// On the thread, as it leaves its entry: a reference handed over goes to the
// C library, which drops it once the thread has returned out of this library.
void TakeOverReference(ThreadRecord* record) {
    void* reference = record->keep.exchange(kPastEntry);
    if (reference != nullptr) pthread_setspecific(libraryKey, reference);
}

void LetGo(ThreadRecord* record) {
    if (record->holders.fetch_sub(1) != 1) return;
    sem_destroy(&record->gate);
    sem_destroy(&record->ended);
    delete record;
}

// Tells of the thread's end however it ends: by returning, or ended from
// inside a handler by pthread_exit (an interpreter does that to its
// callback threads as it shuts down), whose unwinding runs this too.
struct EndNotice {
    ThreadRecord* record;
    ~EndNotice() {
        TakeOverReference(record);
        sem_post(&record->ended);
        LetGo(record);
    }
};

void* RunThread(void* argument) {
    auto* record = static_cast<ThreadRecord*>(argument);
    EndNotice notice{record};
    while (sem_wait(&record->gate) != 0 && errno == EINTR) {
    }
    record->entry(record->argument);
    return nullptr;
}

}  // namespace

ThreadHandle StartSuspendedThread(ThreadEntry entry, void* argument) {
    auto* record = new (std::nothrow) ThreadRecord;
    if (record == nullptr) return nullptr;
    record->entry = entry;
    record->argument = argument;
    sem_init(&record->gate, 0, 0);
    sem_init(&record->ended, 0, 0);
    if (pthread_create(&record->thread, nullptr, RunThread, record) != 0) {
        record->holders = 1;
        LetGo(record);
        return nullptr;
    }
    return record;
}

void ResumeStartedThread(ThreadHandle thread) {
    sem_post(&static_cast<ThreadRecord*>(thread)->gate);
}

bool WaitForEntryReturn(ThreadHandle thread, uint32_t milliseconds) {
    auto* record = static_cast<ThreadRecord*>(thread);
    if (!record->joinable) return true;
    int result;
    if (milliseconds == kNoTimeLimit) {
        while ((result = sem_wait(&record->ended)) != 0 && errno == EINTR) {
        }
    } else {
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        while ((result = sem_clockwait(&record->ended, CLOCK_MONOTONIC, &deadline)) != 0 &&
               errno == EINTR) {
        }
    }
    if (result != 0) return false;
    // It has left its entry; what is left of it ends in a moment.
    pthread_join(record->thread, nullptr);
    record->joinable = false;
    return true;
}

// POSIX threads cannot be ended safely from outside: a thread given up on is
// detached and ends by itself, with the library kept mapped under it. One
// that has left its entry meanwhile holds nothing and ends in a moment: it
// is joined.
void LetThreadEnd(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    if (record->joinable) {
        if (HoldLibraryUntilExit(record)) pthread_detach(record->thread);
        else pthread_join(record->thread, nullptr);
    }
    record->joinable = false;
    LetGo(record);
}

// The reader has waited for the entry's return here (that wait joined the
// thread), or the process is ending.
void EndThreadAtUnload(ThreadHandle thread) { LetThreadEnd(thread); }

bool IsCurrentThread(ThreadHandle thread) {
    return pthread_equal(static_cast<ThreadRecord*>(thread)->thread, pthread_self()) != 0;
}

void SleepMs(uint32_t milliseconds) {
    timespec pause = {static_cast<time_t>(milliseconds / 1000),
                      static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
