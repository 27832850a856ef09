#include "serial_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "file_access.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/port_descriptor.h"
#endif

platform::PortHandle OpenScannerLine(const std::string& name, int32_t baudRate, std::string* error) {
    errno = 0;
    platform::PortHandle port = platform::OpenSerialPort(name.c_str(), baudRate);
    if (port == nullptr) {
        *error = "cannot open the port " + name + " at " + std::to_string(baudRate) +
                 " bits per second: " +
                 (errno != 0 ? DescribeError(errno) : "it refuses that speed or its settings");
#ifdef _WIN32
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) *error = "cannot open the port " + name + ": no such port";
        if (code == ERROR_ACCESS_DENIED) *error = "cannot open the port " + name + ": it is in use";
#endif
    }
    return port;
}

#ifdef _WIN32

bool SendOnLine(platform::PortHandle port, const std::string& bytes, int32_t baudRate,
                std::string* error) {
    // The port is opened for overlapped use (the reader waits on its reads):
    // the write is overlapped too, and waited for at once.
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD written = 0;
    bool started = WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped) ||
                   GetLastError() == ERROR_IO_PENDING;
    bool done = started && overlapped.hEvent != nullptr &&
                GetOverlappedResult(port, &overlapped, &written, TRUE) && written == bytes.size();
    DWORD code = GetLastError();
    if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
    if (!done) {
        *error = "the port failed while sending (Windows error " + std::to_string(code) + ")";
        return false;
    }
    // Waits until the driver has sent everything. Where it cannot tell (Wine's
    // serial ports), wait as long as the bytes take on the line: ten bits
    // each with the start and stop bits.
    if (!FlushFileBuffers(port)) {
        uint64_t lineMs = uint64_t{bytes.size()} * 10 * 1000 / static_cast<uint64_t>(baudRate);
        PauseFor(static_cast<int>(std::min<uint64_t>(lineMs + 50, 600000)));
    }
    return true;
}

#else

bool SendOnLine(platform::PortHandle port, const std::string& bytes, int32_t,
                std::string* error) {
    int descriptor = platform::Descriptor(port);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t count = write(descriptor, bytes.data() + sent, bytes.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        // The port is opened non-blocking: wait until it takes more.
        pollfd ready{descriptor, POLLOUT, 0};
        if (count < 0 && (errno == EAGAIN || errno == EINTR) && poll(&ready, 1, 10000) > 0) continue;
        *error = "the port failed while sending: " + DescribeError(errno);
        return false;
    }
    if (tcdrain(descriptor) != 0) {
        *error = "the port failed while sending: " + DescribeError(errno);
        return false;
    }
    return true;
}

#endif

// Closed without the reader's purge: on a pseudo-terminal that would discard
// what the other end has not read yet.
void CloseScannerLine(platform::PortHandle port) {
#ifdef _WIN32
    CloseHandle(port);
#else
    // The exclusive mode that the open set outlives the close on a
    // pseudo-terminal: cleared first, or nobody but root could open the line
    // again. No flush: what was written must still reach the far end.
    int descriptor = platform::Descriptor(port);
    ioctl(descriptor, TIOCNXCL);
    close(descriptor);
#endif
}

void PauseFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
