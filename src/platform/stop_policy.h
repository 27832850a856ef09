// How a stop of the reader treats its thread: what each system allows at
// each occasion. The reader's own code is the same on both systems; what
// differs is told here.
#pragma once

#include <cstdint>

namespace platform {

// Why the reader is stopped.
enum class StopOccasion {
    kCall,        // CloseRead (or InitRead's host), the library stays
    kUnload,      // the library is being unloaded while the process goes on
    kProcessEnd,  // the process ends
};

struct StopPolicy {
    // The thread is gone already, and with it everything it held: nothing
    // to wait for or let go, and the port is closed by the stop whoever had
    // it (Windows, as the process ends).
    bool threadGone = false;
    // A port taken back in the middle of a read is waited for until the
    // thread has closed it and written out its frame (at most the reader's
    // hand-back bound).
    bool waitForHandBack = false;
    // At an unload, how much longer than the stop's own wait a thread that
    // is still busy is given to reach a point where it holds nothing
    // (kNoTimeLimit: as long as it takes).
    uint32_t unloadGraceMs = 0;
};

StopPolicy StopPolicyFor(StopOccasion occasion);

}  // namespace platform
