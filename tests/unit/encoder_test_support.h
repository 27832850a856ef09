// Helpers for the encoder's tests: an encoder on the heap and encodes of a
// string, bit strings, and symbols read back from the bitmaps the encoder writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "boundary/bitmap_file.h"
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

// An encoder on the heap: its working state is too large for a test's stack.
inline std::unique_ptr<SymbolEncoder> MakeEncoder() { return std::make_unique<SymbolEncoder>(); }

// The symbol of the first length bytes of input at the level of the ECCLevel
// setting. The input lies at the front of a zeroed 7089-byte buffer, as the
// entry points hand it over, so length may differ from its size.
inline EncodeStatus EncodeInput(SymbolEncoder& encoder, const std::string& input, int32_t length,
                                int32_t eccSetting, EncodedSymbol* symbol) {
    std::vector<uint8_t> inputBytes(kMaxInputBytes, 0);
    std::memcpy(inputBytes.data(), input.data(), std::min(input.size(), inputBytes.size()));
    return encoder.EncodeSymbol(inputBytes.data(), length, EccLevelFromSetting(eccSetting), symbol);
}

// The same, with the symbol's bitmap at scale written to path, as an export
// writes it.
inline EncodeStatus EncodeToFile(SymbolEncoder& encoder, const std::string& input, int32_t length,
                                 int32_t eccSetting, int32_t scale, const std::string& path,
                                 EncodedSymbol* symbol) {
    EncodeStatus status = EncodeInput(encoder, input, length, eccSetting, symbol);
    if (status != EncodeStatus::kEncoded) return status;
    return WriteBitmapFile(symbol->matrix, scale, path.c_str());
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
