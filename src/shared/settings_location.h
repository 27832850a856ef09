// Where the library's default files lie: the host program's folder and the
// settings file. Found once at load and handed to both objects, which read
// their own sections from it.
#pragma once

#include "platform/path_field_size.h"

inline constexpr char kSettingsFileName[] = "Tessival.ini";

struct SettingsLocation {
    char hostFolder[kPathFieldSize] = {};  // ends in the separator; "" when unknown
    // False when the host folder did not fit its field: no default path may
    // then be formed from it, since a cut folder names another place.
    bool hostFolderUsable = false;
    char settingsPath[kPathFieldSize] = {};  // "" when no usable settings file is named
};

// The host folder (see host_folder.h) and the settings file: "Tessival.ini"
// beside the host program; when there is none there, beside this library; on
// Linux then in the user's configuration folder ($XDG_CONFIG_HOME/palvix/,
// by default ~/.config/palvix/). A file beside the host always wins. When
// none exists, the path beside the host, as before (a missing file gives the
// defaults).
SettingsLocation FindSettingsLocation();
