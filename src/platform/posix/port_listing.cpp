#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/port_listing.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The first line of a sysfs attribute, without its newline; empty when the
// attribute is missing.
std::string Attribute(const fs::path& folder, const char* name) {
    std::ifstream file(folder / name);
    std::string line;
    if (file) std::getline(file, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

bool HexId(const std::string& text, uint16_t* id) {
    if (text.empty() || text.size() > 4) return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    *id = static_cast<uint16_t>(value);
    return true;
}

fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved;
}

// A USB port's device folder holds idVendor; for ttyUSB it is two folders
// above the port (port, interface, device), for ttyACM one (interface,
// device). Looked for up to the top of the devices.
void DescribeUsb(const fs::path& device, const fs::path& sysRoot, PortDescription* port) {
    fs::path top = Resolved(sysRoot);
    for (fs::path folder = device; folder.has_relative_path() && folder != top;
         folder = folder.parent_path()) {
        std::error_code error;
        if (!fs::exists(folder / "idVendor", error)) continue;
        port->usb = HexId(Attribute(folder, "idVendor"), &port->vendorId) &&
                    HexId(Attribute(folder, "idProduct"), &port->productId);
        port->description = Attribute(folder, "product");
        port->manufacturer = Attribute(folder, "manufacturer");
        port->serialNumber = Attribute(folder, "serial");
        return;
    }
}

// The by-id link of the device, whose name the system made from its vendor,
// product and serial number, so that it stays when the device is plugged
// in elsewhere and becomes another ttyUSBn.
std::string StableName(const fs::path& device, const fs::path& devRoot) {
    std::error_code error;
    fs::path target = Resolved(device);
    for (fs::directory_iterator link(devRoot / "serial" / "by-id", error), end; !error && link != end;
         link.increment(error))
        if (Resolved(link->path()) == target) return link->path().string();
    return {};
}

// A ttyS entry that the driver keeps for a UART that is not there: its
// type is 0 (unknown).
bool IsPhantomUart(const std::string& name, const fs::path& entry) {
    return name.compare(0, 4, "ttyS") == 0 && Attribute(entry, "type") == "0";
}

// The driver's name, for a port that has no product to describe it. The
// serial core's own layers (port, ctrl) name no hardware: the driver
// above them does (serial8250, serial for a PnP port, pl011, ...).
std::string DriverName(const fs::path& device, const fs::path& sysRoot) {
    fs::path top = Resolved(sysRoot);
    for (fs::path folder = device; folder.has_relative_path() && folder != top;
         folder = folder.parent_path()) {
        std::error_code error;
        if (!fs::exists(folder / "driver", error)) continue;
        std::string driver = Resolved(folder / "driver").filename().string();
        if (driver != "port" && driver != "ctrl") return driver;
    }
    return {};
}

}  // namespace

bool ListSerialPortsUnder(const std::string& sysRoot, const std::string& devRoot,
                          std::vector<PortDescription>* ports) {
    ports->clear();
    std::error_code error;
    fs::directory_iterator entries(fs::path(sysRoot) / "class" / "tty", error);
    if (error) return false;
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) return false;
        fs::path entry = entries->path();
        std::string name = entry.filename().string();
        // Consoles and pseudo-terminals have no device behind them.
        std::error_code noDevice;
        if (!fs::exists(entry / "device", noDevice) || IsPhantomUart(name, entry)) continue;
        fs::path device = Resolved(entry / "device");
        PortDescription port;
        port.name = (fs::path(devRoot) / name).string();
        DescribeUsb(device, sysRoot, &port);
        if (port.description.empty()) port.description = DriverName(device, sysRoot);
        port.byId = StableName(port.name, devRoot);
        ports->push_back(std::move(port));
    }
    std::sort(ports->begin(), ports->end(),
              [](const PortDescription& a, const PortDescription& b) { return a.name < b.name; });
    return true;
}

bool ListSerialPorts(std::vector<PortDescription>* ports) {
    return ListSerialPortsUnder("/sys", "/dev", ports);
}

}  // namespace platform
