// Micro QR and rMQR through the options of the in-memory interface, read
// back by zxing-cpp 3 (zxing-wasm): every Micro QR version at each level it
// allows and every rMQR size at M and H comes back as exactly its input with
// the version and level asked for and the size the symbol reports; and the
// options rMQR has beside them (ECI, GS1, FNC1 in second position, Kanji, a
// fixed height) are written as asked. The encoders' own tests cover their
// capacities; these are about the join.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "palvix.h"
#include "zxing_wasm.h"

namespace {

struct SymbolFree {
    void operator()(PalvixSymbol* symbol) const { palvix_symbol_free(symbol); }
};
using SymbolPtr = std::unique_ptr<PalvixSymbol, SymbolFree>;

// The rMQR sizes as zxing names them, in the order of their version numbers
// 1 to 32 (ISO/IEC 23941 Table 1, by height and then width).
std::vector<std::string> RmqrNames() {
    const struct {
        int32_t height;
        std::vector<int32_t> widths;
    } kSizes[] = {{7, {43, 59, 77, 99, 139}},     {9, {43, 59, 77, 99, 139}},
                  {11, {27, 43, 59, 77, 99, 139}}, {13, {27, 43, 59, 77, 99, 139}},
                  {15, {43, 59, 77, 99, 139}},    {17, {43, 59, 77, 99, 139}}};
    std::vector<std::string> names;
    for (const auto& size : kSizes)
        for (int32_t width : size.widths) names.push_back("R" + std::to_string(size.height) + "x" + std::to_string(width));
    return names;
}

struct Case {
    std::string name;
    std::string input;
    PalvixOptions options;
    const char* format;       // as zxing names it
    std::string version;      // as zxing names it, "" for the one the symbol reports
    std::string read;         // the bytes zxing gives
    const char* symbology;    // ]Q1 plain, ]Q2 ECI, ]Q3 GS1, ]Q5 FNC1 second
};

PalvixOptions Kind(int32_t kind, char level) {
    PalvixOptions options;
    EXPECT_EQ(PALVIX_OPTIONS_INIT(options), PALVIX_OK);
    options.kind = kind;
    options.level = level;
    return options;
}

PalvixOptions Changed(PalvixOptions options, const std::function<void(PalvixOptions&)>& change) {
    change(options);
    return options;
}

std::vector<Case> EveryVersionAndLevel() {
    std::vector<Case> cases;
    int32_t serial = 10000;  // a different five-digit input for every symbol, which M1 and R7x43-H still hold
    const struct {
        int32_t version;
        const char* levels;
    } kMicro[] = {{1, "L"}, {2, "LM"}, {3, "LM"}, {4, "LMQ"}};
    for (const auto& micro : kMicro)
        for (const char* level = micro.levels; *level != '\0'; ++level) {
            PalvixOptions options = Kind(PALVIX_KIND_MICRO_QR, *level);
            options.min_version = options.max_version = micro.version;
            std::string input = std::to_string(serial++);
            std::string version = "M" + std::to_string(micro.version);
            cases.push_back({version + "-" + *level, input, options, "MicroQRCode", version, input, "]Q1"});
        }
    std::vector<std::string> names = RmqrNames();
    for (int32_t version = 1; version <= 32; ++version)
        for (char level : {'M', 'H'}) {
            PalvixOptions options = Kind(PALVIX_KIND_RMQR, level);
            options.min_version = options.max_version = version;
            std::string input = std::to_string(serial++);
            cases.push_back({names[version - 1] + "-" + level, input, options, "RMQRCode", names[version - 1], input,
                             "]Q1"});
        }
    return cases;
}

std::vector<Case> TheOtherOptions() {
    const std::string utf8 = "Gr\xc3\xbc\xc3\x9f" "e";
    const std::string shiftJis = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語
    PalvixOptions rmqr = Kind(PALVIX_KIND_RMQR, 'M');
    PalvixOptions micro = Kind(PALVIX_KIND_MICRO_QR, 'L');
    return {
        {"rMQR, smallest area", "HELLO", rmqr, "RMQRCode", "R11x27", "HELLO", "]Q1"},
        {"rMQR, height 13 and width 43", "HELLO", Changed(rmqr, [](PalvixOptions& o) { o.rmqr_height = 13; o.rmqr_width = 43; }),
         "RMQRCode", "R13x43", "HELLO", "]Q1"},
        {"rMQR, height 17", "HELLO", Changed(rmqr, [](PalvixOptions& o) { o.rmqr_height = 17; }), "RMQRCode", "R17x43", "HELLO",
         "]Q1"},
        {"rMQR, version 10 and up", "HELLO", Changed(rmqr, [](PalvixOptions& o) { o.min_version = 10; }), "RMQRCode", "",
         "HELLO", "]Q1"},
        {"rMQR, ECI when needed", utf8, Changed(rmqr, [](PalvixOptions& o) { o.eci = PALVIX_ECI_UTF8_WHEN_NEEDED; }), "RMQRCode",
         "", utf8, "]Q2"},
        {"rMQR, ECI 3", "caf\xe9", Changed(rmqr, [](PalvixOptions& o) { o.eci = PALVIX_ECI_DESIGNATOR; o.eci_designator = 3; }),
         "RMQRCode", "", "caf\xe9", "]Q2"},
        {"rMQR, GS1", "0103453120000011\x1d" "10ABC", Changed(rmqr, [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_FIRST; }),
         "RMQRCode", "", "0103453120000011\x1d" "10ABC", "]Q3"},
        {"rMQR, FNC1 second", "AB-123",
         Changed(rmqr, [](PalvixOptions& o) { o.fnc1 = PALVIX_FNC1_SECOND; o.application_indicator = 37; }), "RMQRCode", "",
         "37AB-123", "]Q5"},
        {"rMQR, Kanji all", shiftJis, Changed(rmqr, [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_ALL; }), "RMQRCode", "",
         shiftJis, "]Q1"},
        {"rMQR, boost", "1", Changed(rmqr, [](PalvixOptions& o) { o.boost = 1; }), "RMQRCode", "R11x27", "1", "]Q1"},
        {"Micro QR, Kanji where shorter", shiftJis,
         Changed(micro, [](PalvixOptions& o) { o.kanji = PALVIX_KANJI_WHERE_SHORTER; o.segmentation = PALVIX_SEGMENTATION_SMALLEST; }),
         "MicroQRCode", "", shiftJis, "]Q1"},
        {"Micro QR, boost", "HELLO", Changed(micro, [](PalvixOptions& o) { o.boost = 1; }), "MicroQRCode", "M2", "HELLO", "]Q1"},
        {"Micro QR, M3 and up", "1", Changed(micro, [](PalvixOptions& o) { o.min_version = 3; }), "MicroQRCode", "M3", "1",
         "]Q1"},
        {"Micro QR, mask 3", "PALVIX", Changed(micro, [](PalvixOptions& o) { o.mask = 3; }), "MicroQRCode", "", "PALVIX", "]Q1"},
    };
}

TEST(KindsOptionsDecode, EveryVersionAndLevelAndOptionReadsBackAsAsked) {
    std::vector<Case> cases = EveryVersionAndLevel();
    for (Case& c : TheOtherOptions()) cases.push_back(std::move(c));
    std::vector<SymbolPtr> symbols;
    std::vector<oracle::ModuleRows> grids;
    for (const Case& c : cases) {
        PalvixSymbol* symbol = nullptr;
        ASSERT_EQ(palvix_encode_with_options(c.input.data(), c.input.size(), &c.options, &symbol), PALVIX_OK) << c.name;
        symbols.emplace_back(symbol);
        grids.push_back(oracle::RowsOf(symbol));
    }
    auto read = oracle::ReadWithZxingWasm(grids);
    ASSERT_EQ(read.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const PalvixSymbol* symbol = symbols[i].get();
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read[i].size(), 1u);
        const oracle::ZxingSymbol& got = read[i][0];
        EXPECT_EQ(got.format, c.format);
        EXPECT_EQ(got.bytes, c.read);
        // zxing names ECI in the ECI protocol form of the content, "]Q2\\000026...",
        // not in the identifier.
        bool eci = std::string(c.symbology) == "]Q2";
        EXPECT_EQ(got.symbologyIdentifier, eci ? "]Q1" : c.symbology);
        EXPECT_EQ(got.hasEci, eci);
        if (eci) {
            char designator[16];
            std::snprintf(designator, sizeof designator, "\\%06d",
                          c.options.eci == PALVIX_ECI_DESIGNATOR ? c.options.eci_designator : 26);
            EXPECT_EQ(got.bytesEci.substr(0, 10), "]Q2" + std::string(designator));
        }
        EXPECT_EQ(got.version, palvix_symbol_version_name(symbol));
        if (!c.version.empty()) { EXPECT_EQ(got.version, c.version); }
        EXPECT_EQ(got.ecLevel, std::string(1, palvix_symbol_level(symbol)));
        // The level asked for, unless boost raised it.
        if (c.options.boost == 0) { EXPECT_EQ(palvix_symbol_level(symbol), c.options.level); }
        EXPECT_GE(palvix_symbol_version(symbol), c.options.min_version);
        if (c.options.min_version == c.options.max_version) {
            EXPECT_EQ(palvix_symbol_version(symbol), c.options.min_version);
        }
        EXPECT_EQ(palvix_symbol_kind(symbol), c.options.kind);
        if (c.options.mask >= 0) { EXPECT_EQ(palvix_symbol_mask(symbol), c.options.mask); }
        // The size the symbol reports is the one its name says.
        char name[16];
        if (c.options.kind == PALVIX_KIND_RMQR) {
            std::snprintf(name, sizeof name, "R%dx%d", palvix_symbol_height(symbol), palvix_symbol_width(symbol));
            EXPECT_EQ(palvix_symbol_mask(symbol), 4);
            EXPECT_EQ(palvix_symbol_side(symbol), 0);
        } else {
            std::snprintf(name, sizeof name, "M%d", (palvix_symbol_width(symbol) - 9) / 2);
            EXPECT_EQ(palvix_symbol_height(symbol), palvix_symbol_width(symbol));
            EXPECT_EQ(palvix_symbol_side(symbol), palvix_symbol_width(symbol));
            EXPECT_GE(palvix_symbol_mask(symbol), 0);
            EXPECT_LE(palvix_symbol_mask(symbol), 3);
        }
        EXPECT_EQ(got.version, name);
    }
}

}  // namespace
