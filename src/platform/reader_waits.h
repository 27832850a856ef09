// Everything the reader thread waits for, each wait ended at once by one
// stop signal: a byte from the port, the pause after a frame and (on Windows)
// the host's window handling the notification. A thread that waits only
// here can always be stopped within moments, so nobody has to end it while
// it is in the middle of something.
#pragma once

#include <cstdint>

#include "palvix.h"
#include "platform/serial_port.h"

namespace platform {

// What one read of the reader thread gave.
enum class ReadOutcome {
    kBytes,    // at least one byte arrived
    kNoByte,   // 200 milliseconds passed without one, or the read failed
    kStopped,  // the stop signal was raised
};

class ReaderWaits {
public:
    ReaderWaits() = default;
    ~ReaderWaits();
    ReaderWaits(const ReaderWaits&) = delete;
    ReaderWaits& operator=(const ReaderWaits&) = delete;

    // Makes the signals; false when the system has none to give.
    bool Create();
    // Raises the stop signal; it stays raised. Any thread. A notification
    // that the window has not handled yet is still waited for (Windows), so
    // that the thread let go keeps the part files until its handler has
    // returned and no later start writes them under it; unloading: not even
    // that, as the window may be the one unloading the library.
    void RaiseStop(bool unloading);

    // The rest is for the reader thread alone.

    // Readies the thread for its waits (on Windows: its message queue, made
    // now rather than in the middle of a notification).
    void PrepareThread();
    // Takes the bytes waiting in port's input queue, at most capacity of
    // them; when none wait, waits for one, at most the port's 200-millisecond
    // time-out. Bytes already queued are taken in one call rather than one
    // call each: that changes nothing in where a frame ends, and keeps up
    // with a fast line. Nothing is left pending when it returns.
    ReadOutcome ReadBytes(PortHandle port, uint8_t* bytes, uint32_t capacity, uint32_t* count);
    // Waits milliseconds; false when stopped.
    bool Pause(uint32_t milliseconds);
    // Sends WM_KEYDOWN with virtual-key code 255 and 0 to window (on Linux:
    // calls the handler with the same three values) and waits until it has
    // been handled. On Windows a stop ends the wait only as said at
    // RaiseStop; the window still gets the message when it next takes its
    // messages. Nothing happens for a null window. False when stopped on
    // Windows; on Linux the handler runs on this thread before the call
    // returns, so it always gives true.
    bool Notify(PalvixWindow window);

private:
#ifdef _WIN32
    void* stopEvent_ = nullptr;
    void* unloadEvent_ = nullptr;  // raised along with the stop at an unload
    void* readEvent_ = nullptr;
    alignas(8) unsigned char overlapped_[32] = {};
    long sentCount_ = 0;
    long handledCount_ = 0;  // counted by the callbacks, on this same thread
#else
    int stopPipe_[2] = {-1, -1};
#endif
};

}  // namespace platform
