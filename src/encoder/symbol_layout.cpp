#include "encoder/symbol_layout.h"

#include "encoder/capacity_tables.h"
#include "encoder/format_info.h"
#include "encoder/masking.h"
#include "encoder/placement.h"

void DrawFunctionPatterns(ModuleMatrix& matrix, int32_t version, int32_t level) {
    DrawTimingPatterns(matrix);
    DrawFinderPatterns(matrix);
    DrawAlignmentPatterns(matrix, VersionRowOf(version).alignmentCount);
    WriteFormatInfo(matrix, level, 0);
    WriteVersionInfo(matrix, version);
}

namespace {

// A mask the caller fixed: its format information and the mask itself.
int32_t ApplyFixedMask(ModuleMatrix& matrix, int32_t level, int32_t mask) {
    WriteFormatInfo(matrix, level, mask);
    ApplyMask(matrix, mask);
    return mask;
}

}  // namespace

// All the memory of a build is had before anything is drawn, so a shortage
// leaves no trace. The scratch matrix is had with the matrix, as callers have
// always seen an encode's allocations, though the mask trials now run on bit
// lines of their own and leave it untouched; it is released before the
// bitmap's row buffer is had, which keeps an encode's peak at two matrices.
bool BuildMatrix(int32_t version, int32_t level, const RsBlock* blocks, const uint8_t* dataCodewords,
                 const uint8_t* eccCodewords, int32_t mask, ModuleMatrix* matrix, int32_t* chosenMask) {
    ModuleMatrix scratch;
    if (!matrix->Allocate(SymbolSide(version)) || !scratch.AllocateUncleared(SymbolSide(version))) {
        matrix->cells.reset();
        matrix->side = 0;
        return false;
    }
    DrawFunctionPatterns(*matrix, version, level);
    PlaceCodewords(*matrix, blocks, dataCodewords, eccCodewords);
    *chosenMask = mask == kChooseMask ? SelectMask(*matrix, level) : ApplyFixedMask(*matrix, level, mask);
    ReduceToColours(*matrix);
    return true;
}
