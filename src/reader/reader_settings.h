// What the reader is built from: section [SCAN] of the settings file and
// the folder its part files go to until InitRead names another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/path_field_size.h"
#include "shared/settings_location.h"

// The port-name field: 16 bytes on Windows (Port is cut to 11 characters);
// on Linux a device path as long as the other path fields.
#ifdef _WIN32
inline constexpr std::size_t kPortNameSize = 16;
#else
inline constexpr std::size_t kPortNameSize = kPathFieldSize;
#endif

struct ReaderSettings {
    char portName[kPortNameSize] = {};  // "" opens nothing
    int32_t baudRate = 9600;
    char outputFolder[kPathFieldSize] = {};  // the host folder
    // False when the host folder did not fit: no default place to write to.
    bool outputFolderUsable = false;
    char settingsPath[kPathFieldSize] = {};  // where Port and Baudrate were read
};

// Reads Port (default "COM1") and Baudrate (default 9600) from the settings
// file at location, whose host folder becomes the output folder.
ReaderSettings ReadReaderSettings(const SettingsLocation& location);
