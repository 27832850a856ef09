#include <windows.h>

#include <setupapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/port_listing.h"

namespace platform {

namespace {

// The device setup class "Ports (COM & LPT)", from the Windows SDK's devguid.h.
const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

std::string RegistryProperty(HDEVINFO devices, SP_DEVINFO_DATA* device, DWORD property) {
    char buffer[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(devices, device, property, &type,
                                           reinterpret_cast<BYTE*>(buffer), sizeof buffer - 1, nullptr))
        return {};
    return buffer;
}

// PortName in the device's own registry key: "COM3" (or "LPT1", left out).
std::string PortName(HDEVINFO devices, SP_DEVINFO_DATA* device) {
    HKEY key = SetupDiOpenDevRegKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return {};
    char name[64] = {};
    DWORD size = sizeof name - 1;
    DWORD type = 0;
    bool read = RegQueryValueExA(key, "PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) ==
                    ERROR_SUCCESS && type == REG_SZ;
    RegCloseKey(key);
    return read ? std::string(name) : std::string();
}

bool HexAfter(const std::string& text, const char* tag, uint16_t* id) {
    std::size_t at = text.find(tag);
    if (at == std::string::npos) return false;
    std::string digits = text.substr(at + std::strlen(tag), 4);
    char* end = nullptr;
    unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (digits.size() != 4 || *end != '\0') return false;
    *id = static_cast<uint16_t>(value);
    return true;
}

// The instance id of a USB device, USB\VID_067B&PID_2303\SERIAL: the ids,
// and its last part, which is the serial number unless Windows made one up
// (those hold '&').
void DescribeUsb(const std::string& instance, PortDescription* port) {
    if (_strnicmp(instance.c_str(), "USB\\", 4) != 0 && _strnicmp(instance.c_str(), "FTDIBUS\\", 8) != 0)
        return;
    port->usb = HexAfter(instance, "VID_", &port->vendorId) && HexAfter(instance, "PID_", &port->productId);
    std::size_t last = instance.rfind('\\');
    if (last != std::string::npos && instance.find('&', last) == std::string::npos)
        port->serialNumber = instance.substr(last + 1);
}

}  // namespace

bool ListSerialPorts(std::vector<PortDescription>* ports) {
    ports->clear();
    HDEVINFO devices = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return false;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        PortDescription port;
        port.name = PortName(devices, &device);
        if (_strnicmp(port.name.c_str(), "COM", 3) != 0) continue;
        port.description = RegistryProperty(devices, &device, SPDRP_FRIENDLYNAME);
        if (port.description.empty()) port.description = RegistryProperty(devices, &device, SPDRP_DEVICEDESC);
        port.manufacturer = RegistryProperty(devices, &device, SPDRP_MFG);
        char instance[512] = {};
        if (SetupDiGetDeviceInstanceIdA(devices, &device, instance, sizeof instance, nullptr))
            DescribeUsb(instance, &port);
        ports->push_back(std::move(port));
    }
    SetupDiDestroyDeviceInfoList(devices);
    // COM2 before COM10.
    std::sort(ports->begin(), ports->end(), [](const PortDescription& a, const PortDescription& b) {
        return std::atoi(a.name.c_str() + 3) < std::atoi(b.name.c_str() + 3);
    });
    return true;
}

}  // namespace platform
