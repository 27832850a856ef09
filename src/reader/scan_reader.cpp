#include "reader/scan_reader.h"

#include <cstring>

#include "boundary/host_folder.h"
#include "boundary/path_field.h"
#include "boundary/settings_file.h"
#include "platform/platform.h"

ScanReader::ScanReader() {
    std::memset(portName, 0, sizeof portName);
    char folder[kPathFieldSize];
    bool usable = FindHostFolder(folder);
    CopyToField(outputFolder, folder);
    if (usable) JoinToField(settingsPath, folder, kSettingsFileName);
    else CopyToField(settingsPath, "");

    char port[12];
    if (settingsPath[0] != '\0') {
        platform::ProfileString("SCAN", "Port", "COM1", port, sizeof port, settingsPath);
        baudRate = static_cast<int32_t>(platform::ProfileInt("SCAN", "Baudrate", 9600, settingsPath));
    } else {
        std::strcpy(port, "COM1");
        baudRate = 9600;
    }
    std::memcpy(portName, port, std::strlen(port));
}

ScanReader::~ScanReader() { CloseRead(); }

// Placeholder until the reader thread lands: the reader never starts.
int32_t ScanReader::InitRead(PalvixWindow window, const char* folder) {
    if (!IsEmptyText(folder)) CopyToField(outputFolder, folder);
    notifyWindow = window;
    return 0;
}

int32_t ScanReader::CloseRead() {
    running = 0;
    notifyWindow = nullptr;
    return 1;
}
