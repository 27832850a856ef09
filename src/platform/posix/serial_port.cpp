#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

namespace {

// Opens the port by name (COMn as its ttyS device), unshared as a port is on
// Windows: nobody else may open it meanwhile. The flag is also the lock that
// every program honours where the open itself would not refuse (root ignores
// another program's exclusive flag). -1 with errno set when either fails.
int OpenExclusive(const char* name) {
    char device[32];
    if (ComPortDevice(name, device)) name = device;
    int port = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port < 0) return -1;
    if (ioctl(port, TIOCEXCL) != 0) {
        int error = errno;
        close(port);
        errno = error;
        return -1;
    }
    return port;
}

}  // namespace

PortHandle OpenSerialPort(const char* name, int32_t baudRate) {
    int port = OpenExclusive(name);
    if (port < 0) return nullptr;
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

namespace {

bool DataBitsFlag(uint8_t dataBits, tcflag_t* flag) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (dataBits < 5 || dataBits > 8) return false;
    *flag = kSizes[dataBits - 5];
    return true;
}

tcflag_t ParityFlags(Parity parity) {
    switch (parity) {
        case Parity::kOdd: return PARENB | PARODD;
        case Parity::kEven: return PARENB;
        case Parity::kMark: return PARENB | CMSPAR | PARODD;
        case Parity::kSpace: return PARENB | CMSPAR;
        default: return 0;
    }
}

// The modem lines, where the device has them (a pseudo-terminal has none,
// and refuses: that is no reason to refuse the port).
void SetModemLine(int port, int line, bool asserted) {
    ioctl(port, asserted ? TIOCMBIS : TIOCMBIC, &line);
}

PortFailure ApplyConfig(int port, const SerialConfig& config) {
    termios settings;
    if (tcgetattr(port, &settings) != 0) return PortFailure::kNotSerial;
    speed_t speed;
    tcflag_t size;
    if (!FindLineSpeed(config.baudRate, &speed) || !DataBitsFlag(config.dataBits, &size) ||
        (config.stopBits != 1 && config.stopBits != 2))
        return PortFailure::kRefusedSettings;
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= size | ParityFlags(config.parity) | CLOCAL | CREAD;
    if (config.stopBits == 2) settings.c_cflag |= CSTOPB;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (config.flow == FlowControl::kRtsCts) settings.c_cflag |= CRTSCTS;
    if (config.flow == FlowControl::kXonXoff) {
        settings.c_iflag |= IXON | IXOFF;
        settings.c_cc[VSTART] = 0x11;  // DC1
        settings.c_cc[VSTOP] = 0x13;   // DC3
    }
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
        tcsetattr(port, TCSANOW, &settings) != 0)
        return PortFailure::kRefusedSettings;
    SetModemLine(port, TIOCM_DTR, config.dtr);
    if (config.flow != FlowControl::kRtsCts) SetModemLine(port, TIOCM_RTS, config.rts);
    return PortFailure::kNone;
}

PortFailure FailureOfOpen(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return PortFailure::kNoSuchPort;
        case EACCES:
        case EPERM: return PortFailure::kNoPermission;
        case EBUSY: return PortFailure::kBusy;
        case ENOTTY: return PortFailure::kNotSerial;
        default: return PortFailure::kOther;
    }
}

}  // namespace

PortOpening OpenConfiguredPort(const char* name, const SerialConfig& config) {
    PortOpening opening;
    int port = OpenExclusive(name);
    if (port < 0) {
        opening.systemCode = errno;
        opening.failure = FailureOfOpen(errno);
        return opening;
    }
    opening.failure = ApplyConfig(port, config);
    if (opening.failure != PortFailure::kNone) {
        opening.systemCode = errno;
        ClosePortDescriptor(port);
        return opening;
    }
    opening.port = PortOfDescriptor(port);
    return opening;
}

void CloseConfiguredPort(PortHandle port) {
    int descriptor = Descriptor(port);
    tcflush(descriptor, TCIFLUSH);
    ClosePortDescriptor(descriptor);
}

bool WriteToPort(PortHandle port, const uint8_t* bytes, uint32_t count, int32_t,
                 uint32_t timeoutMs, int32_t* systemCode) {
    int descriptor = Descriptor(port);
    uint32_t sent = 0;
    *systemCode = 0;
    while (sent < count) {
        ssize_t written = write(descriptor, bytes + sent, count - sent);
        if (written > 0) {
            sent += static_cast<uint32_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // Non-blocking: wait until the port takes more.
        pollfd ready{descriptor, POLLOUT, 0};
        if (written < 0 && errno == EAGAIN && poll(&ready, 1, static_cast<int>(timeoutMs)) > 0 &&
            (ready.revents & POLLOUT) != 0)
            continue;
        *systemCode = written < 0 && errno != EAGAIN ? errno : ETIMEDOUT;
        return false;
    }
    if (tcdrain(descriptor) != 0) {
        *systemCode = errno;
        return false;
    }
    return true;
}

}  // namespace platform
