// Shared by the oracle tests: our symbols as module grids, inputs aimed at a
// version, and the decoders that read the symbols back.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace oracle {

// A symbol's modules, 1 dark, row-major from the top-left corner.
struct Grid {
    int32_t side = 0;
    std::vector<uint8_t> modules;
    int32_t version = 0;
    int32_t mask = 0;
};

// Encodes input with the ECCLevel setting through the encoder, writing the
// bitmap at one pixel per module to path, and reads the modules back from
// it. An empty grid when the encode fails.
Grid EncodeToGrid(const std::string& input, int32_t eccSetting, const std::string& path);

// The ECCLevel setting of a level index (M, L, Q, H).
int32_t SettingOfLevel(int32_t level);

enum class InputKind { kNumeric, kAlnum, kBytes, kMixed };
const char* KindName(InputKind kind);

// length bytes of the kind. Byte and mixed inputs begin with the byte 0x00
// and a byte from 0x80 up.
std::string RandomInput(InputKind kind, int32_t length, std::mt19937& random);

// An input of the kind that the encoder puts into the given version at the
// level: a prefix of a random pool, of a length between the longest that
// fits the version before and the longest that fits this one. With
// fillVersion the longest is taken.
std::string InputForVersion(InputKind kind, int32_t version, int32_t level,
                            std::mt19937& random, bool fillVersion = false);

// A grey image of the grid with a light quiet zone of quiet modules around
// it, each module pixels x pixels; 0 black, 255 white.
struct Image {
    int32_t width = 0;
    std::vector<uint8_t> pixels;
};
Image Framed(const Grid& grid, int32_t pixels, int32_t quiet = 4);

bool WritePgm(const Image& image, const std::string& path);

// The raw bytes of the one QR symbol found, or nothing.
std::optional<std::string> DecodeWithZxing(const Image& image);
std::optional<std::string> DecodeWithZbar(const std::string& imagePath);

}  // namespace oracle
