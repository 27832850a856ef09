#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/port_watch.h"
#include "platform/posix/port_descriptor.h"

namespace platform {

PortWatch::~PortWatch() {
    for (int end : stopPipe_)
        if (end >= 0) close(end);
}

bool PortWatch::Create() { return pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) == 0; }

void PortWatch::RaiseStop() {
    const char stop = 1;
    ssize_t ignored = write(stopPipe_[1], &stop, 1);
    (void)ignored;
}

PortRead PortWatch::Read(PortHandle port, uint8_t* bytes, uint32_t capacity, uint32_t timeoutMs,
                         uint32_t* count, int32_t* systemCode) {
    *count = 0;
    *systemCode = 0;
    int descriptor = Descriptor(port);
    pollfd waits[] = {{stopPipe_[0], POLLIN, 0}, {descriptor, POLLIN, 0}};
    int ready;
    while ((ready = poll(waits, 2, static_cast<int>(timeoutMs))) < 0 && errno == EINTR) {
    }
    if (ready < 0) {
        *systemCode = errno;
        return PortRead::kLost;
    }
    if ((waits[0].revents & POLLIN) != 0) return PortRead::kStopped;
    if (ready == 0) return PortRead::kSilence;
    if ((waits[1].revents & POLLNVAL) != 0) {
        *systemCode = EBADF;
        return PortRead::kLost;
    }
    // A hang-up may still leave bytes to take: the read tells. A device that
    // is gone answers EIO or ENODEV; a pseudo-terminal whose far end closed,
    // EIO or the end of the file.
    ssize_t done;
    while ((done = read(descriptor, bytes, capacity)) < 0 && errno == EINTR) {
    }
    if (done > 0) {
        *count = static_cast<uint32_t>(done);
        return PortRead::kBytes;
    }
    if (done < 0 && errno == EAGAIN && (waits[1].revents & (POLLHUP | POLLERR)) == 0)
        return PortRead::kSilence;
    *systemCode = done < 0 ? errno : 0;
    return PortRead::kLost;
}

bool PortWatch::Pause(uint32_t milliseconds) {
    pollfd stop = {stopPipe_[0], POLLIN, 0};
    int timeout = milliseconds == kNoTimeLimit ? -1 : static_cast<int>(milliseconds);
    int ready;
    while ((ready = poll(&stop, 1, timeout)) < 0 && errno == EINTR) {
    }
    return ready == 0;
}

}  // namespace platform
