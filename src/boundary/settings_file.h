#pragma once

#include <cstdint>

#include "platform/path_field_size.h"
#include "shared/settings_location.h"

// The folder of the host program and the settings file read from it.
class SettingsFile {
public:
    explicit SettingsFile(const SettingsLocation& location);
    // Virtual, as these classes have always been: the table of virtual
    // functions keeps its slots in their order (destructor, SetConfigPath,
    // and the encoder's ReloadSettings), and SetConfigPath dispatches
    // through it.
    virtual ~SettingsFile() = default;

    // Makes path the settings file. A path that does not fit settingsPath
    // leaves it empty, which names no file. Returns 0.
    virtual int32_t SetConfigPath(const char* path);

    char hostFolder[kPathFieldSize];    // ends in the separator; "" when unknown
    char settingsPath[kPathFieldSize];  // "" when no usable settings file is named

protected:
    bool hostFolderUsable_ = true;  // false when the folder did not fit hostFolder
};
