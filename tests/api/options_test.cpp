// The options of the in-memory interface through the shipped library: the
// defaults are palvix_encode's symbol, every failure has its own status and
// leaves nothing behind, and the symbol reports what was chosen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api_support.h"
#include "palvix.h"
#include "palvix.hpp"

namespace {

using apitest::SymbolPtr;

struct ListGuard {
    PalvixSymbols* list;
    ~ListGuard() { palvix_symbols_free(list); }
};

PalvixOptions Defaults() {
    PalvixOptions options;
    EXPECT_EQ(PALVIX_OPTIONS_INIT(options), PALVIX_OK);
    return options;
}

SymbolPtr EncodeWith(const std::string& input, const PalvixOptions& options, PalvixStatus* status) {
    PalvixSymbol* symbol = nullptr;
    *status = palvix_encode_with_options(input.data(), input.size(), &options, &symbol);
    if (*status != PALVIX_OK) { EXPECT_EQ(symbol, nullptr); }
    return SymbolPtr(symbol);
}

std::string Modules(const PalvixSymbol* symbol) {
    std::string modules;
    for (int32_t y = 0; y < palvix_symbol_height(symbol); ++y)
        for (int32_t x = 0; x < palvix_symbol_width(symbol); ++x)
            modules += palvix_symbol_module(symbol, x, y) ? '1' : '0';
    return modules;
}

TEST(SymbolOptions, DefaultsAtEveryLevelGiveThePalvixEncodeSymbol) {
    const std::string inputs[] = {"HELLO WORLD", "01234567", std::string("a\0b\x80\xff", 5),
                                  std::string(300, 'x') + "1234567890123"};
    for (const std::string& input : inputs)
        for (char level : {'L', 'M', 'Q', 'H'}) {
            PalvixOptions options = Defaults();
            options.level = level;
            PalvixStatus status;
            SymbolPtr withOptions = EncodeWith(input, options, &status);
            ASSERT_EQ(status, PALVIX_OK);
            SymbolPtr plain = apitest::Encode(input, level);
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(Modules(withOptions.get()), Modules(plain.get()));
            EXPECT_EQ(palvix_symbol_version(withOptions.get()), palvix_symbol_version(plain.get()));
            EXPECT_EQ(palvix_symbol_mask(withOptions.get()), palvix_symbol_mask(plain.get()));
            EXPECT_EQ(palvix_symbol_level(withOptions.get()), level);
            EXPECT_EQ(palvix_symbol_kind(withOptions.get()), PALVIX_KIND_QR);
            EXPECT_EQ(palvix_symbol_width(withOptions.get()), palvix_symbol_side(plain.get()));
            EXPECT_EQ(palvix_symbol_height(withOptions.get()), palvix_symbol_side(plain.get()));
        }
    PalvixSymbol* symbol = nullptr;
    ASSERT_EQ(palvix_encode_with_options("HELLO", 5, nullptr, &symbol), PALVIX_OK);  // NULL: defaults
    EXPECT_EQ(palvix_symbol_level(symbol), 'M');
    palvix_symbol_free(symbol);
}

TEST(SymbolOptions, EveryFailureHasItsOwnStatus) {
    struct Case {
        const char* name;
        std::string input;
        std::function<void(PalvixOptions&)> change;
        PalvixStatus status;
    };
    const std::string sjis = "\x93\xfa\x96\x7b";
    const Case cases[] = {
        {"empty", "", [](PalvixOptions&) {}, PALVIX_EMPTY},
        {"too long for version 40", std::string(2954, 'a'), [](PalvixOptions& o) { o.level = 'L'; }, PALVIX_TOO_LONG},
        {"too long for 16 symbols", std::string(16 * 2953, 'a'),
         [](PalvixOptions& o) { o.level = 'L'; o.structured_append = 1; }, PALVIX_TOO_LONG},
        {"fixed version too small", std::string(100, 'a'),
         [](PalvixOptions& o) { o.min_version = o.max_version = 2; }, PALVIX_VERSION_TOO_SMALL},
        {"sequence of small versions too short", std::string(5000, 'a'),
         [](PalvixOptions& o) { o.max_version = 5; o.structured_append = 1; }, PALVIX_VERSION_TOO_SMALL},
        {"kanji all, not Shift-JIS", "abc", [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_ALL; }, PALVIX_NOT_SHIFT_JIS},
        {"kanji all, odd byte", sjis + "x", [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_ALL; }, PALVIX_NOT_SHIFT_JIS},
        // Micro QR and rMQR: the options mapped onto their own encoders.
        {"micro QR level H", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.level = 'H'; },
         PALVIX_LEVEL_NOT_ALLOWED},
        {"micro QR M1 at level M", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.max_version = 1; }, PALVIX_LEVEL_NOT_ALLOWED},
        {"micro QR too long", std::string(36, '7'),
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.level = 'L'; }, PALVIX_TOO_LONG},
        {"micro QR fixed M1 too small", "123456",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.level = 'L'; o.max_version = 1; },
         PALVIX_VERSION_TOO_SMALL},
        {"micro QR version 5", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.min_version = 5; },
         PALVIX_BAD_OPTION},
        {"micro QR mask 4", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.mask = 4; }, PALVIX_BAD_OPTION},
        {"micro QR ECI", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.eci = PALVIX_ECI_UTF8; },
         PALVIX_BAD_OPTION},
        {"micro QR GS1", "01", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.fnc1 = PALVIX_FNC1_FIRST; },
         PALVIX_BAD_OPTION},
        {"micro QR rMQR size", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.rmqr_height = 7; },
         PALVIX_BAD_OPTION},
        {"micro QR bytes only", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.segmentation = PALVIX_SEGMENTATION_BYTES; },
         PALVIX_BAD_OPTION},
        {"micro QR structured append", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.structured_append = 1; }, PALVIX_BAD_OPTION},
        {"micro QR kanji all, not Shift-JIS", "ab",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; o.kanji = PALVIX_KANJI_ALL; }, PALVIX_NOT_SHIFT_JIS},
        {"micro QR empty", "", [](PalvixOptions& o) { o.kind = PALVIX_KIND_MICRO_QR; }, PALVIX_EMPTY},
        {"rMQR level L", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.level = 'L'; }, PALVIX_LEVEL_NOT_ALLOWED},
        {"rMQR level Q", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.level = 'Q'; }, PALVIX_LEVEL_NOT_ALLOWED},
        {"rMQR too long", std::string(200, 'a'), [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; }, PALVIX_TOO_LONG},
        {"rMQR R7x43 too small", "HELLO WORLD",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.min_version = o.max_version = 1; },
         PALVIX_VERSION_TOO_SMALL},
        {"rMQR version 33", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.max_version = 33; },
         PALVIX_BAD_OPTION},
        {"rMQR no such size", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.rmqr_height = 8; o.rmqr_width = 43; }, PALVIX_BAD_OPTION},
        {"rMQR mask 0", "1", [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.mask = 0; }, PALVIX_BAD_OPTION},
        {"rMQR GS1 with a percent sign", "10A%1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.fnc1 = PALVIX_FNC1_FIRST; }, PALVIX_BAD_OPTION},
        {"rMQR application indicator 100", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.fnc1 = PALVIX_FNC1_SECOND; o.application_indicator = 100; },
         PALVIX_BAD_OPTION},
        {"rMQR eci designator 1000000", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.eci = PALVIX_ECI_DESIGNATOR; o.eci_designator = 1000000; },
         PALVIX_BAD_OPTION},
        {"rMQR structured append", "1",
         [](PalvixOptions& o) { o.kind = PALVIX_KIND_RMQR; o.structured_append = 1; }, PALVIX_BAD_OPTION},
        {"unknown kind", "1", [](PalvixOptions& o) { o.kind = 3; }, PALVIX_BAD_OPTION},
        {"rMQR size on QR", "1", [](PalvixOptions& o) { o.rmqr_height = 7; }, PALVIX_BAD_OPTION},
        {"level x", "1", [](PalvixOptions& o) { o.level = 'x'; }, PALVIX_BAD_OPTION},
        {"version 0", "1", [](PalvixOptions& o) { o.min_version = 0; }, PALVIX_BAD_OPTION},
        {"version 41", "1", [](PalvixOptions& o) { o.max_version = 41; }, PALVIX_BAD_OPTION},
        {"range upside down", "1", [](PalvixOptions& o) { o.min_version = 9; o.max_version = 8; }, PALVIX_BAD_OPTION},
        {"mask 8", "1", [](PalvixOptions& o) { o.mask = 8; }, PALVIX_BAD_OPTION},
        {"mask -2", "1", [](PalvixOptions& o) { o.mask = -2; }, PALVIX_BAD_OPTION},
        {"segmentation 3", "1", [](PalvixOptions& o) { o.segmentation = 3; }, PALVIX_BAD_OPTION},
        {"eci policy 4", "1", [](PalvixOptions& o) { o.eci = 4; }, PALVIX_BAD_OPTION},
        {"eci designator 1000000", "1",
         [](PalvixOptions& o) { o.eci = PALVIX_ECI_DESIGNATOR; o.eci_designator = 1000000; }, PALVIX_BAD_OPTION},
        {"eci designator -1", "1",
         [](PalvixOptions& o) { o.eci = PALVIX_ECI_DESIGNATOR; o.eci_designator = -1; }, PALVIX_BAD_OPTION},
        {"kanji where shorter without smallest", sjis,
         [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_WHERE_SHORTER; }, PALVIX_BAD_OPTION},
        {"application indicator 100", "1",
         [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_SECOND; o.application_indicator = 100; }, PALVIX_BAD_OPTION},
        {"fnc1 3", "1", [](PalvixOptions& o) { o.fnc1 = 3; }, PALVIX_BAD_OPTION},
        {"structured append, one part", "1", [](PalvixOptions& o) { o.structured_append = 1; }, PALVIX_OK},
        {"size too small", "1", [](PalvixOptions& o) { o.size = PALVIX_OPTIONS_SIZE_1 - 4; }, PALVIX_BAD_OPTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalvixOptions options = Defaults();
        c.change(options);
        // A sequence comes only as a list; one symbol with structured
        // append is a bad option.
        bool sequence = options.size >= PALVIX_OPTIONS_SIZE_1 && options.structured_append != 0;
        PalvixStatus status;
        EncodeWith(c.input, options, &status);
        EXPECT_EQ(status, sequence ? PALVIX_BAD_OPTION : c.status);
        PalvixSymbols* list = nullptr;
        EXPECT_EQ(palvix_encode_symbols(c.input.data(), c.input.size(), &options, &list), c.status);
        if (c.status != PALVIX_OK) { EXPECT_EQ(list, nullptr); }
        palvix_symbols_free(list);
    }
}

