#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/part_file.h"

namespace platform {

// Never waits, as writing a file never does: a FIFO without a reader fails
// at once instead of holding the reader thread until one comes, and a full
// one ends the write. For a regular file the flag changes nothing.
bool ReplaceFileContents(const char* path, const uint8_t* bytes, uint32_t count) {
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (file < 0) return false;
    uint32_t done = 0;
    while (done < count) {
        ssize_t written = write(file, bytes + done, count - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<uint32_t>(written);
    }
    close(file);
    return done == count;
}

}  // namespace platform
