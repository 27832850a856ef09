// What one start of the reader thread shares with the host's thread.
#pragma once

#include <atomic>

#include "platform/serial_port.h"

class ScanReader;

// Made by InitRead, let go of by both the thread and CloseRead; the last one
// frees it. A thread that CloseRead gave up on may still hold it, so a later
// start never shares its signals or flags.
struct ReaderRun {
    explicit ReaderRun(ScanReader* owner) : reader(owner) {}

    ScanReader* reader;
    platform::StoppableRead read;
    // Raised once by CloseRead; the thread stops at its next look.
    std::atomic<bool> stopRequested{false};
    // True from just before the thread takes portHandle for a read until the
    // read is over. Together with stopRequested it tells CloseRead whether
    // the thread can still touch the port.
    std::atomic<bool> usingPort{false};
    std::atomic<int> holders{2};

    void LetGo() {
        if (holders.fetch_sub(1) == 1) delete this;
    }
};
