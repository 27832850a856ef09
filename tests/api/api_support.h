// Shared by the tests of the in-memory symbol functions: symbols and bitmaps
// freed by their owners, and the exports' bitmap for comparison.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "palvix.h"
#include "test_files.h"

namespace apitest {

struct SymbolFree {
    void operator()(PalvixSymbol* symbol) const { palvix_symbol_free(symbol); }
};
using SymbolPtr = std::unique_ptr<PalvixSymbol, SymbolFree>;

inline SymbolPtr Encode(const std::string& input, char level, PalvixStatus* status = nullptr) {
    PalvixSymbol* symbol = nullptr;
    PalvixStatus got = palvix_encode(input.data(), input.size(), level, &symbol);
    if (status != nullptr) *status = got;
    return SymbolPtr(symbol);
}

// The BMP bytes of a symbol, "" on failure.
inline std::string Bitmap(const PalvixSymbol* symbol, int32_t scale = 1, int32_t margin = 0) {
    void* bytes = nullptr;
    size_t length = 0;
    if (palvix_symbol_bmp(symbol, scale, margin, &bytes, &length) != PALVIX_OK) return "";
    std::string copy(static_cast<const char*>(bytes), length);
    palvix_free(bytes);
    return copy;
}

inline int32_t EccSetting(char level) {
    switch (level) {
        case 'L': return 7;
        case 'Q': return 25;
        case 'H': return 30;
        default: return 15;
    }
}

// The bitmap EnQrText writes for text at the level and scale, read back.
inline std::string ExportsBitmap(const testfiles::TempDir& dir, const std::string& text, char level,
                                 int32_t scale = 1) {
    std::string ini = dir.Write("settings.ini", "[QR]\r\nECCLevel=" + std::to_string(EccSetting(level)) +
                                                    "\r\nScale=" + std::to_string(scale) + "\r\n");
    EXPECT_EQ(SetQrConFile(ini.c_str()), scale);
    std::string out = dir.Path("exports.bmp");
    PalvixString result = EnQrText(text.c_str(), out.c_str());
#ifdef _WIN32
    bool written = SysStringByteLen(result) != 0;
    SysFreeString(result);
#else
    bool written = PalvixStringLength(result) != 0;
    PalvixFreeString(result);
#endif
    return written ? testfiles::ReadFile(out) : "";
}

}  // namespace apitest
