// zxing-cpp 3 (zxing-wasm) reads our Micro QR and rMQR symbols back: every
// Micro QR version at every level it allows, with numeric, alphanumeric and
// byte inputs at the capacity of ISO/IEC 18004 Table 7 and one character
// under; each of the four Micro QR masks; every one of the 32 rMQR sizes at
// levels M and H, filled to the last byte. The decoder names the version and
// level it read; the mask it does not report is checked on the modules.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <string>
#include <vector>

#include "encoder/micro_qr.h"
#include "encoder/rmqr.h"
#include "oracle_support.h"
#include "zxing_wasm.h"

namespace {

oracle::ModuleRows RowsOf(const KindSymbol& symbol) {
    oracle::ModuleRows rows;
    for (int32_t y = 0; y < symbol.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < symbol.width; ++x) row += symbol.modules[y * symbol.width + x] ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

KindRequest RequestFor(const std::string& input, char level) {
    KindRequest request;
    request.data = reinterpret_cast<const uint8_t*>(input.data());
    request.length = input.size();
    request.level = level;
    return request;
}

// Micro QR capacities in characters, ISO/IEC 18004:2015 Table 7 (0: the
// version has no such mode). M1 has error detection only, listed as L.
struct MicroCapacity {
    int32_t version;
    char level;
    int32_t numeric;
    int32_t alnum;
    int32_t bytes;
};
constexpr MicroCapacity kMicroCapacities[] = {
    {1, 'L', 5, 0, 0},    {2, 'L', 10, 6, 0},   {2, 'M', 8, 5, 0},   {3, 'L', 23, 14, 9},
    {3, 'M', 18, 11, 7},  {4, 'L', 35, 21, 15}, {4, 'M', 30, 18, 13}, {4, 'Q', 21, 13, 9},
};

int32_t CapacityOf(const MicroCapacity& row, oracle::InputKind kind) {
    switch (kind) {
        case oracle::InputKind::kNumeric: return row.numeric;
        case oracle::InputKind::kAlnum: return row.alnum;
        default: return row.bytes;
    }
}

// The smallest version whose Table 7 capacity at the level holds count
// characters of the kind.
int32_t SmallestMicroVersion(char level, oracle::InputKind kind, int32_t count) {
    for (const MicroCapacity& row : kMicroCapacities)
        if (row.level == level && CapacityOf(row, kind) >= count) return row.version;
    return 0;
}

struct Made {
    std::string input;
    KindSymbol symbol;
};

// Every symbol must come back as exactly its input, version and level; with
// unseen given, a symbol in which zxing finds nothing is listed there instead.
void ExpectReadBack(const std::vector<Made>& made, const char* format, std::vector<size_t>* unseen = nullptr) {
    std::vector<oracle::ModuleRows> grids;
    for (const Made& m : made) grids.push_back(RowsOf(m.symbol));
    std::vector<std::vector<oracle::ZxingSymbol>> read = oracle::ReadWithZxingWasm(grids);
    ASSERT_EQ(read.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const KindSymbol& symbol = made[i].symbol;
        std::string segments;
        for (const auto& [mode, chars] : symbol.segments)
            segments.append(1, ' ').append(std::to_string(static_cast<int32_t>(mode))).append(1, ':').append(std::to_string(chars));
        SCOPED_TRACE(testing::Message() << symbol.version << "-" << symbol.level << " mask " << symbol.mask
                                        << ", " << testing::PrintToString(made[i].input) << ", segments" << segments);
        if (unseen != nullptr && read[i].empty()) {
            unseen->push_back(i);
            continue;
        }
        ASSERT_EQ(read[i].size(), 1u);
        EXPECT_EQ(read[i][0].format, format);
        EXPECT_EQ(read[i][0].version, symbol.version);
        EXPECT_EQ(read[i][0].ecLevel, std::string(1, symbol.level));
        EXPECT_EQ(read[i][0].symbologyIdentifier, "]Q1");
        EXPECT_EQ(read[i][0].bytes, made[i].input);
    }
}

TEST(MicroQrDecode, EveryVersionLevelAndModeAtCapacityAndOneUnder) {
    std::mt19937 random(2301);
    std::vector<Made> made;
    for (const MicroCapacity& row : kMicroCapacities)
        for (oracle::InputKind kind : {oracle::InputKind::kNumeric, oracle::InputKind::kAlnum, oracle::InputKind::kBytes}) {
            int32_t capacity = CapacityOf(row, kind);
            if (capacity == 0) continue;
            for (int32_t length : {capacity, capacity - 1}) {
                SCOPED_TRACE(testing::Message() << "M" << row.version << "-" << row.level << " "
                                                << oracle::KindName(kind) << " " << length);
                std::string input = oracle::RandomInput(kind, length, random);
                KindRequest request = RequestFor(input, row.level);
                request.minVersion = row.version;
                request.maxVersion = row.version;
                Made m{input, {}};
                ASSERT_EQ(EncodeMicroQr(request, &m.symbol), KindStatus::kEncoded);
                EXPECT_EQ(m.symbol.versionNumber, row.version);
                made.push_back(m);

                // Free to choose, the encoder takes the smallest version that
                // holds the input.
                KindSymbol smallest;
                ASSERT_EQ(EncodeMicroQr(RequestFor(input, row.level), &smallest), KindStatus::kEncoded);
                EXPECT_EQ(smallest.versionNumber, SmallestMicroVersion(row.level, kind, length));

                // One character more does not fit the version.
                if (length == capacity) {
                    std::string longer = input + input.substr(0, 1);
                    KindRequest over = RequestFor(longer, row.level);
                    over.minVersion = row.version;
                    over.maxVersion = row.version;
                    KindSymbol unused;
                    EXPECT_EQ(EncodeMicroQr(over, &unused), KindStatus::kTooLong);
                }
            }
        }
    ExpectReadBack(made, "MicroQRCode");
}

// The evaluation of ISO/IEC 18004:2015 7.8.3.2, written out on the modules:
// dark modules of the right and the bottom edge (the timing module of each
// left out), 16 times the smaller plus the larger.
int32_t EdgeScore(const KindSymbol& symbol) {
    int32_t side = symbol.width;
    int32_t right = 0;
    int32_t bottom = 0;
    for (int32_t k = 1; k < side; ++k) {
        right += symbol.modules[k * side + side - 1];
        bottom += symbol.modules[(side - 1) * side + k];
    }
    return std::min(right, bottom) * 16 + std::max(right, bottom);
}

TEST(MicroQrDecode, EachForcedMaskReadsBackAndTheChoiceScoresHighest) {
    struct Case {
        const char* input;
        char level;
    };
    const Case cases[] = {{"31415", 'L'}, {"HELLO", 'M'}, {"0123456789AB", 'L'}, {"Micro QR!", 'L'},
                          {"a\x01\xff", 'Q'}, {"2718281828", 'M'}};
    std::vector<Made> made;
    for (const Case& c : cases) {
        std::string input = c.input;
        SCOPED_TRACE(input);
        KindSymbol chosen;
        ASSERT_EQ(EncodeMicroQr(RequestFor(input, c.level), &chosen), KindStatus::kEncoded);
        int32_t bestScore = -1;
        int32_t bestMask = -1;
        for (int32_t mask = 0; mask < 4; ++mask) {
            KindRequest request = RequestFor(input, c.level);
            request.mask = mask;
            Made m{input, {}};
            ASSERT_EQ(EncodeMicroQr(request, &m.symbol), KindStatus::kEncoded);
            EXPECT_EQ(m.symbol.mask, mask);
            EXPECT_EQ(m.symbol.version, chosen.version);
            int32_t score = EdgeScore(m.symbol);
            if (score > bestScore) {
                bestScore = score;
                bestMask = mask;
            }
            if (mask == chosen.mask) {
                EXPECT_EQ(m.symbol.modules, chosen.modules);
            }
            for (const Made& other : made) {
                if (other.input == input) {
                    EXPECT_NE(other.symbol.modules, m.symbol.modules);
                }
            }
            made.push_back(m);
        }
        EXPECT_EQ(chosen.mask, bestMask);
    }
    ExpectReadBack(made, "MicroQRCode");
}

// Byte capacity per size and level, ISO/IEC 23941:2022 Table 6, in the
// order of the version numbers.
constexpr std::pair<int32_t, int32_t> kRmqrByteCapacity[32] = {
    {5, 2},   {11, 6},  {19, 9},  {27, 13},  {42, 22}, {11, 6},  {20, 10}, {30, 16},
    {40, 20}, {61, 31}, {6, 4},   {18, 10},  {30, 14}, {41, 21}, {55, 27}, {82, 40},
    {11, 6},  {26, 12}, {36, 18}, {51, 27},  {71, 33}, {104, 52}, {31, 13}, {46, 24},
    {65, 29}, {86, 46}, {125, 67}, {37, 19}, {54, 26}, {76, 36}, {98, 54}, {150, 74},
};

// Bytes from 0x80 up: nothing but byte mode can carry them.
std::string HighBytes(size_t length, std::mt19937& random) {
    std::string bytes;
    for (size_t k = 0; k < length; ++k) bytes += static_cast<char>(0x80 + random() % 0x80);
    return bytes;
}

TEST(RmqrDecode, EverySizeAtLevelsMAndHAtItsByteCapacityAndOneUnder) {
    std::mt19937 random(2302);
    std::vector<Made> made;
    for (int32_t version = 1; version <= 32; ++version)
        for (char level : {'M', 'H'}) {
            SCOPED_TRACE(testing::Message() << RmqrVersionName(version) << "-" << level);
            int32_t capacity = level == 'M' ? kRmqrByteCapacity[version - 1].first : kRmqrByteCapacity[version - 1].second;
            std::string full = HighBytes(static_cast<size_t>(capacity) + 1, random);
            for (int32_t length : {capacity + 1, capacity, capacity - 1}) {
                std::string input = full.substr(0, static_cast<size_t>(length));
                KindRequest request = RequestFor(input, level);
                request.minVersion = version;
                request.maxVersion = version;
                Made m{input, {}};
                KindStatus status = EncodeRmqr(request, &m.symbol);
                if (length > capacity) {
                    EXPECT_EQ(status, KindStatus::kTooLong);
                    continue;
                }
                ASSERT_EQ(status, KindStatus::kEncoded);
                EXPECT_EQ(m.symbol.version, RmqrVersionName(version));
                EXPECT_EQ(m.symbol.mask, kRmqrMask);
                made.push_back(m);
            }
        }
    ExpectReadBack(made, "RMQRCode");
}

// Mixed inputs, as long as each size takes at level M, in several segments.
TEST(RmqrDecode, EverySizeFilledWithMixedSegments) {
    std::mt19937 random(2304);
    std::vector<Made> made;
    for (int32_t version = 1; version <= 32; ++version) {
        SCOPED_TRACE(RmqrVersionName(version));
        std::string pool = oracle::RandomInput(oracle::InputKind::kMixed, 400, random);
        size_t longest = 0;
        KindSymbol symbol;
        for (size_t length = 1; length <= pool.size(); ++length) {
            std::string prefix = pool.substr(0, length);
            KindRequest request = RequestFor(prefix, 'M');
            request.minVersion = version;
            request.maxVersion = version;
            if (EncodeRmqr(request, &symbol) != KindStatus::kEncoded) break;
            longest = length;
        }
        ASSERT_GT(longest, 0u);
        Made m{pool.substr(0, longest), {}};
        KindRequest request = RequestFor(m.input, 'M');
        request.minVersion = version;
        request.maxVersion = version;
        ASSERT_EQ(EncodeRmqr(request, &m.symbol), KindStatus::kEncoded);
        made.push_back(m);
    }
    ExpectReadBack(made, "RMQRCode");
}

// Shift-JIS text in Kanji segments (13 bits a character) comes back as the
// same bytes.
TEST(KindDecode, KanjiSegmentsReadBackAsTheirShiftJisBytes) {
    // Two full-width letters, four ASCII digits and two kanji, in Shift-JIS.
    const std::string text = "\x82\x71\x82\x71" "2024" "\x8c\xbe\x8c\xea";
    std::vector<Made> micro;
    std::vector<Made> rmqr;
    for (bool isRmqr : {false, true}) {
        KindRequest request = RequestFor(text, 'M');
        request.kanji = true;
        Made m{text, {}};
        ASSERT_EQ(isRmqr ? EncodeRmqr(request, &m.symbol) : EncodeMicroQr(request, &m.symbol), KindStatus::kEncoded);
        ASSERT_EQ(m.symbol.segments.size(), 3u);
        EXPECT_EQ(m.symbol.segments[0], std::make_pair(KindMode::kKanji, 2));
        EXPECT_EQ(m.symbol.segments[1], std::make_pair(KindMode::kNumeric, 4));
        EXPECT_EQ(m.symbol.segments[2], std::make_pair(KindMode::kKanji, 2));
        (isRmqr ? rmqr : micro).push_back(m);
    }
    ExpectReadBack(micro, "MicroQRCode");
    ExpectReadBack(rmqr, "RMQRCode");
}

// rMQR with an ECI designator of each length (1, 2 and 3 codewords) and
// with FNC1 in first and second position. zxing parses the ECI header and
// reads on (it reports "]Q1" for an ECI, as it does for QR Code symbols
// libqrencode makes with one); FNC1 it names "]Q3" and "]Q5", the latter
// with the application indicator before the data.
TEST(RmqrDecode, EciAndFnc1ReadBack) {
    struct Case {
        std::string input;
        int32_t eci;
        int32_t fnc1;
        int32_t applicationIndicator;
        const char* identifier;
        std::string bytes;
    };
    const Case cases[] = {
        {"Gr\xc3\xbc\xc3\x9f" "e", 26, 0, 0, "]Q1", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"abc", 3, 0, 0, "]Q1", "abc"},
        {"abc", 127, 0, 0, "]Q1", "abc"},
        {"abc", 128, 0, 0, "]Q1", "abc"},
        {"abc", 16383, 0, 0, "]Q1", "abc"},
        {"abc", 16384, 0, 0, "]Q1", "abc"},
        {"abc", 999999, 0, 0, "]Q1", "abc"},
        {"01034531200000111719112510ABCD1234", -1, 1, 0, "]Q3", "01034531200000111719112510ABCD1234"},
        {"AA1234BBB112", -1, 2, 37, "]Q5", "37AA1234BBB112"},
        {"AA1234BBB112", -1, 2, 165, "]Q5", "AAA1234BBB112"},
        {"abc", 26, 2, 99, "]Q5", "99abc"},
    };
    std::vector<oracle::ModuleRows> grids;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " eci " << c.eci << " fnc1 " << c.fnc1);
        KindRequest request = RequestFor(c.input, 'M');
        KindSymbol plain;
        ASSERT_EQ(EncodeRmqr(request, &plain), KindStatus::kEncoded);
        request.eci = c.eci;
        request.fnc1 = c.fnc1;
        request.applicationIndicator = c.applicationIndicator;
        KindSymbol symbol;
        ASSERT_EQ(EncodeRmqr(request, &symbol), KindStatus::kEncoded);
        EXPECT_NE(symbol.modules, plain.modules);
        grids.push_back(RowsOf(symbol));
    }
    std::vector<std::vector<oracle::ZxingSymbol>> read = oracle::ReadWithZxingWasm(grids);
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].input << " eci " << cases[i].eci << " fnc1 " << cases[i].fnc1);
        ASSERT_EQ(read[i].size(), 1u);
        EXPECT_EQ(read[i][0].format, "RMQRCode");
        EXPECT_EQ(read[i][0].symbologyIdentifier, cases[i].identifier);
        EXPECT_EQ(read[i][0].bytes, cases[i].bytes);
    }
}

