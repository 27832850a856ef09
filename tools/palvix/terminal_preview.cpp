#include "terminal_preview.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kQuietZone = 4;
constexpr std::size_t kHeaderSize = 62;

uint32_t ReadU32(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// The modules of the symbol, row 0 at the top, read back from the pixels.
class SymbolPicture {
public:
    bool Load(const std::string& path, int scale) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (scale <= 0 || bytes_.size() < kHeaderSize || bytes_[0] != 'B' || bytes_[1] != 'M')
            return false;
        width_ = ReadU32(bytes_, 18);
        stride_ = ((width_ + 7) / 8 + 3) / 4 * 4;
        scale_ = static_cast<uint32_t>(scale);
        side_ = static_cast<int>(width_ / scale_);
        return side_ > 0 && bytes_.size() >= kHeaderSize + static_cast<std::size_t>(stride_) * width_;
    }

    int Side() const { return side_; }

    // Dark at module (row, column); everything outside the symbol is light.
    bool Dark(int row, int column) const {
        if (row < 0 || column < 0 || row >= side_ || column >= side_) return false;
        uint32_t x = static_cast<uint32_t>(column) * scale_;
        uint32_t fileRow = width_ - 1 - static_cast<uint32_t>(row) * scale_;
        uint8_t byte = bytes_[kHeaderSize + static_cast<std::size_t>(fileRow) * stride_ + x / 8];
        return (byte >> (7 - x % 8)) & 1;
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t width_ = 0, stride_ = 0, scale_ = 1;
    int side_ = 0;
};

}  // namespace

bool ShowSymbol(const std::string& bitmapPath, int scale, std::FILE* out) {
    SymbolPicture picture;
    if (!picture.Load(bitmapPath, scale)) return false;
    const int first = -kQuietZone;
    const int last = picture.Side() + kQuietZone;  // one past the last module shown
    for (int row = first; row < last; row += 2) {
        for (int column = first; column < last; ++column) {
            bool top = picture.Dark(row, column);
            bool bottom = row + 1 < last && picture.Dark(row + 1, column);
            // Upper half block: foreground paints the top module, background the bottom.
            std::fprintf(out, "\x1b[%d;%dm\xe2\x96\x80", top ? 30 : 97, bottom ? 40 : 107);
        }
        std::fputs("\x1b[0m\n", out);
    }
    return true;
}
