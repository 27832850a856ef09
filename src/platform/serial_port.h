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

// What a program asks of a port beyond its name: the line's shape, its flow
// control and the two modem lines a scanner may wait for.
enum class Parity : uint8_t { kNone, kOdd, kEven, kMark, kSpace };
enum class FlowControl : uint8_t { kNone, kRtsCts, kXonXoff };

struct SerialConfig {
    int32_t baudRate = 9600;
    uint8_t dataBits = 8;  // 5 to 8
    Parity parity = Parity::kNone;
    uint8_t stopBits = 1;  // 1 or 2
    FlowControl flow = FlowControl::kNone;
    bool dtr = true;  // asserted: some scanners stay silent without it
    bool rts = true;  // asserted (left to the handshake under kRtsCts)
};

// Why a port did not open, as a user can act on it.
enum class PortFailure : uint8_t {
    kNone,
    kNoSuchPort,       // nothing of that name, or the device is gone
    kNoPermission,     // the system refuses this user
    kBusy,             // another program holds it
    kNotSerial,        // it exists but is no serial port
    kRefusedSettings,  // it refuses the speed or the line's shape
    kOther,            // see the system's code
};

struct PortOpening {
    PortHandle port = nullptr;
    PortFailure failure = PortFailure::kNone;
    int32_t systemCode = 0;  // errno on Linux, GetLastError() on Windows
};

// Opens the port called name (on Windows COMn of any number, on Linux a
// device path or COMn as above) exclusively, for reading and writing, and
// sets it up as config says. Reads are the job of PortWatch.
PortOpening OpenConfiguredPort(const char* name, const SerialConfig& config);

// Closes a port of OpenConfiguredPort. What was read and not taken is
// dropped; what was written still goes out.
void CloseConfiguredPort(PortHandle port);

// Writes all count bytes and waits until they have left (at most about
// timeoutMs for the port to take them). False, with the system's code in
// *systemCode, when the port fails or does not take them in time.
bool WriteToPort(PortHandle port, const uint8_t* bytes, uint32_t count, int32_t baudRate,
                 uint32_t timeoutMs, int32_t* systemCode);

}  // namespace platform
