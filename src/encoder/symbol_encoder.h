// The QR symbol encoder: from input bytes to the BMP file. Its whole working
// state is fixed storage sized for the largest symbol, reused by every encode.
#pragma once

#include <cstdint>

#include "encoder/encode_status.h"
#include "encoder/level_names.h"
#include "encoder/symbol_types.h"
#include "platform/path_field_size.h"

struct EncodedSymbol;

class SymbolEncoder {
public:
    SymbolEncoder();

    // An encoder that lives for one EncodeToMatrix: nothing is cleared here,
    // since the encode clears its working state itself and reads only the
    // first length bytes of inputBytes, which the caller has just filled;
    // outputPath is left unset and must not be used. Saves the in-memory
    // path clearing 7 KB twice per call.
    struct ForOneEncode {};
    explicit SymbolEncoder(ForOneEncode) {}

    // Encodes the first length bytes of inputBytes in the smallest version
    // that holds them at the level eccSetting names, and writes the symbol to
    // outputPath at scale pixels per module. Any status but kEncoded leaves
    // nothing written: kEmptyInput and kTooLong when length is not 1 to 7089
    // or no version holds the data, kBadScale when the scale gives no valid
    // bitmap, kNoMemory when memory is short; kCannotWrite, with no file left
    // behind, when the bitmap cannot be created or written completely.
    EncodeStatus EncodeSymbol(int32_t length);

    // The whole recipe, shared by the file and the in-memory paths: the
    // first length bytes of inputBytes to the finished, masked symbol as
    // plain colours (1 dark). kEncoded, kEmptyInput, kTooLong or kNoMemory.
    EncodeStatus EncodeToMatrix(int32_t length, EncodedSymbol* symbol);

    // For the tests and the benchmark: EncodeToMatrix with the colours
    // copied to modules (kMaxModuleCount bytes), row-major from the top
    // left, and the side to *side.
    EncodeStatus EncodeModules(int32_t length, uint8_t* modules, int32_t* side);

    // The version and the mask of the last encode that returned kEncoded; 0 and 0
    // before the first one.
    int32_t LastVersion() const { return lastVersion_; }
    int32_t LastMask() const { return lastMask_; }

    char outputPath[kPathFieldSize];
    uint8_t inputBytes[kMaxInputBytes];
    uint8_t dataCodewords[kMaxDataCodewords];
    uint8_t eccCodewords[kMaxEccCodewords];
    RsBlock rsBlocks[kMaxRsBlocks];
    int32_t scale = 1;        // pixels per module of the bitmap
    int32_t eccSetting = 15;  // the ECCLevel setting as read
    int32_t eccLevel = kLevelM;  // the level index of the current encode

private:
    void ClearWorkingState();
    void Remember(const EncodedSymbol& symbol);
    void WriteSegments(StreamState& state, int32_t length);

    int32_t lastVersion_ = 0;
    int32_t lastMask_ = 0;
};
