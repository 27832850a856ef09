// The encoding pipeline: from the input bytes to the data codewords, the
// error-correction codewords and the finished symbol.
#include "encoder/symbol_encoder.h"

#include <cstring>
#include <utility>

#include "encoder/capacity_tables.h"
#include "encoder/reed_solomon.h"
#include "encoder/segment_encoders.h"
#include "encoder/segmentation.h"

SymbolEncoder::SymbolEncoder() { ClearWorkingState(); }

void SymbolEncoder::ClearWorkingState() {
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    std::memset(eccCodewords, 0, sizeof eccCodewords);
    std::memset(rsBlocks, 0, sizeof rsBlocks);
}

// The whole encode, one step a line. A count outside 1 to 7089 is refused
// before anything of the input is read. The input is segmented once: the
// segments choose the version and are then written at its count widths.
EncodeStatus SymbolEncoder::EncodeSymbol(const uint8_t* input, int32_t length, EccLevel level,
                                         EncodedSymbol* symbol) {
    ClearWorkingState();
    if (length <= 0) return EncodeStatus::kEmptyInput;
    if (length > kMaxInputBytes) return EncodeStatus::kTooLong;
    InputSegments segments = SegmentInput(input, length);
    int32_t version = SelectVersion(segments, level);
    if (version == 0) return EncodeStatus::kTooLong;
    StreamState state{};
    state.versionGroup = VersionGroup(version);
    WriteSegments(state, input, segments);
    WriteTerminatorAndPad(state, dataCodewords, VersionRowOf(version).dataCapacity[level]);
    BuildRsBlocks(rsBlocks, version, level);
    ComputeEcc(rsBlocks, dataCodewords, eccCodewords);
    EncodedSymbol made;
    if (!BuildMatrix(version, level, rsBlocks, dataCodewords, eccCodewords, kChooseMask, &made.matrix,
                     &made.mask))
        return EncodeStatus::kNoMemory;
    made.version = version;
    *symbol = std::move(made);
    return EncodeStatus::kEncoded;
}

// The segments cover the input without a gap, each in its own mode.
void SymbolEncoder::WriteSegments(StreamState& state, const uint8_t* input, const InputSegments& segments) {
    segments.ForEach([&](const Segment& segment) {
        state.mode = segment.mode;
        state.start = segment.start;
        state.length = segment.length;
        EncodeSegment(state, input, dataCodewords);
    });
}
