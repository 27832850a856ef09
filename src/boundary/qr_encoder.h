#pragma once

#include "boundary/settings_file.h"
#include "encoder/symbol_encoder.h"

inline constexpr char kDefaultBitmapName[] = "TempQr.bmp";

// The one encoder of the process: the settings of section [QR] on top of the
// symbol encoder's state.
class QrEncoder : public SettingsFile, public SymbolEncoder {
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

    // Sets outputPath to outPath, or to the default bitmap in the host
    // folder when outPath is empty. False when the path does not fit.
    bool ChooseOutputPath(const char* outPath);

private:
    int32_t ReadSettings();
};
