#include <windows.h>

#include "platform/platform.h"

namespace platform {

// An all-zero SRWLOCK is an unlocked one (SRWLOCK_INIT).
static_assert(sizeof(SRWLOCK) <= 48);

void Lock::Acquire() { AcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(storage_)); }

void Lock::Release() { ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(storage_)); }

}  // namespace platform
