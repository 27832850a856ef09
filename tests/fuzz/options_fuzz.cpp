// palvix_encode_with_options and palvix_encode_symbols under arbitrary
// options and input: every call gives a status and no symbol, or symbols
// that are what was asked for. Each symbol is of the kind asked, at the level
// asked (or a stronger one with boost), within the version range, with the
// mask asked, of the size its version name says, its segments cover its
// bytes, its bitmap holds the modules palvix_symbol_module reads, and a
// structured append sequence numbers its parts and carries the parity of the
// whole input. Options out of every range give PALVIX_BAD_OPTION. For plain
// QR Code options (the exports' segments, no header) the version is the
// smallest that holds the bytes within the range (symbol_oracle.h) and a
// real decoder reads exactly the bytes back.
//
// Input: a 15-byte header that fills the options (see OptionsOf), then the
// bytes to encode, none included.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "palvix.h"
#include "symbol_oracle.h"

namespace {

using namespace fuzz::oracle;

constexpr size_t kHeaderSize = 15;
constexpr char kLevels[] = "LMQHX";  // by strength; X: no level

struct Call {
    PalvixOptions options;
    bool defaults = false;      // options NULL
    bool outOfRange = false;    // some option outside every kind's range
    bool listWanted = false;    // palvix_encode_symbols rather than _with_options
};

int32_t Below(uint8_t byte, int32_t count, int32_t from = 0) { return from + byte % count; }

// Each header byte fills one option, most of them over their whole range
// and one value beyond it.
Call OptionsOf(const uint8_t* h) {
    Call call;
    palvix_options_init(&call.options, sizeof call.options);
    PalvixOptions& o = call.options;
    o.kind = Below(h[0], 4);  // 3: a kind that does not exist
    o.level = kLevels[h[1] % 5];
    o.segmentation = Below(h[2], 4);  // 3: none
    o.eci = Below(h[3], 5);           // 4: none
    o.eci_designator = static_cast<int16_t>(h[4] | h[5] << 8) * 16;
    o.kanji = Below(h[6], 4);  // 3: none
    o.min_version = Below(h[7], 48, -2);
    o.max_version = Below(h[8], 48, -2);
    o.mask = Below(h[9], 11, -2);
    uint8_t flags = h[10];
    o.boost = flags & 1;
    o.structured_append = (flags >> 1) & 1;
    call.listWanted = (flags >> 2) & 1;
    call.defaults = ((flags >> 3) & 7) == 7;
    if (((flags >> 3) & 7) == 6) o.size = PALVIX_OPTIONS_SIZE_1 - 4;
    o.fnc1 = Below(h[11], 4);  // 3: none
    o.application_indicator = h[12];
    o.rmqr_height = h[13] % 2 == 0 ? 0 : Below(h[13] >> 1, 20);
    o.rmqr_width = h[14] % 2 == 0 ? 0 : Below(h[14] >> 1, 150);
    call.outOfRange = !call.defaults &&
                      (o.kind == 3 || o.level == 'X' || o.segmentation == 3 || o.eci == 4 || o.kanji == 3 ||
                       o.fnc1 == 3 || o.size < PALVIX_OPTIONS_SIZE_1);
    if (call.defaults) palvix_options_init(&call.options, sizeof call.options);
    return call;
}

int LevelStrength(char level) {
    const char* at = std::strchr(kLevels, level);
    FUZZ_REQUIRE(level != '\0' && at != nullptr && *at != 'X', "a symbol's level is L, M, Q or H");
    return static_cast<int>(at - kLevels);
}

int32_t SettingOf(char level) {
    switch (level) {
        case 'L': return 7;
        case 'Q': return 25;
        case 'H': return 30;
        default: return 15;
    }
}

// The width and height the version name gives: "10" (QR), "M2", "R13x43".
void SizeOfName(const std::string& name, int32_t kind, int32_t* width, int32_t* height) {
    FUZZ_REQUIRE(!name.empty(), "a version name");
    if (kind == PALVIX_KIND_QR) {
        *width = *height = 4 * std::stoi(name) + 17;
    } else if (kind == PALVIX_KIND_MICRO_QR) {
        FUZZ_REQUIRE(name[0] == 'M', "a Micro QR version is M1 to M4");
        *width = *height = 2 * std::stoi(name.substr(1)) + 9;
    } else {
        size_t x = name.find('x');
        FUZZ_REQUIRE(name[0] == 'R' && x != std::string::npos, "an rMQR version is R<height>x<width>");
        *height = std::stoi(name.substr(1, x - 1));
        *width = std::stoi(name.substr(x + 1));
    }
}

// Bytes of input a segment's characters stand for (two a Kanji character).
int32_t SegmentBytes(int32_t mode, int32_t characters) {
    return mode == PALVIX_MODE_KANJI ? 2 * characters : characters;
}

// The bitmap at one pixel per module against palvix_symbol_module; the
// modules, row-major, for the decoder.
std::vector<bool> CheckBitmap(const PalvixSymbol* symbol, int32_t width, int32_t height) {
    void* bytes = nullptr;
    size_t length = 0;
    FUZZ_REQUIRE(palvix_symbol_bmp(symbol, 1, 0, &bytes, &length) == PALVIX_OK, "the bitmap is made");
    std::string bmp(static_cast<const char*>(bytes), length);
    palvix_free(bytes);
    size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    FUZZ_REQUIRE(bmp.size() == 62 + stride * static_cast<size_t>(height), "the bitmap's size");
    FUZZ_REQUIRE(static_cast<int32_t>(U32At(bmp, 18)) == width && static_cast<int32_t>(U32At(bmp, 22)) == height,
                 "the bitmap is width x height pixels");
    std::vector<bool> modules(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            size_t at = 62 + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x / 8);
            bool dark = (static_cast<uint8_t>(bmp[at]) >> (7 - x % 8)) & 1;
            FUZZ_REQUIRE(dark == (palvix_symbol_module(symbol, x, y) == 1), "the modules are the bitmap's pixels");
            modules[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = dark;
        }
    return modules;
}

// One symbol against the options; returns the input bytes its segments
// stand for.
int32_t CheckSymbol(const PalvixSymbol* symbol, const PalvixOptions& asked) {
    FUZZ_REQUIRE(palvix_symbol_kind(symbol) == asked.kind, "the kind asked for");
    char level = palvix_symbol_level(symbol);
    if (asked.boost != 0)
        FUZZ_REQUIRE(LevelStrength(level) >= LevelStrength(asked.level), "boost never weakens the level");
    else
        FUZZ_REQUIRE(level == asked.level, "the level asked for");
    int32_t version = palvix_symbol_version(symbol);
    FUZZ_REQUIRE(version >= 1 && version >= asked.min_version, "no version below the range");
    // For Micro QR and rMQR, 40 (the QR default) and 0 leave the top open.
    if (asked.kind == PALVIX_KIND_QR || (asked.max_version != 40 && asked.max_version != 0))
        FUZZ_REQUIRE(version <= asked.max_version, "no version above the range");
    if (asked.mask >= 0) FUZZ_REQUIRE(palvix_symbol_mask(symbol) == asked.mask, "the mask asked for");

    int32_t width = 0, height = 0;
    SizeOfName(palvix_symbol_version_name(symbol), asked.kind, &width, &height);
    FUZZ_REQUIRE(palvix_symbol_width(symbol) == width && palvix_symbol_height(symbol) == height,
                 "the size the version name gives");
    if (asked.kind == PALVIX_KIND_RMQR) {
        if (asked.rmqr_height != 0) FUZZ_REQUIRE(height == asked.rmqr_height, "the rMQR height asked for");
        if (asked.rmqr_width != 0) FUZZ_REQUIRE(width == asked.rmqr_width, "the rMQR width asked for");
    }
    FUZZ_REQUIRE(palvix_symbol_side(symbol) == (width == height ? width : 0), "the side of a square symbol");
    CheckBitmap(symbol, width, height);

    int32_t bytes = 0;
    for (int32_t k = 0; k < palvix_symbol_segment_count(symbol); ++k) {
        int32_t mode = 0, characters = 0;
        FUZZ_REQUIRE(palvix_symbol_segment(symbol, k, &mode, &characters) == 1, "every segment is there");
        FUZZ_REQUIRE(mode == PALVIX_MODE_NUMERIC || mode == PALVIX_MODE_ALPHANUMERIC || mode == PALVIX_MODE_BYTE ||
                         mode == PALVIX_MODE_KANJI,
                     "a segment's mode");
        FUZZ_REQUIRE(characters >= 1, "no empty segment");
        bytes += SegmentBytes(mode, characters);
    }
    return bytes;
}

// Options under which the exports' oracle says the version: the QR Code
// defaults but for the level, the version range, the mask and boost.
bool PlainQr(const PalvixOptions& o) {
    return o.size >= PALVIX_OPTIONS_SIZE_1 && o.kind == PALVIX_KIND_QR && o.segmentation == PALVIX_SEGMENTATION_COMPATIBLE &&
           o.eci == PALVIX_ECI_NONE && o.kanji == PALVIX_KANJI_NONE && o.fnc1 == PALVIX_FNC1_NONE &&
           o.structured_append == 0 && o.rmqr_height == 0 && o.rmqr_width == 0 && o.level != 'X' &&
           o.min_version >= 1 && o.max_version <= 40 && o.min_version <= o.max_version && o.mask >= -1 &&
           o.mask <= 7;
}

// What the exports' oracle expects of plain QR options: the status, and on
// PALVIX_OK the version.
PalvixStatus PlainQrExpectation(const uint8_t* input, size_t length, const PalvixOptions& o, int* version) {
    if (length == 0) return PALVIX_EMPTY;
    if (length > static_cast<size_t>(kMaxInput)) return PALVIX_TOO_LONG;
    std::optional<int> smallest = SmallestVersion(input, length, SettingOf(o.level));
    if (!smallest) return PALVIX_TOO_LONG;
    *version = *smallest < o.min_version ? o.min_version : *smallest;
    return *version > o.max_version ? PALVIX_VERSION_TOO_SMALL : PALVIX_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return 0;
    Call call = OptionsOf(data);
    const PalvixOptions& o = call.options;
    const uint8_t* input = data + kHeaderSize;
    size_t length = size - kHeaderSize;
    const PalvixOptions* passed = call.defaults ? nullptr : &o;

    std::vector<const PalvixSymbol*> symbols;
    PalvixSymbol* one = nullptr;
    PalvixSymbols* list = nullptr;
    PalvixStatus status;
    if (call.listWanted) {
        status = palvix_encode_symbols(input, length, passed, &list);
        FUZZ_REQUIRE((status == PALVIX_OK) == (list != nullptr), "a list exactly on PALVIX_OK");
        for (int32_t k = 0; k < palvix_symbols_count(list); ++k) symbols.push_back(palvix_symbols_at(list, k));
        if (status == PALVIX_OK) FUZZ_REQUIRE(!symbols.empty(), "a list holds a symbol");
        FUZZ_REQUIRE(palvix_symbols_at(list, palvix_symbols_count(list)) == nullptr, "nothing past the list's end");
    } else {
        status = palvix_encode_with_options(input, length, passed, &one);
        FUZZ_REQUIRE((status == PALVIX_OK) == (one != nullptr), "a symbol exactly on PALVIX_OK");
        if (one != nullptr) symbols.push_back(one);
    }

    FUZZ_REQUIRE(status == PALVIX_OK || status == PALVIX_EMPTY || status == PALVIX_TOO_LONG ||
                     status == PALVIX_BAD_OPTION || status == PALVIX_VERSION_TOO_SMALL ||
                     status == PALVIX_NOT_SHIFT_JIS || status == PALVIX_LEVEL_NOT_ALLOWED,
                 "a status these arguments can have");
    if (call.outOfRange) FUZZ_REQUIRE(status == PALVIX_BAD_OPTION, "an option out of range is refused");
    if (!call.listWanted && o.structured_append != 0 && !call.defaults)
        FUZZ_REQUIRE(status == PALVIX_BAD_OPTION, "a sequence only as a list");
    if (status == PALVIX_EMPTY) FUZZ_REQUIRE(length == 0, "empty only for no bytes");
    if (length == 0) FUZZ_REQUIRE(status == PALVIX_EMPTY || status == PALVIX_BAD_OPTION, "no bytes, no symbol");
    if (status == PALVIX_NOT_SHIFT_JIS) FUZZ_REQUIRE(o.kanji == PALVIX_KANJI_ALL, "Shift-JIS only when all Kanji");

    int plainVersion = 0;
    if (PlainQr(o))
        FUZZ_REQUIRE(status == PlainQrExpectation(input, length, o, &plainVersion),
                     "plain QR options: the status the exports' segments give");

    if (status == PALVIX_OK) {
        int32_t covered = 0;
        uint8_t parity = 0;
        for (size_t i = 0; i < length; ++i) parity ^= input[i];
        for (size_t k = 0; k < symbols.size(); ++k) {
            covered += CheckSymbol(symbols[k], o);
            int32_t position = 0, total = 0, sequenceParity = 0;
            bool inSequence = palvix_symbol_sequence(symbols[k], &position, &total, &sequenceParity) == 1;
            FUZZ_REQUIRE(inSequence == (symbols.size() > 1), "a sequence header exactly in a sequence");
            if (inSequence)
                FUZZ_REQUIRE(position == static_cast<int32_t>(k) && total == static_cast<int32_t>(symbols.size()) &&
                                 sequenceParity == parity,
                             "the parts numbered in order, with the parity of the whole input");
        }
        FUZZ_REQUIRE(symbols.size() <= 16, "at most 16 symbols");
        // Under FNC1 an alphanumeric '%' counts twice.
        if (o.fnc1 == PALVIX_FNC1_NONE)
            FUZZ_REQUIRE(covered == static_cast<int32_t>(length), "the segments cover the input");
        if (PlainQr(o)) {
            const PalvixSymbol* symbol = symbols.front();
            FUZZ_REQUIRE(palvix_symbol_version(symbol) == plainVersion,
                         "the smallest version of the range that holds the bits");
            int side = palvix_symbol_side(symbol);
            std::vector<bool> modules = CheckBitmap(symbol, side, side);
            FUZZ_REQUIRE(Decode(modules, side) == std::string(reinterpret_cast<const char*>(input), length),
                         "the symbol decodes to exactly the input");
        }
    }
    palvix_symbol_free(one);
    palvix_symbols_free(list);
    return 0;
}
