// The lock and condition the test host waits with. On Windows the thread
// library's mutex and condition variable make kernel objects (semaphores, an
// event) the first time they are waited on or contended, and keep them: a
// test counting the process's handles would see them appear mid-test and
// blame the reader. Windows' slim reader/writer lock and condition variable
// hold no handle at all.
#pragma once

#include <chrono>
#include <mutex>

#ifndef _WIN32
#include <condition_variable>
#endif

namespace readertest {

#ifdef _WIN32

class SlimMutex {
public:
    void lock();
    void unlock();
    bool try_lock();
    void* Native() { return &state_; }

private:
    void* state_ = nullptr;  // an SRWLOCK, which starts as all zero
};

class SlimCondition {
public:
    template <typename Done>
    void wait(std::unique_lock<SlimMutex>& lock, Done done) {
        while (!done()) WaitOnce(lock, kForever);
    }

    template <typename Rep, typename Period, typename Done>
    bool wait_for(std::unique_lock<SlimMutex>& lock, std::chrono::duration<Rep, Period> bound,
                  Done done) {
        auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                     std::chrono::steady_clock::now());
            if (left.count() <= 0) return done();
            WaitOnce(lock, static_cast<unsigned long>(left.count()));
        }
        return true;
    }

    void notify_all();

private:
    static constexpr unsigned long kForever = 0xFFFFFFFF;
    void WaitOnce(std::unique_lock<SlimMutex>& lock, unsigned long milliseconds);

    void* state_ = nullptr;  // a CONDITION_VARIABLE, which starts as all zero
};

#else

using SlimMutex = std::mutex;
using SlimCondition = std::condition_variable;

#endif

}  // namespace readertest
