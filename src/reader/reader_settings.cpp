#include "reader/reader_settings.h"

#include <cstring>

#include "platform/platform.h"
#include "shared/path_field.h"

namespace {

// Windows reads Port into 12 bytes, so a longer value is cut to 11
// characters, as it always was. Linux takes a device path as long as the
// path fields, and reads one byte more to see a longer one.
#ifdef _WIN32
constexpr std::size_t kPortReadSize = 12;
#else
constexpr std::size_t kPortReadSize = kPortNameSize + 1;
#endif

}  // namespace

ReaderSettings ReadReaderSettings(const SettingsLocation& location) {
    ReaderSettings settings;
    settings.outputFolderUsable = location.hostFolderUsable;
    CopyToField(settings.outputFolder, location.hostFolder);
    std::memcpy(settings.settingsPath, location.settingsPath, sizeof settings.settingsPath);

    char port[kPortReadSize];
    if (settings.settingsPath[0] != '\0') {
        platform::ProfileString("SCAN", "Port", "COM1", port, sizeof port, settings.settingsPath);
        settings.baudRate =
            static_cast<int32_t>(platform::ProfileInt("SCAN", "Baudrate", 9600, settings.settingsPath));
    } else {
        std::strcpy(port, "COM1");
        settings.baudRate = 9600;
    }
    // Linux: a device path too long for the field is refused, never cut (a
    // cut path names another device); an empty name opens nothing.
    if (std::strlen(port) < sizeof settings.portName)
        std::memcpy(settings.portName, port, std::strlen(port));
    return settings;
}
