#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/port_descriptor.h"
#include "platform/serial_port.h"

namespace platform {

namespace {

// Line speeds termios can set: bits per second, and the constant for it.
struct LineSpeed {
    int32_t bitsPerSecond;
    speed_t constant;
};
constexpr LineSpeed kLineSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool FindLineSpeed(int32_t bitsPerSecond, speed_t* constant) {
    for (const LineSpeed& speed : kLineSpeeds) {
        if (speed.bitsPerSecond != bitsPerSecond) continue;
        *constant = speed.constant;
        return true;
    }
    return false;
}


bool ConfigurePort(int port, int32_t baudRate) {
    speed_t speed;
    if (!FindLineSpeed(baudRate, &speed)) return false;
    termios settings;
    if (tcgetattr(port, &settings) != 0) return false;
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0) return false;
    return tcsetattr(port, TCSANOW, &settings) == 0;
}

// The exclusive flag stays on the terminal after the close (a
// pseudo-terminal lives on while its other end is open): cleared first, or
// no ordinary user could open the port again.
void ClosePortDescriptor(int port) {
    ioctl(port, TIOCNXCL);
    close(port);
}

}  // namespace

bool ComPortDevice(const char* name, char (&device)[32]) {
    if (strncasecmp(name, "COM", 3) != 0) return false;
    const char* digits = name + 3;
    std::size_t count = std::strspn(digits, "0123456789");
    if (count == 0 || count > 4 || digits[count] != '\0' || digits[0] == '0') return false;
    std::snprintf(device, sizeof device, "/dev/ttyS%d", std::atoi(digits) - 1);
    return true;
}

PortHandle OpenSerialPort(const char* name, int32_t baudRate) {
    char device[32];
    if (ComPortDevice(name, device)) name = device;
    int port = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port < 0) return nullptr;
    // Unshared, as the port is on Windows: nobody else may open it meanwhile.
    if (ioctl(port, TIOCEXCL) != 0) {
        close(port);
        return nullptr;
    }
    if (!ConfigurePort(port, baudRate)) {
        ClosePortDescriptor(port);
        return nullptr;
    }
    return PortOfDescriptor(port);
}

void CloseSerialPort(PortHandle port) {
    int descriptor = Descriptor(port);
    tcflush(descriptor, TCIOFLUSH);
    ClosePortDescriptor(descriptor);
}

void ReportPortUnavailable(const char* portName) {
    char text[300];
    int length = std::snprintf(text, sizeof text, "can't open %s \n", portName);
    if (length > 0) {
        ssize_t ignored = write(STDERR_FILENO, text, static_cast<size_t>(length));
        (void)ignored;
    }
}

}  // namespace platform
