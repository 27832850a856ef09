#include "encoder/rmqr.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "encoder/kind_codewords.h"
#include "encoder/kind_segmentation.h"
#include "encoder/rmqr_tables.h"

namespace {

// The BCH (18, 6) code of the format information, generator x^12 + x^11 +
// x^10 + x^9 + x^8 + x^5 + x^2 + 1, and the masks of its two copies
// (ISO/IEC 23941:2022 7.9.1, Annex C).
constexpr uint32_t kFormatGenerator = 0b1'1111'0010'0101;
constexpr uint32_t kFinderSideMask = 0b01'1111'1010'1011'0010;
constexpr uint32_t kSubPatternSideMask = 0b10'0000'1010'0111'1011;

const RmqrVersionRow& RowOf(int32_t versionNumber) { return kRmqrVersions[versionNumber - 1]; }

// Timing along all four edges and down the alignment columns: dark where
// the row or column index is even.
void DrawTiming(KindGrid& grid, const RmqrVersionRow& row) {
    for (int32_t c = 0; c < grid.width; ++c) {
        grid.SetFunction(0, c, c % 2 == 0);
        grid.SetFunction(grid.height - 1, c, c % 2 == 0);
    }
    for (int32_t r = 1; r < grid.height - 1; ++r) {
        grid.SetFunction(r, 0, r % 2 == 0);
        grid.SetFunction(r, grid.width - 1, r % 2 == 0);
        for (int32_t k = 0; k < row.alignmentCount; ++k) grid.SetFunction(r, row.alignmentColumns[k], r % 2 == 0);
    }
}

// The 3 x 3 alignment patterns, a dark ring around a light module, at the top
// and the bottom edge of each alignment column.
void DrawAlignment(KindGrid& grid, const RmqrVersionRow& row) {
    for (int32_t k = 0; k < row.alignmentCount; ++k)
        for (int32_t top : {0, grid.height - 3})
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    grid.SetFunction(top + r, row.alignmentColumns[k] - 1 + c, r != 1 || c != 1);
}

// The finder pattern at the top left with its separator (below it only where
// the symbol is taller than 7), the finder sub-pattern at the bottom right
// and the corner finder patterns at the two other corners.
void DrawFinders(KindGrid& grid) {
    int32_t h = grid.height;
    int32_t w = grid.width;
    for (int32_t r = 0; r < std::min(h, 8); ++r)
        for (int32_t c = 0; c < 8; ++c) {
            int32_t ring = std::max(std::abs(r - 3), std::abs(c - 3));
            grid.SetFunction(r, c, ring != 2 && ring != 4);
        }
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c) {
            int32_t ring = std::max(std::abs(r - 2), std::abs(c - 2));
            grid.SetFunction(h - 5 + r, w - 5 + c, ring != 1);
        }
    grid.SetFunction(0, w - 2, true);
    grid.SetFunction(1, w - 2, false);
    grid.SetFunction(1, w - 1, true);
    grid.SetFunction(h - 1, 1, true);
    grid.SetFunction(h - 1, 2, true);
    if (h > 9) {  // lower symbols have the finder's separator there
        grid.SetFunction(h - 2, 0, true);
        grid.SetFunction(h - 2, 1, false);
    }
}

// Bit k of each format word (7.9.1): on the finder side bits 0 to 14 in
// columns 8 to 10, rows 1 to 5 (k / 5 the column, k % 5 the row), bits 15
// to 17 down column 11 from row 1; on the sub-pattern side bits 0 to 14 in
// columns width-8 to width-6, rows height-6 to height-2, bits 15 to 17 along
// row height-6 from column width-5.
void WriteFormat(KindGrid& grid, uint32_t finderSide, uint32_t subPatternSide) {
    int32_t h = grid.height;
    int32_t w = grid.width;
    for (int32_t k = 0; k < 18; ++k) {
        bool finderBit = (finderSide >> k) & 1;
        bool subBit = (subPatternSide >> k) & 1;
        if (k < 15) {
            grid.SetFunction(1 + k % 5, 8 + k / 5, finderBit);
            grid.SetFunction(h - 6 + k % 5, w - 8 + k / 5, subBit);
        } else {
            grid.SetFunction(1 + (k - 15), 11, finderBit);
            grid.SetFunction(h - 6, w - 5 + (k - 15), subBit);
        }
    }
}

