#include <pthread.h>

#include "platform/platform.h"

namespace platform {

// glibc's PTHREAD_MUTEX_INITIALIZER is all zeros, the storage's initial state.
static_assert(sizeof(pthread_mutex_t) <= 48);

void Lock::Acquire() { pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_)); }

void Lock::Release() { pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_)); }

}  // namespace platform
