// palvix_encode under arbitrary input: it makes a symbol exactly when some
// version holds the bytes at the level, that version is the smallest one
// (symbol_oracle.h), a real decoder reads exactly the bytes back from the
// bitmap palvix_symbol_bmp gives, and palvix_symbol_module reads the same
// modules as that bitmap. Anything else gives its status and no symbol.
//
// Input: one byte choosing the level (L, M, Q, H by its value mod 4), then
// the bytes to encode: none, or more than any symbol holds, included.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "palvix.h"
#include "symbol_oracle.h"

using namespace fuzz::oracle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    constexpr char kLevels[] = {'L', 'M', 'Q', 'H'};
    constexpr int32_t kSettings[] = {7, 15, 25, 30};
    char level = kLevels[data[0] % 4];
    const uint8_t* input = data + 1;
    size_t length = size - 1;

    PalvixSymbol* symbol = nullptr;
    PalvixStatus status = palvix_encode(input, length, level, &symbol);
    std::optional<int> expected;
    if (length >= 1 && length <= static_cast<size_t>(kMaxInput))
        expected = SmallestVersion(input, length, kSettings[data[0] % 4]);
    FUZZ_REQUIRE((status == PALVIX_OK) == expected.has_value(),
                 "a symbol is made exactly when some version holds the data");
    FUZZ_REQUIRE((status == PALVIX_OK) == (symbol != nullptr), "a symbol exactly on PALVIX_OK");
    if (!expected) {
        FUZZ_REQUIRE(status == (length == 0 ? PALVIX_EMPTY : PALVIX_TOO_LONG), "the reason for no symbol");
        return 0;
    }
    FUZZ_REQUIRE(palvix_symbol_version(symbol) == *expected, "the smallest version that holds the bits");
    int side = 4 * *expected + 17;
    FUZZ_REQUIRE(palvix_symbol_side(symbol) == side, "the side of the version");

    void* bytes = nullptr;
    size_t bmpLength = 0;
    FUZZ_REQUIRE(palvix_symbol_bmp(symbol, 1, 0, &bytes, &bmpLength) == PALVIX_OK, "the bitmap is made");
    std::string bmp(static_cast<const char*>(bytes), bmpLength);
    palvix_free(bytes);
    std::vector<bool> modules = DarkModules(bmp, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            FUZZ_REQUIRE(modules[static_cast<size_t>(y) * side + x] == (palvix_symbol_module(symbol, x, y) == 1),
                         "the modules are the bitmap's pixels");
    palvix_symbol_free(symbol);
    FUZZ_REQUIRE(Decode(modules, side) == std::string(reinterpret_cast<const char*>(input), length),
                 "the symbol decodes to exactly the input");
    return 0;
}
