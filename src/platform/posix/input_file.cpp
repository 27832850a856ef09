#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

namespace {

// Reads up to size bytes; stops at the end of the file and, for a FIFO or a
// device opened without blocking, as soon as nothing more is there now.
uint32_t ReadAvailable(int fd, uint8_t* dest, uint32_t size) {
    uint32_t total = 0;
    while (total < size) {
        ssize_t got = read(fd, dest + total, size - total);
        if (got > 0) {
            total += static_cast<uint32_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // end of file, nothing available, or an error
        }
    }
    return total;
}

}  // namespace

bool ReadFilePrefix(const char* path, uint8_t* dest, uint32_t capacity, uint32_t* count,
                    bool* more) {
    *count = 0;
    *more = false;
    // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // A folder opens here but reads nothing; the Windows C library does not
    // open one at all, and neither do we.
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        return false;
    }
    *count = ReadAvailable(fd, dest, capacity);
    uint8_t extra;
    *more = *count == capacity && ReadAvailable(fd, &extra, 1) == 1;
    close(fd);
    return true;
}

}  // namespace platform
