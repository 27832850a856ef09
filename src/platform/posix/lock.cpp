#include <pthread.h>

#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

// Every Lock is held inside this gate, taken for reading; fork() takes it for
// writing first (pthread_atfork). So no thread holds a Lock at the moment a
// child is made: the child, which has none of the parent's other threads,
// never finds one held for good, nor the state it guards half changed. A
// fork waits as long as a Lock is held, which its holders bound in time.
// Writers first, so that threads taking Locks in turn cannot keep a fork
// waiting; no Lock is ever taken while another is held.
pthread_rwlock_t forkGate = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
pthread_once_t forkWatch = PTHREAD_ONCE_INIT;

void CloseGate() { pthread_rwlock_wrlock(&forkGate); }
void OpenGate() { pthread_rwlock_unlock(&forkGate); }
// In the child the gate is made anew: its writer was a thread of the parent,
// as the system counts threads.
void OpenGateInChild() {
    const pthread_rwlock_t fresh = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
    std::memcpy(static_cast<void*>(&forkGate), &fresh, sizeof fresh);
}
// Registered for this library: the C library drops it again at dlclose.
void WatchForks() { pthread_atfork(CloseGate, OpenGate, OpenGateInChild); }

}  // namespace

// glibc's PTHREAD_MUTEX_INITIALIZER is all zeros, the storage's initial state.
static_assert(sizeof(pthread_mutex_t) <= 48);

void Lock::Acquire() {
    pthread_once(&forkWatch, WatchForks);
    pthread_rwlock_rdlock(&forkGate);
    pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_));
}

void Lock::Release() {
    pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_));
    pthread_rwlock_unlock(&forkGate);
}

}  // namespace platform