bool MaskInverts(int32_t i, int32_t j) { return (i / 2 + j / 3) % 2 == 0; }

// The application indicator of FNC1 in second position: two digits 00 to
// 99, or a letter a-z or A-Z as its ASCII value plus 100 (ISO/IEC 18004:2015
// 7.4.8.3).
bool IsApplicationIndicator(int32_t value) {
    return (value >= 0 && value <= 99) || (value >= 'A' + 100 && value <= 'Z' + 100) ||
           (value >= 'a' + 100 && value <= 'z' + 100);
}

// True where the requested height and width (0 for any) allow the size.
bool SizeAllowed(const KindRequest& request, const RmqrVersionRow& row) {
    return (request.rmqrHeight == 0 || row.height == request.rmqrHeight) &&
           (request.rmqrWidth == 0 || row.width == request.rmqrWidth);
}

KindStatus CheckRequest(const KindRequest& request, int32_t& low, int32_t& high) {
    if (request.data == nullptr || request.length == 0) return KindStatus::kEmptyInput;
    if (request.level != 'L' && request.level != 'M' && request.level != 'Q' && request.level != 'H')
        return KindStatus::kBadOption;
    if (request.level != 'M' && request.level != 'H') return KindStatus::kLevelNotAllowed;
    if (request.mask != -1 && request.mask != kRmqrMask) return KindStatus::kBadOption;
    if (request.eci < -1 || request.eci > 999999) return KindStatus::kBadOption;
    if (request.fnc1 < 0 || request.fnc1 > 2) return KindStatus::kBadOption;
    if (request.fnc1 == 2 ? !IsApplicationIndicator(request.applicationIndicator) : request.applicationIndicator != 0)
        return KindStatus::kBadOption;
    for (int32_t bound : {request.minVersion, request.maxVersion})
        if (bound < 0 || bound > kRmqrVersionCount) return KindStatus::kVersionOutOfRange;
    low = request.minVersion == 0 ? 1 : request.minVersion;
    high = request.maxVersion == 0 ? kRmqrVersionCount : request.maxVersion;
    if (low > high) return KindStatus::kBadOption;
    bool sizeExists = false;
    for (const RmqrVersionRow& row : kRmqrVersions) sizeExists |= SizeAllowed(request, row);
    if (!sizeExists) return KindStatus::kBadOption;
    return KindStatus::kEncoded;
}

// The mode indicators that come before the segments (Table 2) and the ECI
// designator's codewords: 0xxxxxxx up to 127, 10xxxxxx xxxxxxxx up to 16383,
// 110xxxxx and two more bytes up to 999999 (ISO/IEC 18004:2015 Table 4).
constexpr uint32_t kFnc1FirstIndicator = 0b101;
constexpr uint32_t kFnc1SecondIndicator = 0b110;
constexpr uint32_t kEciIndicator = 0b111;

// The ECI header first, then the FNC1 indicator (with its application
// indicator in second position).
void WriteHeader(const KindRequest& request, BitStream& stream) {
    if (request.eci >= 0) {
        stream.Put(kEciIndicator, kRmqrIndicatorBits);
        uint32_t designator = static_cast<uint32_t>(request.eci);
        if (designator < 128) stream.Put(designator, 8);
        else if (designator < 16384) stream.Put(0b10u << 14 | designator, 16);
        else stream.Put(0b110u << 21 | designator, 24);
    }
    if (request.fnc1 == 1) stream.Put(kFnc1FirstIndicator, kRmqrIndicatorBits);
    if (request.fnc1 == 2) {
        stream.Put(kFnc1SecondIndicator, kRmqrIndicatorBits);
        stream.Put(static_cast<uint32_t>(request.applicationIndicator), 8);
    }
}

int32_t HeaderBits(const KindRequest& request) {
    BitStream header;
    WriteHeader(request, header);
    return static_cast<int32_t>(header.bits.size());
}

}  // namespace

std::string RmqrVersionName(int32_t versionNumber) {
    const RmqrVersionRow& row = RowOf(versionNumber);
    return std::string(1, 'R').append(std::to_string(row.height)).append(1, 'x').append(std::to_string(row.width));
}

KindGrid RmqrFunctionPatterns(int32_t versionNumber) {
    const RmqrVersionRow& row = RowOf(versionNumber);
    KindGrid grid(row.width, row.height);
    DrawTiming(grid, row);
    DrawAlignment(grid, row);
    DrawFinders(grid);
    WriteFormat(grid, 0, 0);
    return grid;
}

