#include "boundary/process_objects.h"

#include "reader/reader_settings.h"
#include "shared/settings_location.h"

// One translation unit, so the order of construction is the order written:
// the host folder and the settings file are found once, and each object
// reads its own section from there.
namespace {
const SettingsLocation location = FindSettingsLocation();
ScanReader reader{ReadReaderSettings(location)};
QrEncoder encoder{location};
}  // namespace

ScanReader& TheReader() { return reader; }
QrEncoder& TheEncoder() { return encoder; }
