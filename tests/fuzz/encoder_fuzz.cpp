// The encoder under arbitrary input: whenever it makes a symbol, a real
// decoder must read exactly the input back from the bitmap, and the version
// must be the smallest that holds the segments' bits (symbol_oracle.h).
//
// Input: one byte choosing the ECCLevel setting (the last choice takes an
// arbitrary 32-bit setting from the next four bytes), then 1 to 7089 bytes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "boundary/bitmap_file.h"
#include "encoder/symbol_encoder.h"
#include "fuzz_support.h"
#include "symbol_oracle.h"

namespace {

using namespace fuzz::oracle;

SymbolEncoder& Encoder() {
    static SymbolEncoder* encoder = new SymbolEncoder();
    return *encoder;
}

const std::string& BitmapPath() {
    static const std::string& path = *new std::string(fuzz::ScratchPath("symbol.bmp"));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    constexpr int32_t kNamedSettings[] = {7, 15, 25, 30};
    int32_t setting = kNamedSettings[data[0] % 4];
    size_t skip = 1;
    if (data[0] >= 0xF0) {
        if (size < 5) return 0;
        std::memcpy(&setting, data + 1, sizeof setting);
        skip = 5;
    }
    const uint8_t* input = data + skip;
    size_t length = size - skip;
    if (length < 1 || length > static_cast<size_t>(kMaxInput)) return 0;

    const std::string& path = BitmapPath();
    std::remove(path.c_str());
    EncodedSymbol symbol;
    EncodeStatus status =
        Encoder().EncodeSymbol(input, static_cast<int32_t>(length), EccLevelFromSetting(setting), &symbol);
    if (status == EncodeStatus::kEncoded) status = WriteBitmapFile(symbol.matrix, 1, path.c_str());
    bool made = status == EncodeStatus::kEncoded;

    std::optional<int> expected = SmallestVersion(input, length, setting);
    FUZZ_REQUIRE(made == expected.has_value(), "a symbol is made exactly when some version holds the data");
    if (!made) {
        FUZZ_REQUIRE(!std::filesystem::exists(path), "no bitmap when nothing is encoded");
        return 0;
    }
    FUZZ_REQUIRE(symbol.version == *expected, "the smallest version that holds the bits");
    int side = 4 * *expected + 17;
    std::string decoded = Decode(DarkModules(fuzz::ReadWholeFile(path), side), side);
    FUZZ_REQUIRE(decoded == std::string(reinterpret_cast<const char*>(input), length),
                 "the symbol decodes to exactly the input");
    return 0;
}
