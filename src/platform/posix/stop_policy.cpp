#include "platform/reader_thread.h"
#include "platform/stop_policy.h"

namespace platform {

// The thread lives on through every stop, also as the process exits, and
// can only end by its own hand: a port taken back in a read is always waited
// for. At an unload, dlclose has decided to unmap the library before its
// destructors run, so the unload waits for the thread to leave the
// library's code, however long that takes (a thread ended inside the
// handler counts as left).
StopPolicy StopPolicyFor(StopOccasion) {
    StopPolicy policy;
    policy.threadGone = false;
    policy.waitForHandBack = true;
    policy.unloadGraceMs = kNoTimeLimit;
    return policy;
}

}  // namespace platform
