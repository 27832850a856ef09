// Helpers for the encoder's tests: an encoder on the heap with its input set,
// bit strings, and symbols read back from the bitmaps the encoder writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "encoder/capacity_tables.h"
#include "encoder/format_info.h"
#include "encoder/module_matrix.h"
#include "encoder/symbol_layout.h"
#include "encoder/symbol_encoder.h"

// Block records compare and print field by field in expectations.
inline bool operator==(const RsBlock& a, const RsBlock& b) {
    return a.dataCount == b.dataCount && a.eccCount == b.eccCount &&
           a.dataOffset == b.dataOffset && a.eccOffset == b.eccOffset;
}
inline void PrintTo(const RsBlock& block, std::ostream* out) {
    *out << "{" << block.dataCount << ", " << block.eccCount << ", " << block.dataOffset << ", "
         << block.eccOffset << "}";
}

namespace encodertest {

// An encoder (too large for a test's stack) with input and settings set.
inline std::unique_ptr<SymbolEncoder> MakeEncoder(const std::string& input, int32_t eccSetting = 15,
                                                  int32_t scale = 1) {
    auto encoder = std::make_unique<SymbolEncoder>();
    std::memcpy(encoder->inputBytes, input.data(), input.size());
    encoder->eccSetting = eccSetting;
    encoder->scale = scale;
    return encoder;
}

inline void SetOutputPath(SymbolEncoder& encoder, const std::string& path) {
    std::memset(encoder.outputPath, 0, sizeof encoder.outputPath);
    std::memcpy(encoder.outputPath, path.data(), path.size());
}

inline const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

inline int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

// The first bitCount bits of bytes as a string of 0 and 1.
inline std::string BitString(const uint8_t* bytes, int32_t bitCount) {
    std::string bits;
    for (int32_t i = 0; i < bitCount; ++i) bits += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    return bits;
}

// bits with the spaces that make it readable taken out.
inline std::string WithoutSpaces(const std::string& bits) {
    std::string compact;
    for (char c : bits)
        if (c != ' ') compact += c;
    return compact;
}

// The low bitCount bits of value, most significant first.
inline std::string WordBits(uint32_t value, int32_t bitCount) {
    std::string bits;
    for (int32_t bit = bitCount - 1; bit >= 0; --bit) bits += ((value >> bit) & 1) ? '1' : '0';
    return bits;
}

inline uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at, int32_t count) {
    uint32_t value = 0;
    for (int32_t k = count - 1; k >= 0; --k)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

// The modules of a bitmap written at one pixel per module: side * side
// colours (1 dark), row 0 at the top. Empty when the file is no such bitmap.
inline std::vector<uint8_t> ModulesOfBitmap(const std::string& file, int32_t* sideOut) {
    *sideOut = 0;
    if (file.size() < 62 || file[0] != 'B' || file[1] != 'M') return {};
    int32_t side = static_cast<int32_t>(ReadLittleEndian(file, 18, 4));
    int32_t stride = ((side + 7) / 8 + 3) / 4 * 4;
    if (file.size() != 62 + static_cast<std::size_t>(stride) * side) return {};
    std::vector<uint8_t> modules(static_cast<std::size_t>(side) * side);
    for (int32_t r = 0; r < side; ++r) {
        std::size_t rowStart = 62 + static_cast<std::size_t>(side - 1 - r) * stride;
        for (int32_t c = 0; c < side; ++c)
            modules[static_cast<std::size_t>(r) * side + c] =
                (static_cast<uint8_t>(file[rowStart + c / 8]) >> (7 - c % 8)) & 1;
    }
    *sideOut = side;
    return modules;
}

// The function patterns of a version with the format information of the
// level (mask 0) and the version information, as BuildMatrix lays them out
// before placement. No cells when memory is short.
inline ModuleMatrix FunctionPatterns(int32_t version, int32_t level = kLevelM) {
    ModuleMatrix matrix;
    if (!matrix.Allocate(SymbolSide(version))) return matrix;
    DrawFunctionPatterns(matrix, version, level);
    return matrix;
}

// Remainder cells: free cells that no codeword bit reaches.
constexpr int32_t RemainderBits(int32_t version) {
    if (version >= 2 && version <= 6) return 7;
    if ((version >= 14 && version <= 20) || (version >= 28 && version <= 34)) return 3;
    if (version >= 21 && version <= 27) return 4;
    return 0;
}

}  // namespace encodertest