TEST(SymbolOptions, InitFillsTheDefaultsAndRefusesWhatIsNoOptions) {
    EXPECT_EQ(palvix_options_init(nullptr, PALVIX_OPTIONS_SIZE_1), PALVIX_BAD_ARGUMENT);
    PalvixOptions options;
    EXPECT_EQ(palvix_options_init(&options, PALVIX_OPTIONS_SIZE_1 - 1), PALVIX_BAD_OPTION);
    // A later caller's larger structure: the fields this library does not
    // know are cleared, and its own size is kept.
    struct Larger {
        PalvixOptions known;
        int32_t later[4];
    } larger;
    std::memset(&larger, 0x5A, sizeof larger);
    ASSERT_EQ(palvix_options_init(&larger.known, sizeof larger), PALVIX_OK);
    EXPECT_EQ(larger.known.size, sizeof larger);
    EXPECT_EQ(larger.known.level, 'M');
    EXPECT_EQ(larger.known.min_version, 1);
    EXPECT_EQ(larger.known.max_version, 40);
    EXPECT_EQ(larger.known.mask, -1);
    EXPECT_EQ(larger.later[3], 0);
    PalvixSymbol* symbol = nullptr;
    ASSERT_EQ(palvix_encode_with_options("A", 1, &larger.known, &symbol), PALVIX_OK);
    palvix_symbol_free(symbol);
}