// Random inputs of every kind and length, at random levels and sizes: what
// the encoders accept, zxing reads back; what they refuse is too long.
//
// zxing's detector (the one it runs on any image, not its reader of pure
// symbols) now and then finds no Micro QR symbol in a valid one; libqrencode
// builds the same modules for such a case, e.g. M4-L mask 2 of the bytes
// 00 FD 43 56 55 D6 A6 C7 56 87. There the same request with one of the
// other masks must read back.
TEST(KindDecode, RandomRequestsReadBackOrAreTooLong) {
    std::mt19937 random(2306);
    const oracle::InputKind kinds[] = {oracle::InputKind::kNumeric, oracle::InputKind::kAlnum,
                                       oracle::InputKind::kBytes, oracle::InputKind::kMixed};
    std::vector<Made> micro;
    std::vector<KindRequest> microRequests;
    std::vector<Made> rmqr;
    std::vector<std::string> inputs(400);
    for (int32_t trial = 0; trial < 400; ++trial) {
        bool isRmqr = trial % 2 == 1;
        oracle::InputKind kind = kinds[random() % 4];
        int32_t length = 1 + static_cast<int32_t>(random() % (isRmqr ? 200 : 30));
        std::string& input = inputs[static_cast<size_t>(trial)];
        input = oracle::RandomInput(kind, length, random);
        const char* levels = isRmqr ? "MH" : "LMQ";
        KindRequest request = RequestFor(input, levels[random() % (isRmqr ? 2 : 3)]);
        request.kanji = random() % 2 == 0;
        if (isRmqr && random() % 3 == 0) request.rmqrHeight = 7 + 2 * static_cast<int32_t>(random() % 6);
        Made m{input, {}};
        KindStatus status = isRmqr ? EncodeRmqr(request, &m.symbol) : EncodeMicroQr(request, &m.symbol);
        SCOPED_TRACE(testing::Message() << (isRmqr ? "rMQR " : "Micro QR ") << oracle::KindName(kind) << " "
                                        << length << " level " << request.level);
        if (status != KindStatus::kEncoded) {
            EXPECT_EQ(status, KindStatus::kTooLong);
            continue;
        }
        EXPECT_EQ(m.symbol.modules.size(), static_cast<size_t>(m.symbol.width * m.symbol.height));
        (isRmqr ? rmqr : micro).push_back(m);
        if (!isRmqr) microRequests.push_back(request);
    }
    ExpectReadBack(rmqr, "RMQRCode");

    std::vector<size_t> unseen;
    ExpectReadBack(micro, "MicroQRCode", &unseen);
    std::vector<Made> otherMasks;
    for (size_t i : unseen)
        for (int32_t step = 1; step < 4; ++step) {
            KindRequest request = microRequests[i];
            request.mask = (micro[i].symbol.mask + step) % 4;
            Made m{micro[i].input, {}};
            ASSERT_EQ(EncodeMicroQr(request, &m.symbol), KindStatus::kEncoded);
            otherMasks.push_back(m);
        }
    std::vector<size_t> unseenAgain;
    ExpectReadBack(otherMasks, "MicroQRCode", &unseenAgain);
    for (size_t k = 0; k < unseen.size(); ++k) {
        size_t missed = 0;
        for (size_t j : unseenAgain) missed += j / 3 == k ? 1 : 0;
        EXPECT_LT(missed, 3u) << testing::PrintToString(micro[unseen[k]].input);
    }
}

}  // namespace
