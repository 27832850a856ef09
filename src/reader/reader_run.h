// What one start of the reader thread shares with the host's thread.
#pragma once

#include <atomic>

#include "platform/reader_waits.h"

class ScanReader;

// Who may touch the port. The thread claims it for each read and hands it
// back after; CloseRead takes it back once and for all. Whoever holds it
// when it is taken back closes it, so the handle is closed exactly once and
// never used after that.
enum class PortUse {
    kFree,       // between reads: CloseRead closes the port itself
    kInRead,     // the thread reads: it closes the port when its read is over
    kTakenBack,  // CloseRead has been: the thread reads no more
};

// Made by InitRead, let go of by both the thread and CloseRead; the last one
// frees it. A thread that CloseRead could not wait for still holds it, so a
// later start never shares its signals or flags.
struct ReaderRun {
    explicit ReaderRun(ScanReader* owner) : reader(owner) {}

    ScanReader* reader;
    platform::ReaderWaits waits;
    // Raised once by CloseRead; the thread stops at its next look.
    std::atomic<bool> stopRequested{false};
    std::atomic<PortUse> portUse{PortUse::kFree};
    // Set by the thread once it has closed a port taken back during its read
    // and written out the frame it had in hand.
    std::atomic<bool> handedBack{false};
    std::atomic<int> holders{2};

    void LetGo() {
        if (holders.fetch_sub(1) == 1) delete this;
    }
};
