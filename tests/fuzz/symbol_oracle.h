// The oracle of the encoder's fuzz targets: the smallest version that holds
// an input, worked out with a segmentation of our own and another encoder's
// capacity rules (not with the encoder's own selection), and a real decoder
// that reads a symbol's modules back.
#pragma once

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <qrcodegen/qrcodegen.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fuzz::oracle {

// The most input any symbol takes: 7089 digits fill version 40 at level L.
inline constexpr int kMaxInput = 7089;
inline constexpr int kQuietZone = 4;     // modules of white around the symbol for the decoder
inline constexpr int kPixelsPerModule = 2;  // the decoder's image; the bitmap itself has 1

enum class Mode { kNumeric, kAlphanumeric, kByte };

struct Segment {
    Mode mode;
    size_t start, length;
};

inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Digits count as alphanumeric too, so code that must tell them apart tests IsDigit first.
// Lower-case letters are outside the set and need byte mode.
inline bool IsAlnum(uint8_t c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' || c == '*' ||
           c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
}

// Gives 0 when `at` is the end of the input or not on a digit.
inline size_t DigitRunAt(const uint8_t* in, size_t at, size_t size) {
    size_t end = at;
    while (end < size && IsDigit(in[end])) ++end;
    return end - at;
}

// The segment that starts at `start`. A digit run needs 9 digits to stand on
// its own and an alphanumeric run 7 characters; shorter runs stay inside the
// segment around them.
inline Segment SegmentAt(const uint8_t* in, size_t start, size_t size) {
    // The first byte picks the narrowest mode, and the loop only ever widens it, from numeric to
    // alphanumeric to byte. The count carries over, so a run too short to stand alone becomes the
    // head of the wider segment: in "123AB#" the count is 3 at 'A', 5 at '#', and all 6 bytes end
    // up in one byte segment.
    Mode mode = IsDigit(in[start]) ? Mode::kNumeric : IsAlnum(in[start]) ? Mode::kAlphanumeric : Mode::kByte;
    size_t count = 0, at = start;
    while (at < size) {
        uint8_t c = in[at];
        if (mode == Mode::kNumeric) {
            if (IsDigit(c)) {
                ++count, ++at;
                continue;
            }
            if (count >= 9) return {mode, start, count};
            mode = Mode::kAlphanumeric;
        }
        // Not an else: a byte that has just ended a short digit run is handled here in the same
        // pass, without being consumed before.
        if (mode == Mode::kAlphanumeric) {
            if (IsAlnum(c) && !IsDigit(c)) {
                ++count, ++at;
                continue;
            }
            if (IsDigit(c)) {
                size_t digits = DigitRunAt(in, at, size);
                // Nine digits end the segment however short it is, so "AB123456789" splits into 2
                // alphanumeric characters and 9 digits. The count is at least 1 here, since this
                // mode is entered only on a character that is not a digit.
                if (digits >= 9) return {mode, start, count};
                count += digits, at += digits;
                continue;
            }
            if (count >= 7) return {mode, start, count};
            mode = Mode::kByte;
        }
        if (!IsAlnum(c)) {
            ++count, ++at;
            continue;
        }
        // Looks ahead over the alphanumeric run without consuming it, because its full length
        // decides whether it joins this byte segment. Digit runs are measured whole, so nine
        // digits stop the walk at their first digit.
        size_t run = 0, walk = at;
        bool stoppedAtLongDigits = false;
        while (walk < size && IsAlnum(in[walk])) {
            if (IsDigit(in[walk])) {
                size_t digits = DigitRunAt(in, walk, size);
                if (digits >= 9) {
                    stoppedAtLongDigits = true;
                    break;
                }
                run += digits, walk += digits;
            } else {
                ++run, ++walk;
            }
        }
        if (run >= 7) return {mode, start, count};
        // The short run before the long digits stays in the byte segment: "#AB123456789" gives 3
        // bytes, then 9 digits.
        if (stoppedAtLongDigits) return {mode, start, count + run};
        count += run, at = walk;
    }
    // The input ended first, so the minimum lengths don't apply: a lone "123" stays numeric.
    return {mode, start, count};
}

inline std::vector<qrcodegen::QrSegment> Segments(const uint8_t* in, size_t size) {
    std::vector<qrcodegen::QrSegment> segments;
    for (size_t start = 0; start < size;) {
        Segment segment = SegmentAt(in, start, size);
        // A zero length would leave `start` where it is and the loop would never end.
        FUZZ_REQUIRE(segment.length > 0, "reference segment is not empty");
        std::string text(reinterpret_cast<const char*>(in) + start, segment.length);
        // The first two makers take a C string, which is enough because neither mode admits a zero
        // byte. Byte segments can hold one, so they are built from the whole range.
        switch (segment.mode) {
            case Mode::kNumeric: segments.push_back(qrcodegen::QrSegment::makeNumeric(text.c_str())); break;
            case Mode::kAlphanumeric:
                segments.push_back(qrcodegen::QrSegment::makeAlphanumeric(text.c_str()));
                break;
            case Mode::kByte:
                segments.push_back(qrcodegen::QrSegment::makeBytes({text.begin(), text.end()}));
                break;
        }
        start += segment.length;
    }
    return segments;
}

inline qrcodegen::QrCode::Ecc LevelOfSetting(int32_t setting) {
    switch (setting) {
        case 7: return qrcodegen::QrCode::Ecc::LOW;
        case 25: return qrcodegen::QrCode::Ecc::QUARTILE;
        case 30: return qrcodegen::QrCode::Ecc::HIGH;
        default: return qrcodegen::QrCode::Ecc::MEDIUM;
    }
}

// The smallest version whose data capacity holds the segments, or none.
inline std::optional<int> SmallestVersion(const uint8_t* in, size_t size, int32_t setting) {
    // The library tries versions 1 to 40 in turn and throws when even the last is too small, which
    // becomes the empty result. The final false keeps the error correction level as given.
    try {
        // A fixed mask: only the version matters here.
        auto symbol = qrcodegen::QrCode::encodeSegments(Segments(in, size), LevelOfSetting(setting), 1, 40, 0,
                                                        false);
        return symbol.getVersion();
    } catch (const qrcodegen::data_too_long&) {
        return std::nullopt;
    }
}

// Little-endian. The top byte is widened to unsigned before the shift, as 0x80 or more shifted by
// 24 would not fit a signed int. The caller makes sure that four bytes follow `at`.
inline uint32_t U32At(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// The modules of a 1-bit bitmap at one pixel per module (true for dark),
// read through its palette; the rows are stored bottom-up.
inline std::vector<bool> DarkModules(const std::string& bmp, int side) {
    // 62 bytes are the 54 of the headers and two palette entries of 4, so the header and palette
    // reads below stay in range.
    FUZZ_REQUIRE(bmp.size() >= 62 && bmp[0] == 'B' && bmp[1] == 'M', "bitmap header");
    FUZZ_REQUIRE(static_cast<int>(U32At(bmp, 18)) == side && static_cast<int>(U32At(bmp, 22)) == side,
                 "bitmap is side x side pixels");
    uint32_t offset = U32At(bmp, 10);
    // Rows are padded to 4 bytes: side 21 takes 4 bytes, side 33 takes 8.
    size_t stride = (static_cast<size_t>(side) + 31) / 32 * 4;
    FUZZ_REQUIRE(bmp.size() == offset + stride * side, "bitmap size");
    // Dark means that the three colour bytes average below 128; the entry's fourth byte is
    // ignored.
    auto dark = [&](int index) {
        size_t entry = 54 + 4 * static_cast<size_t>(index);
        int sum = static_cast<uint8_t>(bmp[entry]) + static_cast<uint8_t>(bmp[entry + 1]) +
                  static_cast<uint8_t>(bmp[entry + 2]);
        return sum < 3 * 128;
    };
    const bool darkOf[2] = {dark(0), dark(1)};
    std::vector<bool> modules(static_cast<size_t>(side) * side);
    for (int row = 0; row < side; ++row) {
        size_t rowStart = offset + stride * static_cast<size_t>(side - 1 - row);
        for (int column = 0; column < side; ++column) {
            // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
            int bit = (static_cast<uint8_t>(bmp[rowStart + column / 8]) >> (7 - column % 8)) & 1;
            modules[static_cast<size_t>(row) * side + column] = darkOf[bit];
        }
    }
    return modules;
}

inline std::string Decode(const std::vector<bool>& modules, int side) {
    // For side 21 this is (21 + 8) * 2 = 58 pixels. The image starts white, so only dark modules
    // are painted and the quiet zone needs no drawing.
    const int width = (side + 2 * kQuietZone) * kPixelsPerModule;
    std::vector<uint8_t> image(static_cast<size_t>(width) * width, 255);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            if (!modules[static_cast<size_t>(row) * side + column]) continue;
            for (int dy = 0; dy < kPixelsPerModule; ++dy)
                for (int dx = 0; dx < kPixelsPerModule; ++dx) {
                    int y = (row + kQuietZone) * kPixelsPerModule + dy;
                    int x = (column + kQuietZone) * kPixelsPerModule + dx;
                    image[static_cast<size_t>(y) * width + x] = 0;
                }
        }
    ZXing::DecodeHints hints;
    // The image is upright and holds nothing but the symbol, so the decoder can skip searching and
    // rotating.
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setIsPure(true).setTryRotate(false);
    ZXing::Result result = ZXing::ReadBarcode({image.data(), width, width, ZXing::ImageFormat::Lum}, hints);
    FUZZ_REQUIRE(result.isValid(), "the decoder reads the symbol");
    // Raw bytes, not decoded text, so that a character set conversion can't alter what is
    // compared.
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace fuzz::oracle
