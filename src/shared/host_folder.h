#pragma once

#include "platform/path_field_size.h"

// The folder of the host program's executable, ending in its separator.
// Fills folder (all of it cleared first) and returns true; the folder is the
// empty string when the system gives no executable path. Returns false, with
// an empty folder, when the folder would not fit the field: default paths
// must then not be formed, since a cut folder names another place.
bool FindHostFolder(char (&folder)[kPathFieldSize]);
