// Writing the files the library hands over: the reader's part files and the
// bitmap. The reader thread may be ended forcibly while it writes, so these
// calls take no lock of the C runtime and allocate nothing: they go straight
// to the system's file calls.
//
// A file is never written through a link at its name, and never left half
// written: the bytes go to a new file beside it (created exclusively, under a
// name of its own), which then takes the final name in one rename, over the
// old file or link. Until then the old file stays as it was; when anything
// fails, the new file is removed and the old one is still whole. A device
// (a terminal, /dev/null, NUL) or a FIFO at the name is written in place, as
// it cannot be replaced; it is opened without waiting, so a FIFO with no
// reader or a device that is not ready is refused at once, like any path
// that cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { Abandon(); }

    // Gets ready to replace the file at path. False, with nothing touched,
    // when it cannot be written: a folder, no right to write the old file or
    // the folder, a FIFO without a reader, a path too long.
    bool Begin(const char* path);

    // False once a write has failed; later writes then do nothing.
    bool Write(const void* bytes, std::size_t count);

    // Has the bytes written so far reach the disk, when the file is written
    // beside its name: Commit's rename then never puts in place a file whose
    // bytes a crash could still lose (file systems may store the rename
    // first, and the file would be left empty or short). False, as a failed
    // write, when the system says the bytes could not be stored. It waits for
    // the disk: a few milliseconds on an ordinary one.
    bool Flush();

    // Puts the new file in place. False when a write or this step failed: the
    // old file is then as it was before Begin.
    bool Commit();

    // Drops what was written; the old file stays.
    void Abandon();

private:
    static constexpr std::size_t kPathCapacity = 4352;  // the longest path and the temporary name

    bool Close();

public:
    // How the file is being written: kInPlace for a device, a FIFO or an old
    // file that cannot be replaced; kBeside under temporary_.
    enum class Mode { kIdle, kInPlace, kBeside };

private:
    Mode mode_ = Mode::kIdle;
    intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
    bool failed_ = false;
    const char* path_ = nullptr;
    char temporary_[kPathCapacity] = {};
};

// When the bytes of a replaced file must be on the disk: before the rename
// for the part files, which a crash must leave old or new, never empty; when
// the system writes them back for the bitmap, made again by the next call,
// where the flush would cost the caller far more than the encode (about a
// millisecond on an ordinary disk).
enum class Flushing { kBeforeRename, kBySystem };

// Replaces the contents of the file at path with the count bytes at bytes
// (none: an empty file), creating it if needed, as above; flushed first when
// asked (a crash then finds the old file or the new one, each whole; the
// rename itself may still be lost, leaving the old one). False when the file
// cannot be created or not all bytes were written: the old file is then left
// as it was.
inline bool ReplaceFileContents(const char* path, const uint8_t* bytes, uint32_t count, Flushing flushing) {
    ReplacementFile file;
    if (!file.Begin(path)) return false;
    if (count > 0 && !file.Write(bytes, count)) return false;
    if (count > 0 && flushing == Flushing::kBeforeRename && !file.Flush()) return false;
    return file.Commit();
}

}  // namespace platform
