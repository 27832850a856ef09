#include "encoder/micro_qr.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "encoder/kind_codewords.h"
#include "encoder/kind_segmentation.h"
#include "encoder/micro_qr_tables.h"

namespace {

// The BCH (15, 5) code of the format information, generator x^10 + x^8 +
// x^5 + x^4 + x^2 + x + 1, and the Micro QR mask applied to the word
// (ISO/IEC 18004:2015 7.9.1, Annex C). The QR encoder's format_info.cpp
// divides by the same generator; the few lines are repeated here so that this
// encoder stands on its own.
constexpr uint32_t kFormatGenerator = 0b101'0011'0111;
constexpr uint32_t kMicroFormatMask = 0b100'0100'0100'0101;

// The data mask conditions of Micro QR, references 00 to 11 (Table 10): the
// QR masks 001, 100, 110 and 111.
bool Inverts(int32_t mask, int32_t i, int32_t j) {
    switch (mask) {
        case 0: return i % 2 == 0;
        case 1: return (i / 2 + j / 3) % 2 == 0;
        case 2: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

void DrawFinder(KindGrid& grid) {
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t c = 0; c < 8; ++c) {
            int32_t ring = std::max(std::abs(r - 3), std::abs(c - 3));
            grid.SetFunction(r, c, ring != 2 && ring != 4);  // row and column 7 are the separator
        }
}

// Bit k of the format word: bits 0 to 7 down column 8 from row 1, bits 8 to
// 14 along row 8 from column 7 to column 1 (7.9.1).
void WriteFormat(KindGrid& grid, uint32_t word) {
    for (int32_t k = 0; k < 15; ++k) {
        bool isDark = (word >> k) & 1;
        if (k < 8) grid.SetFunction(k + 1, 8, isDark);
        else grid.SetFunction(8, 15 - k, isDark);
    }
}

void ApplyMask(KindGrid& grid, int32_t mask) {
    for (int32_t r = 0; r < grid.height; ++r)
        for (int32_t c = 0; c < grid.width; ++c)
            if (!grid.IsFunction(r, c) && Inverts(mask, r, c)) grid.dark[grid.At(r, c)] ^= 1;
}

// The evaluation of a masked symbol (7.8.3.2): SUM1 and SUM2 are the dark
// modules of the right and the bottom edge, the timing module of each left
// out; the score is 16 times the smaller plus the larger. Higher is better.
int32_t MaskScore(const KindGrid& grid) {
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t last = grid.width - 1;
    for (int32_t k = 1; k <= last; ++k) {
        right += grid.dark[grid.At(k, last)];
        bottom += grid.dark[grid.At(last, k)];
    }
    return right <= bottom ? right * 16 + bottom : bottom * 16 + right;
}

// The codeword bits in placement order. The last data codeword of M1 and M3
// is 4 bits long: only those 4 go into the symbol. For the Reed-Solomon
// division it is a whole codeword with its 4 bits in the high half.
std::vector<uint8_t> SymbolBits(const BitStream& data, const MicroLevelRow& level) {
    std::vector<uint8_t> codewords = PackCodewords(data.bits);
    std::vector<uint8_t> ecc = BlockEcc(codewords.data(), level.dataCodewords, level.eccCodewords);
    std::vector<uint8_t> bits = data.bits;
    std::vector<uint8_t> eccBits = BitsOf(ecc);
    bits.insert(bits.end(), eccBits.begin(), eccBits.end());
    return bits;
}

KindStatus CheckRequest(const KindRequest& request, int32_t& low, int32_t& high) {
    if (request.data == nullptr || request.length == 0) return KindStatus::kEmptyInput;
    if (request.level != 'L' && request.level != 'M' && request.level != 'Q' && request.level != 'H')
        return KindStatus::kBadOption;
    if (request.mask < -1 || request.mask >= kMicroMaskCount) return KindStatus::kBadOption;
    if (request.rmqrHeight != 0 || request.rmqrWidth != 0) return KindStatus::kBadOption;
    if (request.eci != -1 || request.fnc1 != 0) return KindStatus::kBadOption;
    for (int32_t bound : {request.minVersion, request.maxVersion})
        if (bound < 0 || bound > kMicroVersionCount) return KindStatus::kVersionOutOfRange;
    low = request.minVersion == 0 ? 1 : request.minVersion;
    high = request.maxVersion == 0 ? kMicroVersionCount : request.maxVersion;
    if (low > high) return KindStatus::kBadOption;
    return KindStatus::kEncoded;
}

}  // namespace

KindGrid MicroQrFunctionPatterns(int32_t version) {
    int32_t side = kMicroVersions[version - 1].side;
    KindGrid grid(side, side);
    DrawFinder(grid);
    for (int32_t k = 8; k < side; ++k) {
        grid.SetFunction(0, k, k % 2 == 0);
        grid.SetFunction(k, 0, k % 2 == 0);
    }
    WriteFormat(grid, 0);
    return grid;
}

uint32_t MicroQrFormatWord(int32_t symbolNumber, int32_t mask) {
    uint32_t data = static_cast<uint32_t>(symbolNumber << 2 | mask);
    uint32_t remainder = data << 10;
    for (int32_t bit = 14; bit >= 10; --bit)
        if ((remainder >> bit) & 1) remainder ^= kFormatGenerator << (bit - 10);
    return (data << 10 | remainder) ^ kMicroFormatMask;
}

namespace {

struct MaskedGrid {
    KindGrid grid;
    int32_t mask;
};

// Each allowed mask on a copy of the placed grid, with the format word that
// names it; the one of the highest score stays, a tie keeping the lower
// reference. forcedMask -1 allows all four.
MaskedGrid ChooseMask(const KindGrid& placed, int32_t symbolNumber, int32_t forcedMask) {
    MaskedGrid best{placed, -1};
    int32_t bestScore = -1;
    for (int32_t mask = 0; mask < kMicroMaskCount; ++mask) {
        if (forcedMask >= 0 && mask != forcedMask) continue;
        KindGrid candidate = placed;
        ApplyMask(candidate, mask);
        WriteFormat(candidate, MicroQrFormatWord(symbolNumber, mask));
        if (int32_t score = MaskScore(candidate); score > bestScore) {
            bestScore = score;
            best = {std::move(candidate), mask};
        }
    }
    return best;
}

// The symbol of the version and level for segments that fit it.
KindSymbol BuildSymbol(const KindRequest& request, int32_t version, const MicroLevelRow& level,
                       const Segmentation& segmentation) {
    const MicroVersionRow& row = kMicroVersions[version - 1];
    BitStream stream;
    WriteSegments(request.data, segmentation.segments, row.fields, stream);
    FinishDataBits(stream, level.dataBits, row.terminatorBits);
    KindGrid placed = MicroQrFunctionPatterns(version);
    PlaceBits(placed, row.side - 1, SymbolBits(stream, level));
    MaskedGrid masked = ChooseMask(placed, level.symbolNumber, request.mask);

    KindSymbol symbol;
    symbol.width = row.side;
    symbol.height = row.side;
    symbol.version = std::string(1, 'M').append(std::to_string(version));
    symbol.versionNumber = version;
    symbol.level = level.level;
    symbol.mask = masked.mask;
    symbol.modules = std::move(masked.grid.dark);
    for (const KindSegment& segment : segmentation.segments)
        symbol.segments.emplace_back(segment.mode, SegmentChars(segment));
    return symbol;
}

}  // namespace

KindStatus EncodeMicroQr(const KindRequest& request, KindSymbol* symbol) {
    int32_t low = 0;
    int32_t high = 0;
    if (symbol == nullptr) return KindStatus::kBadOption;
    if (KindStatus status = CheckRequest(request, low, high); status != KindStatus::kEncoded) return status;

    // The smallest version in the range that has the level and holds the
    // segments the fewest bits make for it.
    bool levelSeen = false;
    for (int32_t version = low; version <= high; ++version) {
        const MicroLevelRow* level = MicroLevelOf(version, request.level);
        if (level == nullptr) continue;
        levelSeen = true;
        if (request.length > kMicroMaxChars) continue;
        Segmentation segmentation = SegmentFewestBits(request.data, request.length, kMicroVersions[version - 1].fields,
                                                      request.kanji, level->dataBits);
        if (segmentation.bits < 0) continue;
        *symbol = BuildSymbol(request, version, *level, segmentation);
        return KindStatus::kEncoded;
    }
    return levelSeen ? KindStatus::kTooLong : KindStatus::kLevelNotAllowed;
}
