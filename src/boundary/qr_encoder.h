#pragma once

#include <cstdint>

#include "boundary/settings_file.h"
#include "encoder/encode_status.h"
#include "encoder/symbol_encoder.h"
#include "platform/path_field_size.h"

inline constexpr char kDefaultBitmapName[] = "TempQr.bmp";

// The one encoder of the process: the settings of section [QR], the path of
// the next bitmap, and the symbol encoder whose symbols it writes there.
class QrEncoder : public SettingsFile {
public:
    // Built from the location found at load; the plain one finds it itself.
    explicit QrEncoder(const SettingsLocation& location);
    QrEncoder() : QrEncoder(FindSettingsLocation()) {}

    // Makes path the settings file and reloads; returns the Scale read.
    int32_t SetConfigPath(const char* path) override;

    // Reads ECCLevel (default 15) and Scale (default 1) from settingsPath;
    // returns the Scale value. Virtual though nothing overrides it: the
    // encoder's table of virtual functions keeps the three slots it has
    // always had (destructor, SetConfigPath, ReloadSettings), and
    // SetConfigPath reloads through this slot. The constructor reads the
    // settings directly instead.
    virtual int32_t ReloadSettings();

    // Makes outPath, or the default bitmap in the host folder when outPath
    // is empty, the path of the next bitmap. False when the path does not
    // fit, or there is no default folder.
    bool ChooseOutputPath(const char* outPath);

    // Encodes the first length bytes of input at the level of the ECCLevel
    // setting (derived afresh every time) and writes the bitmap at the Scale
    // setting to OutputPath(). Any status but kEncoded leaves nothing
    // written: the symbol encoder's reasons, or WriteBitmapFile's.
    EncodeStatus EncodeSymbol(const uint8_t* input, int32_t length);

    const char* OutputPath() const { return outputPath; }
    int32_t EccSetting() const { return eccSetting; }
    int32_t Scale() const { return scale; }

private:
    int32_t ReadSettings();

    char outputPath[kPathFieldSize];
    int32_t scale = 1;        // pixels per module of the bitmap
    int32_t eccSetting = 15;  // the ECCLevel setting as read
    SymbolEncoder symbolEncoder;
};
