#include "serial_line.h"

#include "file_access.h"

#ifdef _WIN32
#include <windows.h>
#endif

PalvixReader* OpenLine(const std::string& port, const PalvixReaderOptions& options,
                       PalvixReaderCallback callback, void* user, std::string* error) {
    PalvixReader* reader = nullptr;
    PalvixReaderStatus status = palvix_reader_open(port.c_str(), &options, callback, user, &reader);
    if (status != PALVIX_READER_OK)
        *error = "cannot open the port " + port + " at " + std::to_string(options.baud_rate) +
                 " bits per second: " + palvix_reader_describe(status);
    return reader;
}

std::string DescribeSystemError(int32_t code) {
#ifdef _WIN32
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "no such file or folder";
        case ERROR_ACCESS_DENIED: return "no permission";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "the disk is full";
        case ERROR_WRITE_PROTECT: return "the file system is read-only";
        case ERROR_BROKEN_PIPE: return "the line hung up";
        // What a USB serial adapter's driver answers once it is unplugged.
        case ERROR_BAD_COMMAND:
        case ERROR_OPERATION_ABORTED:
        case ERROR_DEVICE_REMOVED:
        case ERROR_GEN_FAILURE: return "the device is gone";
        default: return "Windows error " + std::to_string(code);
    }
#else
    return DescribeError(code);
#endif
}
