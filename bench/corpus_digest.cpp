// Encodes a generated corpus through the in-memory interface and prints, for
// each input, the version, the mask and a hash of the bitmap file's bytes, so
// that two builds of the library can be compared symbol by symbol
// (bench/corpus_compare.sh):  corpus_digest [COUNT] [SEED]
//
// The inputs are drawn from the seed alone, with our own arithmetic on the
// generator's words (no library distribution), so every build and platform
// draws the same ones: digits, capitals, lower-case text, mixed text and
// arbitrary bytes (zero runs included), of lengths spread evenly on a log
// scale from 1 to beyond the largest symbol, at the four levels in turn.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "palvix.h"

namespace {

std::string Input(std::mt19937& random, int32_t kind, std::size_t length) {
    static const char* const alphabets[] = {
        "0123456789",
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
        "abcdefghijklmnopqrstuvwxyz ",
        "Order 4711 ACME GmbH, qty=12; ship to: Hauptstr. 5\n\xe4\xf6\xfc",
    };
    std::string input(length, '\0');
    for (char& c : input) {
        if (kind < 4) {
            std::string alphabet = alphabets[kind];
            c = alphabet[random() % alphabet.size()];
        } else {
            uint32_t word = random();
            c = static_cast<char>((word >> 8) % 4 == 0 ? 0 : word & 0xFF);
        }
    }
    return input;
}

// FNV-1a, 64 bits.
uint64_t Hash(const unsigned char* bytes, std::size_t length) {
    uint64_t hash = 0xCBF29CE484222325;
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3;
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    long count = argc > 1 ? std::atol(argv[1]) : 20000;
    unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 18004;
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    const char levels[] = {'L', 'M', 'Q', 'H'};
    const double longest = std::log(7100.0);
    for (long i = 0; i < count; ++i) {
        int32_t kind = static_cast<int32_t>(i % 5);
        char level = levels[(i / 5) % 4];
        double fraction = static_cast<double>(random()) / 4294967296.0;
        std::size_t length = static_cast<std::size_t>(std::exp(fraction * longest));
        std::string input = Input(random, kind, length);
        PalvixSymbol* symbol = nullptr;
        PalvixStatus status = palvix_encode(input.data(), input.size(), level, &symbol);
        std::printf("%ld %c kind %d length %zu: ", i, level, kind, input.size());
        if (status != PALVIX_OK) {
            std::printf("status %d\n", static_cast<int>(status));
            continue;
        }
        void* bytes = nullptr;
        std::size_t size = 0;
        if (palvix_symbol_bmp(symbol, 1, 0, &bytes, &size) != PALVIX_OK) {
            std::printf("version %d, no bitmap\n", palvix_symbol_version(symbol));
        } else {
            std::printf("version %d mask %d bitmap %zu bytes %016llx\n", palvix_symbol_version(symbol),
                        palvix_symbol_mask(symbol), size,
                        static_cast<unsigned long long>(Hash(static_cast<unsigned char*>(bytes), size)));
            palvix_free(bytes);
        }
        palvix_symbol_free(symbol);
    }
    return 0;
}