TEST(SymbolOptions, TheSymbolReportsWhatWasChosen) {
    struct Case {
        const char* name;
        std::string input;
        std::function<void(PalvixOptions&)> change;
        int32_t version;
        char level;
        int32_t mask;                   // -1: any
        std::vector<int32_t> segments;  // mode, characters, ...
    };
    const Case cases[] = {
        {"fixed version", "HELLO", [](PalvixOptions& o) { o.min_version = o.max_version = 7; }, 7, 'M', -1, {2, 5}},
        {"lowest version", "HELLO", [](PalvixOptions& o) { o.min_version = 3; }, 3, 'M', -1, {2, 5}},
        {"fixed mask", "HELLO", [](PalvixOptions& o) { o.mask = 5; }, 1, 'M', 5, {2, 5}},
        {"boost to H", "HI", [](PalvixOptions& o) { o.level = 'L'; o.boost = 1; }, 1, 'H', -1, {2, 2}},
        {"boost as far as it holds", std::string(20, 'a'),
         [](PalvixOptions& o) { o.level = 'L'; o.boost = 1; }, 2, 'Q', -1, {4, 20}},
        {"bytes only", "12345", [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_BYTES; }, 1, 'M', -1, {4, 5}},
        {"smallest", "a1234567b",
         [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_SMALLEST; }, 1, 'M', -1, {4, 1, 1, 7, 4, 1}},
        {"exports' segments", "a1234567b", [](PalvixOptions&) {}, 1, 'M', -1, {4, 1, 2, 7, 4, 1}},
        {"kanji", "\x93\xfa\x96\x7b", [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_ALL; }, 1, 'M', -1, {8, 2}},
        {"kanji where shorter", "ABCD\x93\xfa\x96\x7b\x93\xfa\x96\x7b",
         [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_SMALLEST; o.kanji = PALVIX_KANJI_WHERE_SHORTER; },
         1, 'M', -1, {2, 4, 8, 4}},
        {"GS1 percent doubled", "AB%CD",
         [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_FIRST; }, 1, 'M', -1, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalvixOptions options = Defaults();
        c.change(options);
        PalvixStatus status;
        SymbolPtr symbol = EncodeWith(c.input, options, &status);
        ASSERT_EQ(status, PALVIX_OK);
        EXPECT_EQ(palvix_symbol_version(symbol.get()), c.version);
        EXPECT_EQ(palvix_symbol_level(symbol.get()), c.level);
        if (c.mask >= 0) { EXPECT_EQ(palvix_symbol_mask(symbol.get()), c.mask); }
        std::vector<int32_t> segments;
        for (int32_t k = 0; k < palvix_symbol_segment_count(symbol.get()); ++k) {
            int32_t mode = 0, characters = 0;
            ASSERT_EQ(palvix_symbol_segment(symbol.get(), k, &mode, &characters), 1);
            segments.push_back(mode);
            segments.push_back(characters);
        }
        EXPECT_EQ(segments, c.segments);
        EXPECT_EQ(palvix_symbol_segment(symbol.get(), palvix_symbol_segment_count(symbol.get()), nullptr, nullptr), 0);
        EXPECT_EQ(palvix_symbol_sequence(symbol.get(), nullptr, nullptr, nullptr), 0);
    }
}

TEST(SymbolOptions, StructuredAppendListsTheParts) {
    std::string input;
    for (int32_t i = 0; i < 600; ++i) input += static_cast<char>('a' + i % 26);
    uint8_t parity = 0;
    for (char c : input) parity ^= static_cast<uint8_t>(c);
    PalvixOptions options = Defaults();
    options.structured_append = 1;
    options.max_version = 5;
    PalvixSymbols* list = nullptr;
    ASSERT_EQ(palvix_encode_symbols(input.data(), input.size(), &options, &list), PALVIX_OK);
    int32_t count = palvix_symbols_count(list);
    EXPECT_EQ(count, 8);  // 84 bytes a version-5 symbol at M
    for (int32_t k = 0; k < count; ++k) {
        const PalvixSymbol* symbol = palvix_symbols_at(list, k);
        int32_t position = -1, total = -1, parityRead = -1;
        ASSERT_EQ(palvix_symbol_sequence(symbol, &position, &total, &parityRead), 1);
        EXPECT_EQ(position, k);
        EXPECT_EQ(total, count);
        EXPECT_EQ(parityRead, parity);
        EXPECT_LE(palvix_symbol_version(symbol), 5);
    }
    EXPECT_EQ(palvix_symbols_at(list, count), nullptr);
    EXPECT_EQ(palvix_symbols_at(list, -1), nullptr);
    palvix_symbols_free(list);
}

}  // namespace

