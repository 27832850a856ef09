// The options of the in-memory interface, settled by peers: zxing-cpp 3
// (zxing-wasm) reads every symbol back to exactly the bytes meant, with the
// version, level, symbology identifier and sequence fields asked for;
// Nayuki's qrcodegen builds the same modules at a fixed version and mask;
// and the smallest segmentation never takes more bits, nor a larger version,
// than libqrencode's own choice of modes.
#include <gtest/gtest.h>
#include <qrcodegen.hpp>
#include <qrencode.h>

#include <functional>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "palvix.h"
#include "zxing_wasm.h"

// libqrencode's own mode selection and bit count: exported by the library,
// though its header leaves them out.
extern "C" int Split_splitStringToQRinput(const char* string, QRinput* input, QRencodeMode hint,
                                          int casesensitive);
extern "C" int QRinput_estimateBitStreamSize(QRinput* input, int version);

namespace {

struct ListFree {
    void operator()(PalvixSymbols* list) const { palvix_symbols_free(list); }
};
using ListPtr = std::unique_ptr<PalvixSymbols, ListFree>;

PalvixOptions Defaults() {
    PalvixOptions options;
    EXPECT_EQ(PALVIX_OPTIONS_INIT(options), PALVIX_OK);
    return options;
}

ListPtr EncodeList(const std::string& input, const PalvixOptions& options) {
    PalvixSymbols* list = nullptr;
    EXPECT_EQ(palvix_encode_symbols(input.data(), input.size(), &options, &list), PALVIX_OK);
    return ListPtr(list);
}

const std::string kUtf8 = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln, \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0";
const std::string kShiftJis = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8e\x9a";  // 日本語の文字

TEST(OptionsDecode, EveryOptionReadsBackAsAsked) {
    struct Case {
        const char* name;
        std::string input;
        std::function<void(PalvixOptions&)> change;
        std::string read;        // the bytes zxing gives
        const char* symbology;   // ]Q1 plain, ]Q2 ECI (in the ECI protocol form), ]Q3 GS1, ]Q5 FNC1 second
        int32_t version;         // 0: the one the symbol reports
        char level;              // 0: the one the symbol reports
    };
    std::string longText;
    for (int32_t i = 0; i < 700; ++i) longText += static_cast<char>(i % 3 == 0 ? '0' + i % 10 : 'a' + i % 26);
    std::string binary;
    for (int32_t i = 0; i < 256; ++i) binary += static_cast<char>(i);
    const Case cases[] = {
        {"defaults", "HELLO WORLD", [](PalvixOptions&) {}, "HELLO WORLD", "]Q1", 1, 'M'},
        {"level H", "hello", [](PalvixOptions& o) { o.level = 'H'; }, "hello", "]Q1", 1, 'H'},
        {"smallest, mixed", "ABC123456789def" + binary, [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_SMALLEST; },
         "ABC123456789def" + binary, "]Q1", 0, 0},
        {"smallest, long mixed", longText, [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_SMALLEST; }, longText, "]Q1", 0, 0},
        {"bytes only", "0123456789", [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_BYTES; }, "0123456789", "]Q1", 1, 'M'},
        {"ECI when needed, UTF-8", kUtf8, [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8_WHEN_NEEDED; }, kUtf8, "]Q2", 0, 'M'},
        {"ECI when needed, ASCII", "plain", [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8_WHEN_NEEDED; }, "plain", "]Q1", 1, 'M'},
        {"ECI when needed, not UTF-8", "caf\xe9", [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8_WHEN_NEEDED; }, "caf\xe9", "]Q1", 1, 'M'},
        {"ECI always", "plain", [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8; }, "plain", "]Q2", 1, 'M'},
        {"ECI 3 (8 bits)", "caf\xe9", [](PalvixOptions& o) { o.eci = PALVIX_ECI_DESIGNATOR; o.eci_designator = 3; }, "caf\xe9", "]Q2", 1, 'M'},
        {"ECI 899 (16 bits)", binary, [](PalvixOptions& o) { o.eci = PALVIX_ECI_DESIGNATOR; o.eci_designator = 899; }, binary, "]Q2", 0, 'M'},
        {"kanji all", kShiftJis, [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_ALL; }, kShiftJis, "]Q1", 1, 'M'},
        {"kanji where shorter", "ORDER 42: " + kShiftJis + kShiftJis,
         [](PalvixOptions& o) { o.segmentation = PALVIX_SEGMENTATION_SMALLEST; o.kanji = PALVIX_KANJI_WHERE_SHORTER; },
         "ORDER 42: " + kShiftJis + kShiftJis, "]Q1", 0, 'M'},
        {"fixed version 10", "hello", [](PalvixOptions& o) { o.min_version = o.max_version = 10; }, "hello", "]Q1", 10, 'M'},
        {"version 27 and up", "hello", [](PalvixOptions& o) { o.min_version = 27; }, "hello", "]Q1", 27, 'M'},
        {"fixed mask", "hello", [](PalvixOptions& o) { o.mask = 6; }, "hello", "]Q1", 1, 'M'},
        {"boost", "HELLO", [](PalvixOptions& o) { o.level = 'L'; o.boost = 1; }, "HELLO", "]Q1", 1, 'H'},
        {"boost at a fixed version", std::string(60, 'x'),
         [](PalvixOptions& o) { o.level = 'L'; o.boost = 1; o.min_version = o.max_version = 5; }, std::string(60, 'x'), "]Q1", 5, 'Q'},
        {"GS1", "01034531200000111719112510ABCD1234", [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_FIRST; },
         "01034531200000111719112510ABCD1234", "]Q3", 0, 'M'},
        {"GS1 with separator and percent", "10ABC%1\x1d" "2112345678",
         [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_FIRST; o.segmentation = PALVIX_SEGMENTATION_SMALLEST; },
         "10ABC%1\x1d" "2112345678", "]Q3", 0, 'M'},
        {"FNC1 second, digits", "AB-123", [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_SECOND; o.application_indicator = 37; },
         "37AB-123", "]Q5", 0, 'M'},
        {"FNC1 second, letter", "text", [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_SECOND; o.application_indicator = 'a' + 100; },
         "atext", "]Q5", 0, 'M'},
    };
    std::vector<oracle::ModuleRows> grids;
    std::vector<ListPtr> lists;
    std::vector<PalvixOptions> options;
    for (const Case& c : cases) {
        options.push_back(Defaults());
        c.change(options.back());
        lists.push_back(EncodeList(c.input, options.back()));
        ASSERT_NE(lists.back(), nullptr) << c.name;
        ASSERT_EQ(palvix_symbols_count(lists.back().get()), 1) << c.name;
        grids.push_back(oracle::RowsOf(palvix_symbols_at(lists.back().get(), 0)));
    }
    auto read = oracle::ReadWithZxingWasm(grids);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const PalvixSymbol* symbol = palvix_symbols_at(lists[i].get(), 0);
        ASSERT_EQ(read[i].size(), 1u);
        const oracle::ZxingSymbol& got = read[i][0];
        EXPECT_EQ(got.format, "QRCode");
        EXPECT_EQ(got.bytes, c.read);
        EXPECT_EQ(got.version, std::to_string(palvix_symbol_version(symbol)));
        EXPECT_EQ(got.ecLevel, std::string(1, palvix_symbol_level(symbol)));
        if (c.version != 0) { EXPECT_EQ(palvix_symbol_version(symbol), c.version); }
        if (c.level != 0) { EXPECT_EQ(palvix_symbol_level(symbol), c.level); }
        EXPECT_EQ(got.sequenceSize, -1);
        // zxing names ECI in the ECI protocol form of the content, "]Q2\\000026...",
        // not in the identifier.
        int32_t eci = -1;
        if (options[i].eci == PALVIX_ECI_UTF8 || (options[i].eci == PALVIX_ECI_UTF8_WHEN_NEEDED && c.symbology[2] == '2'))
            eci = 26;
        if (options[i].eci == PALVIX_ECI_DESIGNATOR) eci = options[i].eci_designator;
        EXPECT_EQ(got.hasEci, eci >= 0);
        if (eci >= 0) {
            char designator[16];
            std::snprintf(designator, sizeof designator, "\\%06d", eci);
            EXPECT_EQ(got.bytesEci.substr(0, 10), "]Q2" + std::string(designator));
            EXPECT_EQ(got.symbologyIdentifier, "]Q1");
        } else {
            EXPECT_EQ(got.symbologyIdentifier, c.symbology);
        }
    }
}

