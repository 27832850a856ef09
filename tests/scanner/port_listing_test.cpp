// The port listing: from a small sysfs and /dev laid out as Linux lays them
// out, and this machine's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palvix.h"

#ifndef _WIN32
#include <filesystem>
#include <fstream>

#include "platform/port_listing.h"
#include "test_files.h"
#endif

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

void WriteAttribute(const fs::path& path, const std::string& value) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << value << "\n";
}

// sys/class/tty/NAME/device links into sys/devices, as the kernel makes them.
void AddTty(const fs::path& root, const std::string& name, const fs::path& device) {
    fs::create_directories(root / "sys" / "devices" / device);
    fs::create_directories(root / "sys" / "class" / "tty" / name);
    fs::create_symlink(root / "sys" / "devices" / device, root / "sys" / "class" / "tty" / name / "device");
    std::ofstream(root / "dev" / name);
}

TEST(PortListing, ReadsUsbAttributesByIdLinksAndSkipsPhantomUarts) {
    testfiles::TempDir dir;
    fs::path root = dir.Path("tree");
    fs::create_directories(root / "dev" / "serial" / "by-id");
    // A USB serial adapter: port, interface, then the device with its ids.
    fs::path usbDevice = "pci0000:00/0000:00:14.0/usb1/1-2";
    AddTty(root, "ttyUSB0", usbDevice / "1-2:1.0" / "ttyUSB0");
    WriteAttribute(root / "sys" / "devices" / usbDevice / "idVendor", "067b");
    WriteAttribute(root / "sys" / "devices" / usbDevice / "idProduct", "2303");
    WriteAttribute(root / "sys" / "devices" / usbDevice / "product", "USB-Serial Controller");
    WriteAttribute(root / "sys" / "devices" / usbDevice / "manufacturer", "Prolific Technology Inc.");
    WriteAttribute(root / "sys" / "devices" / usbDevice / "serial", "AB12");
    fs::create_symlink("../../ttyUSB0", root / "dev" / "serial" / "by-id" /
                                            "usb-Prolific_USB-Serial_Controller_AB12-if00-port0");
    // A CDC-ACM scanner: interface, then the device.
    fs::path acmDevice = "pci0000:00/0000:00:14.0/usb1/1-3";
    AddTty(root, "ttyACM0", acmDevice / "1-3:1.0");
    WriteAttribute(root / "sys" / "devices" / acmDevice / "idVendor", "05e0");
    WriteAttribute(root / "sys" / "devices" / acmDevice / "idProduct", "1200");
    // Two ttyS of the 8250 driver: one with a UART (type 4), one without (0).
    AddTty(root, "ttyS0", "platform/serial8250/tty/ttyS0");
    WriteAttribute(root / "sys" / "class" / "tty" / "ttyS0" / "type", "4");
    AddTty(root, "ttyS1", "platform/serial8250/tty/ttyS1");
    WriteAttribute(root / "sys" / "class" / "tty" / "ttyS1" / "type", "0");
    // A virtual console: no device behind it.
    fs::create_directories(root / "sys" / "class" / "tty" / "tty1");

    std::vector<platform::PortDescription> ports;
    ASSERT_TRUE(platform::ListSerialPortsUnder((root / "sys").string(), (root / "dev").string(), &ports));
    ASSERT_EQ(ports.size(), 3u);
    std::string dev = (root / "dev").string();
    EXPECT_EQ(ports[0].name, dev + "/ttyACM0");
    EXPECT_TRUE(ports[0].usb);
    EXPECT_EQ(ports[0].vendorId, 0x05e0);
    EXPECT_EQ(ports[0].productId, 0x1200);
    EXPECT_EQ(ports[0].byId, "");
    EXPECT_EQ(ports[1].name, dev + "/ttyS0");
    EXPECT_FALSE(ports[1].usb);
    const platform::PortDescription& usb = ports[2];
    EXPECT_EQ(usb.name, dev + "/ttyUSB0");
    EXPECT_TRUE(usb.usb);
    EXPECT_EQ(usb.vendorId, 0x067b);
    EXPECT_EQ(usb.productId, 0x2303);
    EXPECT_EQ(usb.description, "USB-Serial Controller");
    EXPECT_EQ(usb.manufacturer, "Prolific Technology Inc.");
    EXPECT_EQ(usb.serialNumber, "AB12");
    EXPECT_EQ(usb.byId, dev + "/serial/by-id/usb-Prolific_USB-Serial_Controller_AB12-if00-port0");
}

#endif

// This machine's ports through the public interface: whatever there is, each
// has a name, and the list ends where its count says.
TEST(PortListing, ListsThisMachinesPorts) {
    PalvixPortList* list = nullptr;
    ASSERT_EQ(palvix_ports_list(&list), PALVIX_READER_OK);
    ASSERT_NE(list, nullptr);
    std::size_t count = palvix_ports_count(list);
    for (std::size_t i = 0; i < count; ++i) {
        const PalvixPortInfo* port = palvix_ports_at(list, i);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->size, sizeof(PalvixPortInfo));
        EXPECT_NE(std::string(port->name), "");
        EXPECT_NE(port->description, nullptr);
        EXPECT_NE(port->by_id, nullptr);
    }
    EXPECT_EQ(palvix_ports_at(list, count), nullptr);
    palvix_ports_free(list);
    EXPECT_EQ(palvix_ports_list(nullptr), PALVIX_READER_BAD_ARGUMENT);
}

}  // namespace
