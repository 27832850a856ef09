#pragma once

#include "encoder/path_field_size.h"

// Where the settings file is read from: "Tessival.ini" beside the host
// program; when there is none there, beside this library; on Linux then in
// the user's configuration folder ($XDG_CONFIG_HOME/palvix/, by default
// ~/.config/palvix/). A file beside the host always wins. When none exists,
// the path beside the host, as before (a missing file gives the defaults).
// hostFolder is usable when it fitted its field; path is left empty when no
// usable place is named.
void FindSettingsFile(const char* hostFolder, bool hostFolderUsable,
                      char (&path)[kPathFieldSize]);
