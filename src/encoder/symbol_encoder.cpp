// The encoding pipeline: from the input bytes to the data codewords, the
// error-correction codewords and the symbol's bitmap.
#include "encoder/symbol_encoder.h"

#include <cstring>

#include "encoder/bitmap_writer.h"
#include "encoder/capacity_tables.h"
#include "encoder/symbol_layout.h"
#include "encoder/reed_solomon.h"
#include "encoder/segment_encoders.h"
#include "encoder/segmentation.h"

SymbolEncoder::SymbolEncoder() {
    std::memset(outputPath, 0, sizeof outputPath);
    std::memset(inputBytes, 0, sizeof inputBytes);
    ClearWorkingState();
}

void SymbolEncoder::ClearWorkingState() {
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    std::memset(eccCodewords, 0, sizeof eccCodewords);
    std::memset(rsBlocks, 0, sizeof rsBlocks);
}

// The file path: the recipe, then the bitmap.
EncodeStatus SymbolEncoder::EncodeSymbol(int32_t length) {
    EncodedSymbol symbol;
    EncodeStatus status = EncodeToMatrix(length, &symbol);
    if (status == EncodeStatus::kEncoded) status = WriteBitmapFile(symbol.matrix, scale, outputPath);
    if (status == EncodeStatus::kEncoded) Remember(symbol);
    return status;
}

// The whole encode, one step a line. A count outside 1 to 7089 is refused:
// nothing beyond inputBytes is read.
EncodeStatus SymbolEncoder::EncodeToMatrix(int32_t length, EncodedSymbol* symbol) {
    ClearWorkingState();
    eccLevel = EccLevelFromSetting(eccSetting);
    if (length <= 0) return EncodeStatus::kEmptyInput;
    if (length > kMaxInputBytes) return EncodeStatus::kTooLong;
    int32_t version = SelectVersion(inputBytes, length, eccLevel);
    if (version == 0) return EncodeStatus::kTooLong;
    StreamState state{};
    state.versionGroup = VersionGroup(version);
    WriteSegments(state, length);
    WriteTerminatorAndPad(state, dataCodewords, VersionRowOf(version).dataCapacity[eccLevel]);
    BuildRsBlocks(rsBlocks, version, eccLevel);
    ComputeEcc(rsBlocks, dataCodewords, eccCodewords);
    if (!BuildMatrix(version, eccLevel, rsBlocks, dataCodewords, eccCodewords, kChooseMask,
                     &symbol->matrix, &symbol->mask)) return EncodeStatus::kNoMemory;
    symbol->version = version;
    return EncodeStatus::kEncoded;
}

EncodeStatus SymbolEncoder::EncodeModules(int32_t length, uint8_t* modules, int32_t* side) {
    EncodedSymbol symbol;
    EncodeStatus status = EncodeToMatrix(length, &symbol);
    if (status != EncodeStatus::kEncoded) return status;
    std::memcpy(modules, symbol.matrix.cells.get(), static_cast<std::size_t>(symbol.matrix.CellCount()));
    *side = symbol.matrix.side;
    Remember(symbol);
    return status;
}

void SymbolEncoder::Remember(const EncodedSymbol& symbol) {
    lastVersion_ = symbol.version;
    lastMask_ = symbol.mask;
}

// The segments cover the input without a gap, each in its own mode.
void SymbolEncoder::WriteSegments(StreamState& state, int32_t length) {
    for (NextSegment(state, inputBytes, length); state.length > 0;
         NextSegment(state, inputBytes, length)) {
        EncodeSegment(state, inputBytes, dataCodewords);
        state.start += state.length;
    }
}
