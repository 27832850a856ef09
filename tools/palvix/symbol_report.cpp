#include "symbol_report.h"

#include "encoder/capacity_tables.h"
#include "encoder/segmentation.h"

namespace {

const char* ModeName(int32_t mode) {
    switch (mode) {
        case kModeNumeric: return "numeric";
        case kModeAlnum: return "alphanumeric";
        default: return "byte";
    }
}

bool Fits(const uint8_t* input, int32_t length, int32_t level) {
    return SelectVersion(input, length, level) != 0;
}

}  // namespace

const char* LevelName(int32_t level) {
    // Indexed by EccLevel: M, L, Q, H.
    static constexpr const char* kNames[] = {"M", "L", "Q", "H"};
    return level >= 0 && level < 4 ? kNames[level] : "?";
}

void PrintSymbolInfo(const uint8_t* input, int32_t length, int32_t level, const ModuleGrid& grid,
                     std::FILE* out) {
    int32_t dataBits = 0;
    int32_t version = SelectVersion(input, length, level, &dataBits);
    std::fprintf(out, "kind:      QR\n");
    std::fprintf(out, "version:   %d (%d x %d modules)\n", grid.version, grid.width, grid.height);
    std::fprintf(out, "level:     %s\n", LevelName(level));
    std::fprintf(out, "mask:      %d\n", grid.mask);
    std::fputs("segments: ", out);
    const char* separator = " ";
    ForEachSegment(input, length, [&](const Segment& segment) {
        std::fprintf(out, "%s%s %d", separator, ModeName(segment.mode), segment.length);
        separator = ", ";
    });
    std::fputc('\n', out);
    if (version >= kMinVersion && version <= kMaxVersion) {
        int32_t capacityBits = 8 * VersionInfo[version - 1].dataCapacity[level];
        std::fprintf(out, "data bits: %d of %d\n", dataBits, capacityBits);
    }
}

int32_t MostBytesThatFit(const uint8_t* input, int32_t length, int32_t level) {
    // Longer prefixes never need fewer bits: search for the boundary.
    int32_t fits = 0, tooLong = length + 1;
    while (tooLong - fits > 1) {
        int32_t middle = fits + (tooLong - fits) / 2;
        (Fits(input, middle, level) ? fits : tooLong) = middle;
    }
    return fits;
}

std::string ExplainFailure(palvix::Status status, const uint8_t* input, int32_t length,
                           int32_t level, uint64_t givenLength, const std::string& what) {
    switch (status) {
        case palvix::Status::kEmpty: return "nothing to encode: " + what + " is empty";
        case palvix::Status::kTooLong:
            return what + " is too long for level " + LevelName(level) + ": " +
                   std::to_string(givenLength) + " bytes, the most is " +
                   std::to_string(MostBytesThatFit(input, length, level));
        case palvix::Status::kNoMemory: return "not enough memory to build the symbol";
        default: return std::string("the symbol could not be made: ") + palvix::Describe(status);
    }
}
