// The text of a settings file, as the private-profile lookups see it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// A settings file is a few hundred bytes; one larger than this is not read at
// all, so that a wrong path (a disk image, a log) never costs unbounded memory.
inline constexpr size_t kMaxProfileFileSize = 16 * 1024 * 1024;

struct ProfileText {
    // False when no file could be opened at the path (a folder, a path through
    // a missing folder, a file we may not read, one that is too large): the
    // system then hands back a default as it was given. A missing file in an
    // existing folder opens as an empty one.
    bool opened = false;
    // Single-byte text: the file's bytes, or its UTF-8 or UTF-16 text turned
    // into code page 1252 when the file starts with a byte-order mark.
    std::string text;
};

ProfileText LoadProfileText(const char* path);

}  // namespace platform
