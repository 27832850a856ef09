#include <cstdlib>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include "platform/process_end.h"

// The C library runs exit handlers in the reverse order of registration, and
// runs those of a shared library also at its dlclose. A handler registered
// with no library of its own runs only at exit, and this one is sem_post of
// the C library on a semaphore of the heap: neither lies in this library, so
// it stays sound after the library has been unloaded.
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* library);
// The semaphore stays for the process's life by design, also after an
// unload (one per load that started the reader): the leak checker of a
// sanitizer build is told so.
extern "C" void __lsan_ignore_object(const void* object) __attribute__((weak));

namespace platform {

namespace {
sem_t* exitSeen = nullptr;  // on the heap: outlives the library
}  // namespace

void WatchForProcessEnd() {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's stand-in for __cxa_atexit calls a handler that has no
    // library of its own without its argument: no watch in that build, whose
    // exit then waits as an unload does.
    return;
#endif
    if (exitSeen != nullptr) return;
    auto* seen = new (std::nothrow) sem_t;
    if (seen == nullptr || sem_init(seen, 0, 0) != 0) {
        delete seen;
        return;
    }
    if (__lsan_ignore_object != nullptr) __lsan_ignore_object(seen);
    __cxa_atexit(reinterpret_cast<void (*)(void*)>(reinterpret_cast<void*>(&sem_post)), seen, nullptr);
    exitSeen = seen;
}

bool ProcessIsEnding() {
    int value = 0;
    return exitSeen != nullptr && sem_getvalue(exitSeen, &value) == 0 && value > 0;
}

ProcessId CurrentProcess() { return static_cast<ProcessId>(getpid()); }

namespace {
std::atomic<bool>* clearedInChild = nullptr;
void ClearInChild() { clearedInChild->store(false, std::memory_order_relaxed); }
}  // namespace

// Registered for this library: the C library drops the handler at dlclose.
void ClearInForkedChild(std::atomic<bool>& flag) {
    if (clearedInChild != nullptr) return;
    clearedInChild = &flag;
    pthread_atfork(nullptr, nullptr, ClearInChild);
}

}  // namespace platform
