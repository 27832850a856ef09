// The serial port that the scanner reader listens on.
#pragma once

#include <cstdint>

namespace platform {

// The port's input queue; the reader's frame buffer holds one queue-full.
inline constexpr uint32_t kInputQueueBytes = 8192;
// A read gives up after this long without a byte; this silence ends a frame.
inline constexpr uint32_t kReadTimeoutMs = 200;

// An open port; nullptr for none.
using PortHandle = void*;

// Opens the port called name for reading and writing, unshared, and sets it
// up for the reader: 8 data bits, no parity, one stop bit at baudRate, an
// input queue of kInputQueueBytes, and reads that give up after
// kReadTimeoutMs without a byte. nullptr when the port cannot be opened or refuses the
// settings (on Linux also a baudRate that termios has no speed for).
PortHandle OpenSerialPort(const char* name, int32_t baudRate);

#ifndef _WIN32
// A Windows port name, COMn (any case, n from 1), names the device that Wine
// gives it, /dev/ttyS(n-1): a settings file made on Windows works unchanged,
// and the default COM1 is the first serial port. Any other name is the
// device's path. False, leaving device alone, when name is no COMn.
bool ComPortDevice(const char* name, char (&device)[32]);
#endif

// Discards whatever is still queued in either direction and closes the port.
void CloseSerialPort(PortHandle port);

// Tells the user that the port cannot be opened: "can't open NAME " in a
// message box captioned "Error" on Windows (it waits for the user), on
// standard error on Linux.
void ReportPortUnavailable(const char* portName);

}  // namespace platform
