// The Micro QR and rMQR encoders' segmentation and their answers to what
// they cannot make: the fewest-bits segments against an exhaustive search,
// and a status of its own for every request refused.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

#include "encoder/kind_segmentation.h"
#include "encoder/micro_qr.h"
#include "encoder/micro_qr_tables.h"
#include "encoder/rmqr.h"
#include "encoder/rmqr_tables.h"

namespace {

bool InMode(KindMode mode, const std::string& text, size_t start, size_t length) {
    static const std::string kAlnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (size_t k = start; k < start + length; ++k) {
        unsigned char byte = static_cast<unsigned char>(text[k]);
        if (mode == KindMode::kNumeric && (byte < '0' || byte > '9')) return false;
        if (mode == KindMode::kAlnum && kAlnum.find(static_cast<char>(byte)) == std::string::npos) return false;
    }
    if (mode == KindMode::kKanji) {
        if (length % 2 != 0) return false;
        for (size_t k = start; k < start + length; k += 2)
            if (KanjiValue(reinterpret_cast<const uint8_t*>(text.data()) + k) < 0) return false;
    }
    return true;
}

// The fewest bits over every split of the text into segments and every mode
// for each segment, tried one by one.
int32_t ExhaustiveFewestBits(const std::string& text, const ModeFields& fields, bool kanji) {
    int32_t best = -1;
    std::function<void(size_t, int32_t)> extend = [&](size_t start, int32_t bits) {
        if (start == text.size()) {
            if (best < 0 || bits < best) best = bits;
            return;
        }
        for (size_t end = start + 1; end <= text.size(); ++end)
            for (KindMode mode : {KindMode::kNumeric, KindMode::kAlnum, KindMode::kByte, KindMode::kKanji}) {
                int32_t m = static_cast<int32_t>(mode) - 1;
                if (fields.countBits[m] == 0 || (mode == KindMode::kKanji && !kanji)) continue;
                if (!InMode(mode, text, start, end - start)) continue;
                int32_t chars = static_cast<int32_t>(mode == KindMode::kKanji ? (end - start) / 2 : end - start);
                if (chars >= (1 << fields.countBits[m])) continue;
                extend(end, bits + fields.indicatorBits + fields.countBits[m] + ModeDataBits(mode, chars));
            }
    };
    extend(0, 0);
    return best;
}

TEST(KindSegmentation, FewestBitsEqualTheExhaustiveSearch) {
    std::mt19937 random(2303);
    // Digits, capitals, lower case and the two bytes of a Shift-JIS Kanji.
    const std::string alphabet = "0123456789AZ:a\x93\x5f";
    const ModeFields fieldsOf[] = {kMicroVersions[1].fields, kMicroVersions[2].fields, kMicroVersions[3].fields,
                                   RmqrModeFields(kRmqrVersions[0]), RmqrModeFields(kRmqrVersions[31])};
    for (int32_t trial = 0; trial < 300; ++trial) {
        std::string text;
        size_t length = 1 + random() % 8;
        for (size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        for (const ModeFields& fields : fieldsOf)
            for (bool kanji : {false, true}) {
                Segmentation found = SegmentFewestBits(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                       fields, kanji, std::numeric_limits<int32_t>::max());
                SCOPED_TRACE(testing::Message() << '"' << text << "\" indicator " << fields.indicatorBits
                                                << (kanji ? " kanji" : ""));
                ASSERT_EQ(found.bits, ExhaustiveFewestBits(text, fields, kanji));
                if (found.bits < 0) continue;
                // A budget of exactly those bits still finds them, one bit less nothing.
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
                EXPECT_EQ(SegmentFewestBits(bytes, text.size(), fields, kanji, found.bits).bits, found.bits);
                EXPECT_EQ(SegmentFewestBits(bytes, text.size(), fields, kanji, found.bits - 1).bits, -1);
                int32_t bits = 0;
                size_t next = 0;
                for (const KindSegment& segment : found.segments) {
                    EXPECT_EQ(segment.start, next);
                    EXPECT_TRUE(InMode(segment.mode, text, segment.start, segment.length));
                    int32_t m = static_cast<int32_t>(segment.mode) - 1;
                    bits += fields.indicatorBits + fields.countBits[m] + ModeDataBits(segment.mode, SegmentChars(segment));
                    next = segment.start + segment.length;
                }
                EXPECT_EQ(next, text.size());
                EXPECT_EQ(bits, found.bits);
            }
    }
}

struct StatusCase {
    const char* name;
    bool rmqr;
    std::string input;
    char level;
    int32_t minVersion;
    int32_t maxVersion;
    int32_t mask;
    int32_t height;
    int32_t width;
    KindStatus status;
    int32_t eci = -1;
    int32_t fnc1 = 0;
    int32_t applicationIndicator = 0;
};

TEST(KindEncoders, EveryRefusalHasItsStatus) {
    const std::string digits36(36, '7');
    const std::string digits362(362, '7');
    const StatusCase cases[] = {
        {"Micro QR: no data", false, "", 'L', 0, 0, -1, 0, 0, KindStatus::kEmptyInput},
        {"Micro QR: no level H", false, "1", 'H', 0, 0, -1, 0, 0, KindStatus::kLevelNotAllowed},
        {"Micro QR: Q only in M4", false, "1", 'Q', 1, 3, -1, 0, 0, KindStatus::kLevelNotAllowed},
        {"Micro QR: M1 has level L only", false, "1", 'M', 1, 1, -1, 0, 0, KindStatus::kLevelNotAllowed},
        {"Micro QR: 36 digits", false, digits36, 'L', 0, 0, -1, 0, 0, KindStatus::kTooLong},
        {"Micro QR: letters in M1", false, "A", 'L', 1, 1, -1, 0, 0, KindStatus::kTooLong},
        {"Micro QR: bytes in M2", false, "a", 'L', 2, 2, -1, 0, 0, KindStatus::kTooLong},
        {"Micro QR: version 5", false, "1", 'L', 0, 5, -1, 0, 0, KindStatus::kVersionOutOfRange},
        {"Micro QR: version -1", false, "1", 'L', -1, 0, -1, 0, 0, KindStatus::kVersionOutOfRange},
        {"Micro QR: bounds crossed", false, "1", 'L', 3, 2, -1, 0, 0, KindStatus::kBadOption},
        {"Micro QR: mask 4", false, "1", 'L', 0, 0, 4, 0, 0, KindStatus::kBadOption},
        {"Micro QR: an rMQR size", false, "1", 'L', 0, 0, -1, 7, 0, KindStatus::kBadOption},
        {"Micro QR: level X", false, "1", 'X', 0, 0, -1, 0, 0, KindStatus::kBadOption},
        {"rMQR: no data", true, "", 'M', 0, 0, -1, 0, 0, KindStatus::kEmptyInput},
        {"rMQR: no level L", true, "1", 'L', 0, 0, -1, 0, 0, KindStatus::kLevelNotAllowed},
        {"rMQR: no level Q", true, "1", 'Q', 0, 0, -1, 0, 0, KindStatus::kLevelNotAllowed},
        {"rMQR: 362 digits", true, digits362, 'M', 0, 0, -1, 0, 0, KindStatus::kTooLong},
        {"rMQR: 6 bytes in R7x43", true, "abcdef", 'M', 0, 0, -1, 7, 43, KindStatus::kTooLong},
        {"rMQR: version 33", true, "1", 'M', 33, 0, -1, 0, 0, KindStatus::kVersionOutOfRange},
        {"rMQR: height 8", true, "1", 'M', 0, 0, -1, 8, 0, KindStatus::kBadOption},
        {"rMQR: no R7x27", true, "1", 'M', 0, 0, -1, 7, 27, KindStatus::kBadOption},
        {"rMQR: mask 3", true, "1", 'M', 0, 0, 3, 0, 0, KindStatus::kBadOption},
        {"rMQR: bounds crossed", true, "1", 'M', 9, 8, -1, 0, 0, KindStatus::kBadOption},
        {"Micro QR: no ECI", false, "1", 'L', 0, 0, -1, 0, 0, KindStatus::kBadOption, 26},
        {"Micro QR: no FNC1", false, "1", 'L', 0, 0, -1, 0, 0, KindStatus::kBadOption, -1, 1},
        {"rMQR: ECI 1000000", true, "1", 'M', 0, 0, -1, 0, 0, KindStatus::kBadOption, 1000000},
        {"rMQR: FNC1 3", true, "1", 'M', 0, 0, -1, 0, 0, KindStatus::kBadOption, -1, 3},
        {"rMQR: application indicator 137", true, "1", 'M', 0, 0, -1, 0, 0, KindStatus::kBadOption, -1, 2, 137},
        {"rMQR: application indicator alone", true, "1", 'M', 0, 0, -1, 0, 0, KindStatus::kBadOption, -1, 1, 5},
        {"rMQR: ECI does not fit R7x43", true, "abcde", 'M', 0, 0, -1, 7, 43, KindStatus::kTooLong, 3},
    };
    for (const StatusCase& c : cases) {
        KindRequest request;
        request.data = reinterpret_cast<const uint8_t*>(c.input.data());
        request.length = c.input.size();
        request.level = c.level;
        request.minVersion = c.minVersion;
        request.maxVersion = c.maxVersion;
        request.mask = c.mask;
        request.rmqrHeight = c.height;
        request.rmqrWidth = c.width;
        request.eci = c.eci;
        request.fnc1 = c.fnc1;
        request.applicationIndicator = c.applicationIndicator;
        KindSymbol symbol;
        KindStatus status = c.rmqr ? EncodeRmqr(request, &symbol) : EncodeMicroQr(request, &symbol);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_TRUE(symbol.modules.empty()) << c.name;
    }
}

TEST(KindEncoders, RmqrTakesTheSmallestAreaThatHoldsTheData) {
    // 6 bytes at M: R7x43 holds 5, R11x27 (297 modules) 6, R7x59 (413) 11.
    const std::string input = "abcdef";
    KindRequest request;
    request.data = reinterpret_cast<const uint8_t*>(input.data());
    request.length = input.size();
    KindSymbol symbol;
    ASSERT_EQ(EncodeRmqr(request, &symbol), KindStatus::kEncoded);
    EXPECT_EQ(symbol.version, "R11x27");
    request.rmqrHeight = 7;
    ASSERT_EQ(EncodeRmqr(request, &symbol), KindStatus::kEncoded);
    EXPECT_EQ(symbol.version, "R7x59");
    request.rmqrHeight = 0;
    request.rmqrWidth = 43;
    ASSERT_EQ(EncodeRmqr(request, &symbol), KindStatus::kEncoded);
    EXPECT_EQ(symbol.version, "R9x43");
    EXPECT_EQ(symbol.width, 43);
    EXPECT_EQ(symbol.height, 9);
    EXPECT_EQ(symbol.modules.size(), 9u * 43u);
}

}  // namespace
