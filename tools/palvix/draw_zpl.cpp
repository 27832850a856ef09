// ZPL, the label printers' language (ZPL II Programming Guide):
//   raster: ^GFA,b,c,d,data, a graphic field in ASCII hexadecimal: b and c
//           the image's bytes, d the bytes a row, bit 1 a printed dot; one
//           row of hexadecimal to a line (the guide allows line ends in it);
//   native: ^BQN,2,magnification (1 to 10 dots a module) and in ^FD the
//           level and manual input with the data's one character mode: N
//           numeric, A alphanumeric, or B and four digits of byte count, as
//           the guide's example ^FDMM,AAC-42 does. Data holding ^ ~ _ or
//           control bytes goes through ^FH, each such byte as _ and two
//           hexadecimal digits.
#include <cstdio>

#include "printer_raster.h"

namespace {

constexpr int kMostGraphicBytes = 99999;
constexpr char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

std::string Hex(uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

bool All(const std::string& data, const std::string& allowed) {
    return data.find_first_not_of(allowed) == std::string::npos;
}

bool NeedsHexEscape(unsigned char c) { return c == '^' || c == '~' || c == '_' || c < 0x20 || c == 0x7f; }

}  // namespace

bool DrawZplRaster(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    PrinterRaster raster = RasterOf(grid, style);
    std::size_t total = raster.bits.size();
    if (total > static_cast<std::size_t>(kMostGraphicBytes)) {
        *error = "a ^GFA graphic field holds at most 99999 bytes; this one needs " + std::to_string(total) +
                 ": give a smaller -s or --size, or -t ZPL-NATIVE";
        return false;
    }
    std::string n = std::to_string(total);
    *bytes = "^XA\n^FO0,0^GFA," + n + "," + n + "," + std::to_string(raster.bytesPerRow) + ",\n";
    for (int y = 0; y < raster.height; ++y) {
        for (int k = 0; k < raster.bytesPerRow; ++k) *bytes += Hex(raster.Row(y)[k]);
        *bytes += '\n';
    }
    *bytes += "^FS\n^XZ\n";
    return true;
}

bool DrawZplNative(const SymbolData& data, const DrawStyle& style, std::string* bytes, std::string* error) {
    if (!CheckPrinterModule(style, 10, "^BQ (ZPL QR Code)", error)) return false;
    std::string text(reinterpret_cast<const char*>(data.bytes), static_cast<std::size_t>(data.length));
    std::string mode;
    if (All(text, "0123456789"))
        mode = "N";
    else if (All(text, kAlphanumeric))
        mode = "A";
    else {
        char count[8];
        std::snprintf(count, sizeof count, "B%04d", data.length);
        mode = count;
    }
    bool escaped = false;
    std::string field;
    for (unsigned char c : text) {
        if (NeedsHexEscape(c)) {
            field += '_';
            field += Hex(c);
            escaped = true;
        } else {
            field += static_cast<char>(c);
        }
    }
    std::string at = std::to_string(style.margin * style.scale);
    *bytes = "^XA\n^FO" + at + "," + at + "\n^BQN,2," + std::to_string(style.scale) + "\n" +
             (escaped ? "^FH" : "") + "^FD" + style.level + "M," + mode + field + "^FS\n^XZ\n";
    return true;
}
