#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/port_descriptor.h"
#include "platform/reader_waits.h"
#include "platform/serial_port.h"

namespace platform {

namespace {

constexpr uint32_t kKeyDownMessage = 0x0100;
constexpr uintptr_t kScanKeyCode = 255;

}  // namespace

ReaderWaits::~ReaderWaits() {
    for (int end : stopPipe_)
        if (end >= 0) close(end);
}

bool ReaderWaits::Create() { return pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) == 0; }

void ReaderWaits::RaiseStop(bool) {
    const char stop = 1;
    ssize_t ignored = write(stopPipe_[1], &stop, 1);
    (void)ignored;
}

void ReaderWaits::PrepareThread() {}

ReadOutcome ReaderWaits::ReadBytes(PortHandle port, uint8_t* bytes, uint32_t capacity,
                                   uint32_t* count) {
    pollfd waits[] = {{stopPipe_[0], POLLIN, 0}, {Descriptor(port), POLLIN, 0}};
    int ready = poll(waits, 2, static_cast<int>(kReadTimeoutMs));
    if (ready > 0 && (waits[0].revents & POLLIN) != 0) return ReadOutcome::kStopped;
    if (ready <= 0 || (waits[1].revents & POLLIN) == 0) {
        // A line whose far end went away reports a hang-up at once: keep to
        // the pace of a quiet line rather than spin.
        if (ready > 0 && !Pause(kReadTimeoutMs)) return ReadOutcome::kStopped;
        return ReadOutcome::kNoByte;
    }
    // The port is non-blocking: this takes what waits, at least one byte.
    ssize_t done = read(Descriptor(port), bytes, capacity);
    if (done <= 0) return ReadOutcome::kNoByte;
    *count = static_cast<uint32_t>(done);
    return ReadOutcome::kBytes;
}

bool ReaderWaits::Pause(uint32_t milliseconds) {
    pollfd stop = {stopPipe_[0], POLLIN, 0};
    int ready;
    while ((ready = poll(&stop, 1, static_cast<int>(milliseconds))) < 0 && errno == EINTR) {
    }
    return ready == 0;
}

// On Linux the handler runs on the reader thread itself: it cannot be cut
// short, and a stop takes effect once it returns.
bool ReaderWaits::Notify(PalvixWindow window) {
    if (window != nullptr) window(kKeyDownMessage, kScanKeyCode, 0);
    return true;
}

}  // namespace platform
