// The serial ports of this machine, with what the system knows of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PortDescription {
    std::string name;          // what a port is opened by: /dev/ttyUSB0, COM3
    std::string description;   // the product, or the driver's name for it
    std::string manufacturer;
    std::string serialNumber;
    std::string byId;          // Linux: /dev/serial/by-id/... of the port, or empty
    bool usb = false;          // vendorId and productId are known
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// False when the system gives no list at all.
bool ListSerialPorts(std::vector<PortDescription>* ports);

#ifndef _WIN32
// The same from any tree laid out as /sys and /dev are (a small copy of
// both, say); ListSerialPorts is ListSerialPortsUnder("/sys", "/dev").
bool ListSerialPortsUnder(const std::string& sysRoot, const std::string& devRoot,
                          std::vector<PortDescription>* ports);
#endif

}  // namespace platform