// The C++ wrapper offers the same, with the list's symbols kept alive by
// each of them.
TEST(SymbolOptions, TheWrapperOffersTheSame) {
    palvix::Options options;
    options.Level('Q').Version(3).Mask(2).Segmentation(PALVIX_SEGMENTATION_SMALLEST);
    auto symbol = palvix::Symbol::Encode(std::string_view("HELLO 0123456789"), options);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->Version(), 3);
    EXPECT_EQ(symbol->Mask(), 2);
    EXPECT_EQ(symbol->Level(), 'Q');
    EXPECT_EQ(symbol->Width(), 29);
    EXPECT_EQ(symbol->Kind(), PALVIX_KIND_QR);
    ASSERT_EQ(symbol->Segments().size(), 2u);
    EXPECT_EQ(symbol->Segments()[1].mode, PALVIX_MODE_NUMERIC);
    EXPECT_FALSE(symbol->Sequence());

    EXPECT_EQ(palvix::Symbol::Encode(std::string_view("x"), palvix::Options().Kind(PALVIX_KIND_RMQR).Level('L')).status(),
              palvix::Status::kLevelNotAllowed);
    EXPECT_STREQ(palvix::Describe(palvix::Status::kVersionTooSmall), "too long for the versions allowed");

    std::vector<palvix::Symbol> kept;
    {
        auto sequence = palvix::Symbol::EncodeSequence(std::string(200, 'z'),
                                                       palvix::Options().Versions(1, 2).StructuredAppend());
        ASSERT_TRUE(sequence);
        kept = std::move(*sequence);
    }
    ASSERT_GT(kept.size(), 1u);
    for (size_t k = 0; k < kept.size(); ++k) {
        ASSERT_TRUE(kept[k].Sequence());
        EXPECT_EQ(kept[k].Sequence()->position, static_cast<int>(k));
        EXPECT_EQ(kept[k].Sequence()->total, static_cast<int>(kept.size()));
        EXPECT_TRUE(kept[k].Dark(0, 0));  // read after the list's result is gone
    }
}

