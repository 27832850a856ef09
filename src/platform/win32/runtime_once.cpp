// The C++ runtime linked into Palvix.dll runs some of its set-up once per
// process through pthread_once: registering the DLL's unwind tables while it
// loads (32-bit), and the first use of a guarded static on an encode. The
// thread library's pthread_once records the calling thread as one of its
// own, with a duplicated thread handle and an event, and frees that record
// only when the thread ends. The calling thread is the host's: it outlives
// the DLL, so every load left those two handles behind for good.
//
// The DLL is linked with --wrap=pthread_once, which sends every call of the
// runtime here: the same once, kept in the once word itself, with nothing
// recorded about the thread. A caller that finds another thread inside the
// set-up yields until it has finished, as pthread_once makes it wait.
#include <windows.h>

namespace {

enum : LONG { kNotRun = 0, kDone = 1, kRunning = 2 };

}  // namespace

// The thread library's pthread_once_t is a long that starts at 0.
extern "C" int __wrap_pthread_once(volatile LONG* once, void (*setUp)(void)) {
    for (;;) {
        LONG seen = InterlockedCompareExchange(once, kRunning, kNotRun);
        if (seen == kDone) return 0;
        if (seen == kNotRun) {
            setUp();
            InterlockedExchange(once, kDone);
            return 0;
        }
        SwitchToThread();
    }
}
