#include <atomic>
#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>
#include <semaphore.h>

#include "platform/reader_thread.h"

namespace platform {

namespace {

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
};

void LetGo(ThreadRecord* record) {
    if (record->holders.fetch_sub(1) != 1) return;
    sem_destroy(&record->gate);
    sem_destroy(&record->ended);
    delete record;
}

void* RunThread(void* argument) {
    auto* record = static_cast<ThreadRecord*>(argument);
    while (sem_wait(&record->gate) != 0 && errno == EINTR) {
    }
    record->entry(record->argument);
    sem_post(&record->ended);
    LetGo(record);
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
// detached and ends by itself.
void LetThreadEnd(ThreadHandle thread) {
    auto* record = static_cast<ThreadRecord*>(thread);
    if (record->joinable) pthread_detach(record->thread);
    record->joinable = false;
    LetGo(record);
}

// The reader waits for the entry's return without a limit here, and that
// wait joins the thread.
void EndThreadAtUnload(ThreadHandle thread) { LetThreadEnd(thread); }

bool IsCurrentThread(ThreadHandle thread) {
    return pthread_equal(static_cast<ThreadRecord*>(thread)->thread, pthread_self()) != 0;
}

}  // namespace platform
