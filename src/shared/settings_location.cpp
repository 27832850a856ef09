#include "shared/settings_location.h"

#include <cstring>

#include "platform/platform.h"
#include "shared/host_folder.h"
#include "shared/path_field.h"

namespace {

// The folder of the file at path, with its separator; false when the path
// is unknown or the folder does not fit.
bool FolderOf(const char* path, uint32_t length, char (&folder)[kPathFieldSize]) {
    std::memset(folder, 0, sizeof folder);
    if (length == 0 || length >= kPathFieldSize) return false;
    const char* separator = std::strrchr(path, platform::kPathSeparator);
    if (separator == nullptr) return false;
    std::memcpy(folder, path, static_cast<std::size_t>(separator - path) + 1);
    return true;
}

bool TryFolder(const char* folder, char (&path)[kPathFieldSize]) {
    return JoinToField(path, folder, kSettingsFileName) && platform::FileExists(path);
}

// hostFolder is usable when it fitted its field; path is left empty when no
// usable place is named.
void FindSettingsFile(const char* hostFolder, bool hostFolderUsable,
                      char (&path)[kPathFieldSize]) {
    if (hostFolderUsable && TryFolder(hostFolder, path)) return;

    char buffer[4096];
    char folder[kPathFieldSize];
    uint32_t length = platform::LibraryPath(buffer, sizeof buffer);
    if (length < sizeof buffer && FolderOf(buffer, length, folder) && TryFolder(folder, path))
        return;
    if (platform::UserSettingsFolder(folder) && TryFolder(folder, path)) return;

    if (hostFolderUsable) JoinToField(path, hostFolder, kSettingsFileName);
    else CopyToField(path, "");
}

}  // namespace

SettingsLocation FindSettingsLocation() {
    SettingsLocation location;
    location.hostFolderUsable = FindHostFolder(location.hostFolder);
    FindSettingsFile(location.hostFolder, location.hostFolderUsable, location.settingsPath);
    return location;
}
