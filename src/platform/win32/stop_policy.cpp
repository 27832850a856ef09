#include "platform/stop_policy.h"

namespace platform {

// As the process ends the system has ended the thread already. At an
// unload, under the loader lock, the thread's file calls may have to wait
// for the loader: the unload waits for the thread's end instead of the
// port's hand-back, and a thread still busy after the stop's wait is given
// two seconds more (ending it in the middle of a file call could leave a
// lock of the system held).
StopPolicy StopPolicyFor(StopOccasion occasion) {
    StopPolicy policy;
    policy.threadGone = occasion == StopOccasion::kProcessEnd;
    policy.waitForHandBack = occasion == StopOccasion::kCall;
    policy.unloadGraceMs = 2000;
    return policy;
}

}  // namespace platform
