// TSPL, the label printers' language of TSC and the printers that follow it
// (TSPL/TSPL2 programming manual); each command ends with CR LF:
//   raster: CLS, BITMAP x,y,width in bytes,height in dots,mode 0
//           (overwrite),data, then PRINT 1. In BITMAP's data a 0 bit is a
//           printed dot and 1 none, the most significant bit leftmost;
//   native: QRCODE x,y,ECC level,cell width (1 to 10 dots),A (automatic
//           encoding),0 (no rotation),M2 (model 2),S7 (the default
//           mask),"content", with a " in the content written \["].
#include "printer_raster.h"

namespace {

constexpr char kEnd[] = "\r\n";

}  // namespace

bool DrawTsplRaster(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string*) {
    PrinterRaster raster = RasterOf(grid, style);
    *bytes = std::string("CLS") + kEnd + "BITMAP 0,0," + std::to_string(raster.bytesPerRow) + "," +
             std::to_string(raster.height) + ",0,";
    for (uint8_t byte : raster.bits) bytes->push_back(static_cast<char>(~byte));
    *bytes += kEnd;
    *bytes += std::string("PRINT 1") + kEnd;
    return true;
}

bool DrawTsplNative(const SymbolData& data, const DrawStyle& style, std::string* bytes, std::string* error) {
    if (!CheckPrinterModule(style, 10, "QRCODE (TSPL)", error)) return false;
    std::string content;
    for (int32_t i = 0; i < data.length; ++i) {
        unsigned char c = data.bytes[i];
        if (c < 0x20) {
            *error = "QRCODE (TSPL) cannot carry control bytes such as line ends in its content: use -t TSPL";
            return false;
        }
        content += c == '"' ? std::string("\\[\"]") : std::string(1, static_cast<char>(c));
    }
    std::string at = std::to_string(style.margin * style.scale);
    *bytes = std::string("CLS") + kEnd + "QRCODE " + at + "," + at + "," + style.level + "," +
             std::to_string(style.scale) + ",A,0,M2,S7,\"" + content + "\"" + kEnd + "PRINT 1" + kEnd;
    return true;
}
