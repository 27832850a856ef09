#include "oracle_support.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "encoder/capacity_tables.h"
#include "encoder/segmentation.h"
#include "test_files.h"
#include "unit/encoder_test_support.h"

namespace oracle {

Grid EncodeToGrid(const std::string& input, int32_t eccSetting, const std::string& path) {
    auto encoder = encodertest::MakeEncoder();
    Grid grid;
    EncodedSymbol symbol;
    if (encodertest::EncodeToFile(*encoder, input, encodertest::Length(input), eccSetting, 1, path, &symbol) !=
        EncodeStatus::kEncoded)
        return grid;
    grid.modules = encodertest::ModulesOfBitmap(testfiles::ReadFile(path), &grid.side);
    grid.version = symbol.version;
    grid.mask = symbol.mask;
    return grid;
}

int32_t SettingOfLevel(int32_t level) {
    constexpr int32_t kSettings[4] = {15, 7, 25, 30};  // M, L, Q, H
    return kSettings[level];
}

const char* KindName(InputKind kind) {
    switch (kind) {
        case InputKind::kNumeric: return "numeric";
        case InputKind::kAlnum: return "alphanumeric";
        case InputKind::kBytes: return "bytes";
        default: return "mixed";
    }
}

namespace {

char RandomDigit(std::mt19937& random) { return static_cast<char>('0' + random() % 10); }
char RandomAlnum(std::mt19937& random) { return AlnumChars[random() % kAlnumCharCount]; }
char RandomByte(std::mt19937& random) { return static_cast<char>(random() % 256); }

// Runs of digits, alphanumeric characters and other bytes, of lengths around
// the thresholds at which the segmentation changes its mind.
std::string MixedRuns(int32_t length, std::mt19937& random) {
    std::string input;
    while (static_cast<int32_t>(input.size()) < length) {
        uint32_t run = 1 + random() % 14;
        switch (random() % 3) {
            case 0:
                for (uint32_t k = 0; k < run; ++k) input += RandomDigit(random);
                break;
            case 1:
                for (uint32_t k = 0; k < run; ++k) input += RandomAlnum(random);
                break;
            default:
                for (uint32_t k = 0; k < run / 2 + 1; ++k) input += RandomByte(random);
        }
    }
    input.resize(static_cast<std::size_t>(length));
    return input;
}

}  // namespace

std::string RandomInput(InputKind kind, int32_t length, std::mt19937& random) {
    std::string input;
    switch (kind) {
        case InputKind::kNumeric:
            for (int32_t k = 0; k < length; ++k) input += RandomDigit(random);
            return input;
        case InputKind::kAlnum:
            for (int32_t k = 0; k < length; ++k) input += RandomAlnum(random);
            return input;
        case InputKind::kBytes:
            for (int32_t k = 0; k < length; ++k) input += RandomByte(random);
            break;
        default:
            input = MixedRuns(length, random);
    }
    if (length >= 2) {  // so that every prefix of two bytes or more holds both
        input[0] = '\0';
        input[1] = static_cast<char>(0x80 + random() % 128);
    }
    return input;
}

namespace {

// The longest prefix of pool that the encoder puts into version at most
// maxVersion at the level (0 when not even one byte fits).
int32_t LongestPrefixUpTo(const std::string& pool, int32_t maxVersion, int32_t level) {
    auto fits = [&](int32_t length) {
        int32_t version = SelectVersion(encodertest::Bytes(pool), length, level);
        return version != 0 && version <= maxVersion;
    };
    int32_t low = 0, high = static_cast<int32_t>(pool.size());
    while (low < high) {
        int32_t middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

}  // namespace

std::string InputForVersion(InputKind kind, int32_t version, int32_t level, std::mt19937& random,
                            bool fillVersion) {
    std::string pool = RandomInput(kind, kMaxInputBytes, random);
    int32_t longest = LongestPrefixUpTo(pool, version, level);
    int32_t shortest = version == 1 ? 1 : LongestPrefixUpTo(pool, version - 1, level) + 1;
    int32_t length = fillVersion || shortest >= longest
                         ? longest
                         : shortest + static_cast<int32_t>(random() % (longest - shortest + 1));
    return pool.substr(0, static_cast<std::size_t>(length));
}

Image Framed(const Grid& grid, int32_t pixels, int32_t quiet) {
    Image image;
    image.width = (grid.side + 2 * quiet) * pixels;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.width, 255);
    for (int32_t r = 0; r < grid.side; ++r)
        for (int32_t c = 0; c < grid.side; ++c) {
            if (!grid.modules[static_cast<std::size_t>(r) * grid.side + c]) continue;
            for (int32_t y = 0; y < pixels; ++y) {
                std::size_t row = static_cast<std::size_t>((quiet + r) * pixels + y) * image.width;
                std::memset(&image.pixels[row + (quiet + c) * pixels], 0,
                            static_cast<std::size_t>(pixels));
            }
        }
    return image;
}

bool WritePgm(const Image& image, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.width << ' ' << image.width << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()),
              static_cast<std::streamsize>(image.pixels.size()));
    return static_cast<bool>(out);
}

std::optional<std::string> DecodeWithZxing(const Image& image) {
    ZXing::ImageView view(image.pixels.data(), image.width, image.width, ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// With -Sbinary, zbarimg prints the symbol's bytes exactly as they are, with
// no newline after them. Its image library's complaints go to stderr.
std::optional<std::string> DecodeWithZbar(const std::string& imagePath) {
    std::string command = std::string(PALVIX_ZBARIMG) +
                          " -q --raw -Sdisable -Sqrcode.enable -Sbinary '" + imagePath +
                          "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    int status = pclose(pipe);
    if (status != 0) return std::nullopt;
    return output;
}

}  // namespace oracle
