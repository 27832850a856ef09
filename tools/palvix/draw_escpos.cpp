// ESC/POS, the receipt printers' language (command references of the
// printers that speak it):
//   raster: GS v 0 m xL xH yL yH d1...dk, "print raster bit image": (xL +
//           xH * 256) bytes a row, (yL + yH * 256) rows, bit 1 a printed dot,
//           the most significant bit leftmost; sent in bands of at most
//           kBandRows rows, which every printer's range takes;
//   native: GS ( k, QR Code functions 165 (model 2), 167 (module size n dots,
//           1 to 16), 169 (level, 48 L to 51 H), 180 (store the data) and
//           181 (print the stored symbol). The printer adds no quiet zone.
#include <algorithm>

#include "level_letters.h"
#include "printer_raster.h"

namespace {

constexpr char kGs = 0x1d;
constexpr int kBandRows = 1024;
constexpr int kMostStoredBytes = 7089;  // (pL + pH * 256) - 3 of function 180

void PutLowHigh(std::string* out, int value) {
    out->push_back(static_cast<char>(value & 0xff));
    out->push_back(static_cast<char>((value >> 8) & 0xff));
}

// GS ( k pL pH cn=49 fn parameters...
void QrFunction(std::string* out, char function, const std::string& parameters) {
    *out += kGs;
    *out += "(k";
    PutLowHigh(out, static_cast<int>(parameters.size()) + 2);
    *out += '1';
    *out += function;
    *out += parameters;
}

}  // namespace

bool DrawEscPosRaster(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    PrinterRaster raster = RasterOf(grid, style);
    if (raster.bytesPerRow > 0xffff) {
        *error = "GS v 0 takes at most 65535 bytes a row";
        return false;
    }
    bytes->clear();
    for (int top = 0; top < raster.height; top += kBandRows) {
        int rows = std::min(kBandRows, raster.height - top);
        *bytes += kGs;
        *bytes += "v0";
        bytes->push_back(0);  // m: normal size
        PutLowHigh(bytes, raster.bytesPerRow);
        PutLowHigh(bytes, rows);
        bytes->append(reinterpret_cast<const char*>(raster.Row(top)),
                      static_cast<std::size_t>(rows) * raster.bytesPerRow);
    }
    return true;
}

bool DrawEscPosNative(const SymbolData& data, const DrawStyle& style, std::string* bytes, std::string* error) {
    if (!CheckPrinterModule(style, 16, "GS ( k (ESC/POS QR Code)", error)) return false;
    if (data.length > kMostStoredBytes) {
        *error = "GS ( k stores at most 7089 bytes";
        return false;
    }
    bytes->clear();
    QrFunction(bytes, 'A', std::string("2\0", 2));  // function 165: model 2
    QrFunction(bytes, 'C', std::string(1, static_cast<char>(style.scale)));  // 167
    QrFunction(bytes, 'E', std::string(1, static_cast<char>('0' + LevelStrength(style.level))));      // 169
    std::string stored = "0";  // function 180: m = 48, then the data
    stored.append(reinterpret_cast<const char*>(data.bytes), static_cast<std::size_t>(data.length));
    QrFunction(bytes, 'P', stored);
    QrFunction(bytes, 'Q', "0");  // function 181: print
    return true;
}
