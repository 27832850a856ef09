#include "reader/slim_sync.h"

#ifdef _WIN32
#include <windows.h>

namespace readertest {

void SlimMutex::lock() { AcquireSRWLockExclusive(static_cast<PSRWLOCK>(Native())); }
void SlimMutex::unlock() { ReleaseSRWLockExclusive(static_cast<PSRWLOCK>(Native())); }
bool SlimMutex::try_lock() { return TryAcquireSRWLockExclusive(static_cast<PSRWLOCK>(Native())) != 0; }

void SlimCondition::WaitOnce(std::unique_lock<SlimMutex>& lock, unsigned long milliseconds) {
    SleepConditionVariableSRW(static_cast<PCONDITION_VARIABLE>(static_cast<void*>(&state_)),
                              static_cast<PSRWLOCK>(lock.mutex()->Native()), milliseconds, 0);
}

void SlimCondition::notify_all() {
    WakeAllConditionVariable(static_cast<PCONDITION_VARIABLE>(static_cast<void*>(&state_)));
}

}  // namespace readertest
#endif