// Random options on random inputs: every symbol made keeps to what was asked
// (version range, fixed mask, a level no lower, the place in its sequence),
// and every failure is one of the statuses the options can give.
TEST(SymbolOptions, RandomOptionsKeepToWhatWasAsked) {
    std::mt19937 random(2212);
    std::map<int, int> made;
    const char kLevels[] = "LMQH";
    const std::string kStrength = "LMQH";
    for (int32_t trial = 0; trial < 400; ++trial) {
        PalvixOptions options = Defaults();
        options.level = kLevels[random() % 4];
        options.segmentation = static_cast<int32_t>(random() % 3);
        options.eci = static_cast<int32_t>(random() % 4);
        options.eci_designator = static_cast<int32_t>(random() % 1000000);
        options.kanji = static_cast<int32_t>(random() % 3);
        options.min_version = 1 + static_cast<int32_t>(random() % 40);
        options.max_version = options.min_version + static_cast<int32_t>(random() % (41 - options.min_version));
        options.mask = static_cast<int32_t>(random() % 9) - 1;
        options.boost = static_cast<int32_t>(random() % 2);
        options.fnc1 = static_cast<int32_t>(random() % 3);
        options.application_indicator = static_cast<int32_t>(random() % 100);
        options.structured_append = static_cast<int32_t>(random() % 2);
        std::string input;
        int32_t length = 1 + static_cast<int32_t>(random() % (random() % 8 == 0 ? 4000 : 200));
        for (int32_t k = 0; k < length; ++k) {
            uint32_t pick = random() % 4;
            input += pick == 0 ? static_cast<char>('0' + random() % 10)
                   : pick == 1 ? "\x93\xfa"[k % 2]
                   : pick == 2 ? static_cast<char>('A' + random() % 26)
                               : static_cast<char>(random() % 256);
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        PalvixSymbols* list = nullptr;
        PalvixStatus status = palvix_encode_symbols(input.data(), input.size(), &options, &list);
        ListGuard guard{list};
        ++made[status];
        if (status != PALVIX_OK) {
            EXPECT_EQ(list, nullptr);
            EXPECT_TRUE(status == PALVIX_TOO_LONG || status == PALVIX_VERSION_TOO_SMALL ||
                        status == PALVIX_NOT_SHIFT_JIS || status == PALVIX_BAD_OPTION)
                << "status " << status;
            continue;
        }
        int32_t count = palvix_symbols_count(list);
        ASSERT_GE(count, 1);
        for (int32_t k = 0; k < count; ++k) {
            const PalvixSymbol* symbol = palvix_symbols_at(list, k);
            EXPECT_GE(palvix_symbol_version(symbol), options.min_version);
            EXPECT_LE(palvix_symbol_version(symbol), options.max_version);
            EXPECT_EQ(palvix_symbol_width(symbol), 4 * palvix_symbol_version(symbol) + 17);
            if (options.mask >= 0) { EXPECT_EQ(palvix_symbol_mask(symbol), options.mask); }
            size_t level = kStrength.find(palvix_symbol_level(symbol));
            ASSERT_NE(level, std::string::npos);
            if (options.boost) { EXPECT_GE(level, kStrength.find(options.level)); }
            else { EXPECT_EQ(palvix_symbol_level(symbol), options.level); }
            int32_t position = -1, total = -1;
            if (count > 1) {
                ASSERT_EQ(palvix_symbol_sequence(symbol, &position, &total, nullptr), 1);
                EXPECT_EQ(position, k);
                EXPECT_EQ(total, count);
            }
        }
    }
    EXPECT_GT(made[PALVIX_OK], 100);  // most trials make symbols, so the checks above ran
}
