#include "boundary/settings_file.h"

#include <cstring>

#include "shared/path_field.h"

SettingsFile::SettingsFile(const SettingsLocation& location)
    : hostFolderUsable_(location.hostFolderUsable) {
    std::memcpy(hostFolder, location.hostFolder, sizeof hostFolder);
    std::memcpy(settingsPath, location.settingsPath, sizeof settingsPath);
}

int32_t SettingsFile::SetConfigPath(const char* path) {
    CopyToField(settingsPath, path);
    return 0;
}
