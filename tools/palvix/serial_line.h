// The scanner's end of a serial line, for palvix send: the port opened and
// set up as the reader sets up its own (8 data bits, no parity, one stop bit),
// bytes written and drained before it is closed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/serial_port.h"

// Opens name at baudRate. nullptr with error set when it cannot.
platform::PortHandle OpenScannerLine(const std::string& name, int32_t baudRate, std::string* error);

// Writes all of bytes and waits until the port has sent them at baudRate.
// False with error set when the port fails.
bool SendOnLine(platform::PortHandle port, const std::string& bytes, int32_t baudRate,
                std::string* error);

// Closes the port, leaving what was sent to arrive.
void CloseScannerLine(platform::PortHandle port);

// Sleeps for ms milliseconds.
void PauseFor(int ms);