TEST(OptionsDecode, StructuredAppendReadsBackAsItsSequence) {
    struct Case {
        const char* name;
        std::string input;
        std::function<void(PalvixOptions&)> change;
        int32_t symbols;
    };
    std::string text;
    for (int32_t i = 0; i < 1000; ++i) text += static_cast<char>('a' + i * 7 % 26);
    std::string utf8;
    while (utf8.size() < 300) utf8 += kUtf8;
    const Case cases[] = {
        {"bytes over version 5", text, [](PalvixOptions& o) { o.max_version = 5; }, 13},
        {"sixteen symbols", text.substr(0, 16 * 12), [](PalvixOptions& o) { o.min_version = o.max_version = 1; }, 16},
        {"UTF-8 with ECI in every part", utf8,
         [](PalvixOptions& o) { o.max_version = 4; o.eci = PALVIX_ECI_UTF8_WHEN_NEEDED; o.level = 'H'; }, 0},
        {"smallest segments", text + "0123456789012345678901234567890",
         [](PalvixOptions& o) { o.max_version = 9; o.segmentation = PALVIX_SEGMENTATION_SMALLEST; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalvixOptions options = Defaults();
        options.structured_append = 1;
        c.change(options);
        ListPtr list = EncodeList(c.input, options);
        ASSERT_NE(list, nullptr);
        int32_t count = palvix_symbols_count(list.get());
        if (c.symbols != 0) { EXPECT_EQ(count, c.symbols); }
        EXPECT_GT(count, 1);
        std::vector<oracle::ModuleRows> grids;
        for (int32_t k = 0; k < count; ++k) grids.push_back(oracle::RowsOf(palvix_symbols_at(list.get(), k)));
        auto read = oracle::ReadWithZxingWasm(grids);
        uint8_t parity = 0;
        for (char ch : c.input) parity ^= static_cast<uint8_t>(ch);
        std::string joined;
        for (int32_t k = 0; k < count; ++k) {
            SCOPED_TRACE(testing::Message() << "symbol " << k);
            ASSERT_EQ(read[static_cast<size_t>(k)].size(), 1u);
            const oracle::ZxingSymbol& got = read[static_cast<size_t>(k)][0];
            const PalvixSymbol* symbol = palvix_symbols_at(list.get(), k);
            EXPECT_EQ(got.sequenceSize, count);
            EXPECT_EQ(got.sequenceIndex, k);
            EXPECT_EQ(got.sequenceId, std::to_string(parity));
            EXPECT_EQ(got.version, std::to_string(palvix_symbol_version(symbol)));
            EXPECT_LE(palvix_symbol_version(symbol), options.max_version);
            EXPECT_EQ(got.ecLevel, std::string(1, options.level));
            if (options.eci != PALVIX_ECI_NONE) { EXPECT_EQ(got.bytesEci.substr(0, 10), "]Q2\\000026"); }
            joined += got.bytes;
        }
        EXPECT_EQ(joined, c.input);
    }
}

// Our modules at a fixed version and mask equal qrcodegen's for the same
// segments, level, version and mask.
TEST(OptionsDecode, FixedMaskModulesEqualQrcodegens) {
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    struct Case {
        std::string input;
        std::function<void(PalvixOptions&)> change;
        std::vector<QrSegment> segments;
        int32_t version;
        char level;
    };
    std::vector<uint8_t> utf8Bytes(kUtf8.begin(), kUtf8.end());
    const Case cases[] = {
        {"HELLO WORLD", [](PalvixOptions&) {}, {QrSegment::makeAlphanumeric("HELLO WORLD")}, 1, 'Q'},
        {"0123456789", [](PalvixOptions&) {}, {QrSegment::makeNumeric("0123456789")}, 7, 'L'},
        {kUtf8, [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8; }, {QrSegment::makeEci(26), QrSegment::makeBytes(utf8Bytes)}, 5, 'H'},
    };
    auto levelOf = [](char level) {
        switch (level) {
            case 'L': return QrCode::Ecc::LOW;
            case 'Q': return QrCode::Ecc::QUARTILE;
            case 'H': return QrCode::Ecc::HIGH;
            default: return QrCode::Ecc::MEDIUM;
        }
    };
    for (const Case& c : cases)
        for (int32_t mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(testing::Message() << c.input << " mask " << mask);
            PalvixOptions options = Defaults();
            c.change(options);
            options.level = c.level;
            options.min_version = options.max_version = c.version;
            options.mask = mask;
            PalvixSymbol* symbol = nullptr;
            ASSERT_EQ(palvix_encode_with_options(c.input.data(), c.input.size(), &options, &symbol), PALVIX_OK);
            QrCode reference = QrCode::encodeSegments(c.segments, levelOf(c.level), c.version, c.version, mask, false);
            ASSERT_EQ(reference.getSize(), palvix_symbol_width(symbol));
            EXPECT_EQ(palvix_symbol_mask(symbol), mask);
            int32_t differing = 0;
            for (int32_t y = 0; y < reference.getSize(); ++y)
                for (int32_t x = 0; x < reference.getSize(); ++x)
                    if (reference.getModule(x, y) != (palvix_symbol_module(symbol, x, y) != 0)) ++differing;
            EXPECT_EQ(differing, 0);
            palvix_symbol_free(symbol);
        }
}

// Random mixed text (no zero byte, which libqrencode's strings cannot hold):
// our smallest segments never take more bits at any version group, nor a
// larger version, than libqrencode's modes, and take fewer bits on some.
TEST(OptionsDecode, SmallestSegmentationNeverLosesToLibqrencode) {
    std::mt19937 random(3107);
    const std::string pools[] = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:", "abcdefghijklmnopqrstuvwxyz#!?&",
                                 "\x93\xfa\x96\x7b\x8c\xea"};
    int32_t fewerBits = 0, smallerVersion = 0;
    for (int32_t trial = 0; trial < 300; ++trial) {
        std::string input;
        int32_t length = 5 + static_cast<int32_t>(random() % 400);
        while (static_cast<int32_t>(input.size()) < length) {
            int32_t pool = static_cast<int32_t>(random() % 4);
            int32_t run = 1 + static_cast<int32_t>(random() % 14);
            for (int32_t k = 0; k < run; ++k) {
                if (pool == 3) input += pools[3].substr(2 * (random() % 3), 2);
                else input += pools[pool][random() % pools[pool].size()];
            }
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const int32_t kGroupVersions[3] = {1, 10, 27};
        for (bool kanji : {false, true}) {
            QRinput* theirs = QRinput_new2(0, QR_ECLEVEL_L);
            ASSERT_NE(theirs, nullptr);
            ASSERT_EQ(Split_splitStringToQRinput(input.c_str(), theirs, kanji ? QR_MODE_KANJI : QR_MODE_8, 1), 0);
            PalvixOptions options = Defaults();
            options.level = 'L';
            options.segmentation = PALVIX_SEGMENTATION_SMALLEST;
            if (kanji) options.kanji = PALVIX_KANJI_WHERE_SHORTER;
            for (int32_t version : kGroupVersions) {
                options.min_version = options.max_version = 40;
                PalvixSymbol* symbol = nullptr;
                ASSERT_EQ(palvix_encode_with_options(input.data(), input.size(), &options, &symbol), PALVIX_OK);
                palvix_symbol_free(symbol);
                int32_t ours = 0;
                options.min_version = version;
                // our bits at the group: from the segments we report
                options.max_version = version == 1 ? 9 : version == 10 ? 26 : 40;
                PalvixSymbol* inGroup = nullptr;
                PalvixStatus status = palvix_encode_with_options(input.data(), input.size(), &options, &inGroup);
                if (status != PALVIX_OK) continue;  // the input does not fit this group
                const int32_t kCountBits[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
                int32_t group = version == 1 ? 0 : version == 10 ? 1 : 2;
                for (int32_t k = 0; k < palvix_symbol_segment_count(inGroup); ++k) {
                    int32_t mode = 0, n = 0;
                    palvix_symbol_segment(inGroup, k, &mode, &n);
                    switch (mode) {
                        case PALVIX_MODE_NUMERIC: ours += 4 + kCountBits[group][0] + 10 * (n / 3) + (n % 3 == 0 ? 0 : n % 3 == 1 ? 4 : 7); break;
                        case PALVIX_MODE_ALPHANUMERIC: ours += 4 + kCountBits[group][1] + 11 * (n / 2) + 6 * (n % 2); break;
                        case PALVIX_MODE_BYTE: ours += 4 + kCountBits[group][2] + 8 * n; break;
                        default: ours += 4 + kCountBits[group][3] + 13 * n; break;
                    }
                }
                palvix_symbol_free(inGroup);
                int32_t theirBits = QRinput_estimateBitStreamSize(theirs, version);
                EXPECT_LE(ours, theirBits) << "version group of " << version << (kanji ? " with Kanji" : "");
                if (ours < theirBits) ++fewerBits;
            }
            QRcode* their = QRcode_encodeInput(theirs);
            ASSERT_NE(their, nullptr);
            options.min_version = 1;
            options.max_version = 40;
            PalvixSymbol* symbol = nullptr;
            ASSERT_EQ(palvix_encode_with_options(input.data(), input.size(), &options, &symbol), PALVIX_OK);
            EXPECT_LE(palvix_symbol_version(symbol), their->version);
            if (palvix_symbol_version(symbol) < their->version) ++smallerVersion;
            palvix_symbol_free(symbol);
            QRcode_free(their);
            QRinput_free(theirs);
        }
    }
    EXPECT_GT(fewerBits, 0);
    RecordProperty("smaller_versions", smallerVersion);
}

}  // namespace
