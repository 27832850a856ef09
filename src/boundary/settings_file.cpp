#include "boundary/settings_file.h"

#include "boundary/host_folder.h"
#include "boundary/path_field.h"

SettingsFile::SettingsFile() {
    hostFolderUsable_ = FindHostFolder(hostFolder);
    if (hostFolderUsable_)
        JoinToField(settingsPath, hostFolder, kSettingsFileName);
    else
        CopyToField(settingsPath, "");
}

int32_t SettingsFile::SetConfigPath(const char* path) {
    CopyToField(settingsPath, path);
    return 0;
}
