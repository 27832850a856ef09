#include "boundary/settings_file.h"

#include "boundary/host_folder.h"
#include "boundary/path_field.h"
#include "boundary/settings_location.h"

SettingsFile::SettingsFile() {
    hostFolderUsable_ = FindHostFolder(hostFolder);
    FindSettingsFile(hostFolder, hostFolderUsable_, settingsPath);
}

int32_t SettingsFile::SetConfigPath(const char* path) {
    CopyToField(settingsPath, path);
    return 0;
}
