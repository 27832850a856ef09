// libqrencode's Micro QR encoder builds, for an input both put into one
// segment, the very same modules as ours: data, padding, Reed-Solomon, the
// 4-bit codewords of M1 and M3, placement, format information and the mask
// the evaluation chooses, at every version and level.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <random>
#include <string>
#include <vector>

#include "encoder/micro_qr.h"

namespace {

struct Capacity {
    int32_t version;
    char level;
    QRecLevel qrencodeLevel;
    int32_t numeric;
    int32_t alnum;
    int32_t bytes;
};

// ISO/IEC 18004:2015 Table 7 (0: no such mode).
constexpr Capacity kCapacities[] = {
    {1, 'L', QR_ECLEVEL_L, 5, 0, 0},    {2, 'L', QR_ECLEVEL_L, 10, 6, 0},  {2, 'M', QR_ECLEVEL_M, 8, 5, 0},
    {3, 'L', QR_ECLEVEL_L, 23, 14, 9},  {3, 'M', QR_ECLEVEL_M, 18, 11, 7}, {4, 'L', QR_ECLEVEL_L, 35, 21, 15},
    {4, 'M', QR_ECLEVEL_M, 30, 18, 13}, {4, 'Q', QR_ECLEVEL_Q, 21, 13, 9},
};

enum class Kind { kNumeric, kLetters, kHighBytes };

// Inputs that both encoders write as one segment: digits, alphanumeric
// characters without digits, bytes from 0x80 up.
std::string RandomOf(Kind kind, int32_t length, std::mt19937& random) {
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::string text;
    for (int32_t k = 0; k < length; ++k) {
        switch (kind) {
            case Kind::kNumeric: text += static_cast<char>('0' + random() % 10); break;
            case Kind::kLetters: text += kLetters[random() % kLetters.size()]; break;
            case Kind::kHighBytes: text += static_cast<char>(0x80 + random() % 0x80); break;
        }
    }
    return text;
}

TEST(MicroQrQrencode, SameModulesAtEveryVersionLevelAndMode) {
    std::mt19937 random(2305);
    for (const Capacity& row : kCapacities)
        for (Kind kind : {Kind::kNumeric, Kind::kLetters, Kind::kHighBytes}) {
            int32_t capacity = kind == Kind::kNumeric ? row.numeric : kind == Kind::kLetters ? row.alnum : row.bytes;
            if (capacity == 0) continue;
            for (int32_t trial = 0; trial < 12; ++trial) {
                int32_t length = trial < 2 ? capacity - trial : 1 + static_cast<int32_t>(random() % capacity);
                std::string input = RandomOf(kind, length, random);
                SCOPED_TRACE(testing::Message() << "M" << row.version << "-" << row.level << " length " << length);

                QRcode* theirs =
                    kind == Kind::kHighBytes
                        ? QRcode_encodeDataMQR(length, reinterpret_cast<const unsigned char*>(input.data()),
                                               row.version, row.qrencodeLevel)
                        : QRcode_encodeStringMQR(input.c_str(), row.version, row.qrencodeLevel, QR_MODE_8, 1);
                ASSERT_NE(theirs, nullptr);
                KindRequest request;
                request.data = reinterpret_cast<const uint8_t*>(input.data());
                request.length = input.size();
                request.level = row.level;
                request.minVersion = row.version;
                request.maxVersion = row.version;
                KindSymbol ours;
                ASSERT_EQ(EncodeMicroQr(request, &ours), KindStatus::kEncoded);
                ASSERT_EQ(theirs->width, ours.width);
                std::vector<uint8_t> theirModules;
                for (int32_t k = 0; k < theirs->width * theirs->width; ++k) theirModules.push_back(theirs->data[k] & 1);
                QRcode_free(theirs);
                EXPECT_EQ(ours.modules, theirModules);
            }
        }
}

}  // namespace
