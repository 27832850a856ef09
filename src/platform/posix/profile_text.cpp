#include "platform/posix/profile_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/posix/ansi_text.h"

namespace platform {

namespace {

ProfileText Unopenable() { return {false, {}}; }
ProfileText Empty() { return {true, {}}; }

// A missing file reads as an empty one only when its folder exists; a path
// through a missing folder names no file that could ever be opened.
bool FolderOfPathExists(const char* path) {
    std::string_view whole(path);
    size_t slash = whole.rfind('/');
    std::string folder = slash == std::string_view::npos ? std::string(".")
                         : slash == 0                    ? std::string("/")
                                                         : std::string(whole.substr(0, slash));
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ProfileText ForMissingFile(const char* path) {
    return FolderOfPathExists(path) ? Empty() : Unopenable();
}

// Reads the whole regular file. One that has grown past kMaxProfileFileSize
// since its size was checked counts as too large; after a read error it reads
// as empty, as the system takes an opened file it cannot read.
ProfileText ReadRegularFile(int fd) {
    std::string bytes;
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Empty();
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > kMaxProfileFileSize) return Unopenable();
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return {true, std::move(bytes)};
}

// The text a lookup sees: a leading byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE and is left out; any other file is single-byte text already.
std::string TextOfFile(std::string bytes) {
    std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) return AnsiFromUtf8(view.substr(3));
    if (view.starts_with("\xFF\xFE")) return AnsiFromUtf16(view.substr(2), false);
    if (view.starts_with("\xFE\xFF")) return AnsiFromUtf16(view.substr(2), true);
    return bytes;
}

}  // namespace

ProfileText LoadProfileText(const char* path) {
    if (path == nullptr) return Empty();       // no file named: as a missing one
    if (path[0] == '\0') return Unopenable();  // the system takes it for a folder
    struct stat info;
    if (stat(path, &info) != 0) return errno == ENOENT ? ForMissingFile(path) : Unopenable();
    if (S_ISDIR(info.st_mode)) return Unopenable();
    // A FIFO, a device or a socket holds no settings. The system reads one as
    // an empty file; we never open it, since opening could wait for a writer,
    // take data meant for another reader or disturb a serial line.
    if (!S_ISREG(info.st_mode)) return Empty();
    if (static_cast<uint64_t>(info.st_size) > kMaxProfileFileSize) return Unopenable();

    // O_NONBLOCK in case the path became a FIFO since the check above.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ForMissingFile(path) : Unopenable();
    ProfileText loaded = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ReadRegularFile(fd)
                                                                         : Empty();
    close(fd);
    if (loaded.opened) loaded.text = TextOfFile(std::move(loaded.text));
    return loaded;
}

}  // namespace platform
