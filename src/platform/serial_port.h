// The serial port that the scanner reader listens on.
#pragma once

#include <cstdint>

namespace platform {

// An open port; nullptr for none.
using PortHandle = void*;

// Opens the port called name for reading and writing, unshared, and sets it
// up for the reader: 8 data bits, no parity, one stop bit at baudRate, an
// input queue of 8192 bytes, and reads that give up after 200 milliseconds
// without a byte. nullptr when the port cannot be opened or refuses the
// settings (on Linux also a baudRate that termios has no speed for).
PortHandle OpenSerialPort(const char* name, int32_t baudRate);

// Discards whatever is still queued in either direction and closes the port.
// readerMayTouchIt: a reader thread that could not be stopped in time may
// still take the handle for one more read; the handle must then not come to
// name another object (Linux keeps the descriptor number taken by a file
// that reads nothing; on Windows that thread has been ended).
void CloseSerialPort(PortHandle port, bool readerMayTouchIt);

// Tells the user that the port cannot be opened: "can't open NAME " in a
// message box captioned "Error" on Windows (it waits for the user), on
// standard error on Linux.
void ReportPortUnavailable(const char* portName);

// What one read of the reader thread gave.
enum class ReadOutcome {
    kByte,     // one byte arrived
    kNoByte,   // 200 milliseconds passed without one, or the read failed
    kStopped,  // the stop signal was raised
};

// One read of one byte that a stop signal ends at once. The reader thread
// reads through it; the host's thread raises the stop. Its storage outlives
// any read begun through it, so a read still pending when its thread is
// ended cannot write into freed memory.
class StoppableRead {
public:
    StoppableRead() = default;
    ~StoppableRead();
    StoppableRead(const StoppableRead&) = delete;
    StoppableRead& operator=(const StoppableRead&) = delete;

    // Makes the signals; false when the system has none to give.
    bool Create();
    // Raises the stop signal; it stays raised. Any thread.
    void RaiseStop();
    // Waits for one byte from port, at most its 200-millisecond time-out, or
    // until the stop signal is raised. Only the reader thread calls it.
    ReadOutcome ReadByte(PortHandle port, uint8_t* byte);

private:
#ifdef _WIN32
    void* stopEvent_ = nullptr;
    void* readEvent_ = nullptr;
    alignas(8) unsigned char overlapped_[32] = {};
    uint8_t received_ = 0;
#else
    int stopPipe_[2] = {-1, -1};
#endif
};

}  // namespace platform