uint32_t RmqrFormatWord(char level, int32_t versionNumber, bool subPatternSide) {
    uint32_t data = static_cast<uint32_t>((level == 'H' ? 1 : 0) << 5 | (versionNumber - 1));
    uint32_t remainder = data << 12;
    for (int32_t bit = 17; bit >= 12; --bit)
        if ((remainder >> bit) & 1) remainder ^= kFormatGenerator << (bit - 12);
    return (data << 12 | remainder) ^ (subPatternSide ? kSubPatternSideMask : kFinderSideMask);
}

namespace {

int32_t Area(int32_t versionNumber) { return RowOf(versionNumber).height * RowOf(versionNumber).width; }

struct Choice {
    int32_t version = 0;  // 0: none holds the data
    Segmentation segmentation;
};

// The allowed size of the smallest area that holds the segments the fewest
// bits make for it; among equal areas the lower version number. The sizes
// are tried from the smallest area up, so the first that holds is the one.
Choice ChooseVersion(const KindRequest& request, int32_t low, int32_t high) {
    std::vector<int32_t> candidates;
    for (int32_t version = low; version <= high; ++version)
        if (SizeAllowed(request, RowOf(version))) candidates.push_back(version);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](int32_t a, int32_t b) { return Area(a) < Area(b); });
    int32_t headerBits = HeaderBits(request);
    for (int32_t version : candidates) {
        const RmqrVersionRow& row = RowOf(version);
        int32_t capacity = 8 * RmqrDataCodewords(RmqrBlocksOf(row, request.level));
        Segmentation segmentation =
            SegmentFewestBits(request.data, request.length, RmqrModeFields(row), request.kanji, capacity - headerBits);
        if (segmentation.bits >= 0) return {version, std::move(segmentation)};
    }
    return {};
}

// The codewords in symbol order: the data stream, padded, cut into its
// blocks, each with its error correction, interleaved.
std::vector<uint8_t> Codewords(const KindRequest& request, const RmqrVersionRow& row, const Segmentation& segmentation) {
    const RmqrLevelBlocks& blocks = RmqrBlocksOf(row, request.level);
    BitStream stream;
    WriteHeader(request, stream);
    WriteSegments(request.data, segmentation.segments, RmqrModeFields(row), stream);
    FinishDataBits(stream, 8 * RmqrDataCodewords(blocks), kRmqrTerminatorBits);
    std::vector<BlockGroup> groups;
    for (const BlockGroup& group : blocks.groups)
        if (group.count > 0) groups.push_back(group);
    return InterleaveWithEcc(PackCodewords(stream.bits), blocks.eccPerBlock, groups);
}

}  // namespace

KindStatus EncodeRmqr(const KindRequest& request, KindSymbol* symbol) {
    int32_t low = 0;
    int32_t high = 0;
    if (symbol == nullptr) return KindStatus::kBadOption;
    if (KindStatus status = CheckRequest(request, low, high); status != KindStatus::kEncoded) return status;
    if (request.length > kRmqrMaxChars) return KindStatus::kTooLong;
    Choice choice = ChooseVersion(request, low, high);
    if (choice.version == 0) return KindStatus::kTooLong;

    const RmqrVersionRow& row = RowOf(choice.version);
    KindGrid grid = RmqrFunctionPatterns(choice.version);
    PlaceBits(grid, grid.width - 2, BitsOf(Codewords(request, row, choice.segmentation)));
    for (int32_t r = 0; r < grid.height; ++r)
        for (int32_t c = 0; c < grid.width; ++c)
            if (!grid.IsFunction(r, c) && MaskInverts(r, c)) grid.dark[grid.At(r, c)] ^= 1;
    WriteFormat(grid, RmqrFormatWord(request.level, choice.version, false),
                RmqrFormatWord(request.level, choice.version, true));

    KindSymbol made;
    made.width = row.width;
    made.height = row.height;
    made.version = RmqrVersionName(choice.version);
    made.versionNumber = choice.version;
    made.level = request.level;
    made.mask = kRmqrMask;
    made.modules = std::move(grid.dark);
    for (const KindSegment& segment : choice.segmentation.segments)
        made.segments.emplace_back(segment.mode, SegmentChars(segment));
    *symbol = std::move(made);
    return KindStatus::kEncoded;
}
