#include "boundary/qr_encoder.h"

#include "boundary/bitmap_file.h"
#include "platform/platform.h"
#include "shared/path_field.h"

namespace {
constexpr int32_t kDefaultEccSetting = 15;
constexpr int32_t kDefaultScale = 1;
}  // namespace

QrEncoder::QrEncoder(const SettingsLocation& location) : SettingsFile(location) {
    if (hostFolderUsable_)
        JoinToField(outputPath, hostFolder, kDefaultBitmapName);
    else
        CopyToField(outputPath, "");
    ReadSettings();  // directly, not through the virtual slot
}

int32_t QrEncoder::SetConfigPath(const char* path) {
    SettingsFile::SetConfigPath(path);
    return ReloadSettings();
}

int32_t QrEncoder::ReloadSettings() { return ReadSettings(); }

int32_t QrEncoder::ReadSettings() {
    if (settingsPath[0] == '\0') {
        // No usable file is named: as for a missing file.
        eccSetting = kDefaultEccSetting;
        scale = kDefaultScale;
        return scale;
    }
    eccSetting = static_cast<int32_t>(
        platform::ProfileInt("QR", "ECCLevel", kDefaultEccSetting, settingsPath));
    scale = static_cast<int32_t>(platform::ProfileInt("QR", "Scale", kDefaultScale, settingsPath));
    return scale;
}

bool QrEncoder::ChooseOutputPath(const char* outPath) {
    if (!IsEmptyText(outPath)) return CopyToField(outputPath, outPath);
    if (!hostFolderUsable_) {
        CopyToField(outputPath, "");
        return false;
    }
    return JoinToField(outputPath, hostFolder, kDefaultBitmapName);
}

EncodeStatus QrEncoder::EncodeSymbol(const uint8_t* input, int32_t length) {
    EncodedSymbol symbol;
    EncodeStatus status = symbolEncoder.EncodeSymbol(input, length, EccLevelFromSetting(eccSetting), &symbol);
    if (status != EncodeStatus::kEncoded) return status;
    return WriteBitmapFile(symbol.matrix, scale, outputPath);
}
