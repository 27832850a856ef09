// The QR symbol encoder: from input bytes to the BMP file. Its whole working
// state is fixed storage sized for the largest symbol, reused by every encode.
#pragma once

#include <cstdint>

#include "encoder/encode_status.h"
#include "encoder/path_field_size.h"

struct EncodedSymbol;

// The error-correction level as an index. This order (not L, M, Q, H) selects
// every per-level column of the version table.
enum EccLevel : int32_t { kLevelM = 0, kLevelL = 1, kLevelQ = 2, kLevelH = 3 };

// One Reed-Solomon block of the current symbol.
struct RsBlock {
    int32_t dataCount;   // data codewords in the block
    int32_t eccCount;    // error-correction codewords in the block
    int32_t dataOffset;  // index of its first data codeword in dataCodewords
    int32_t eccOffset;   // index of its first error-correction codeword in eccCodewords
};

inline constexpr int kMaxInputBytes = 7089;     // the most any entry point hands over
inline constexpr int kMaxDataCodewords = 2956;  // version 40 at level L
inline constexpr int kMaxEccCodewords = 2430;   // version 40 at level H
inline constexpr int kMaxRsBlocks = 81;         // version 40 at level H
inline constexpr int kMaxModuleCount = 177 * 177;  // the cells of a version-40 symbol

// The cursor of one encode: the current segment and the write position of the
// bit stream in dataCodewords, which holds 8 * byteIndex + bitCount bits.
struct StreamState {
    int32_t mode;          // current segment, a Mode: 1 numeric, 2 alphanumeric, 3 byte
    int32_t start;         // index in the input of the segment's first byte
    int32_t length;        // bytes in the segment; 0 when no input is left
    int32_t byteIndex;     // the byte of dataCodewords being filled
    int32_t bitCount;      // bits already in that byte, 0 to 7, in its low bits
    int32_t versionGroup;  // 0 for versions 1-9, 1 for 10-26, 2 for 27-40
};

// The level of an ECCLevel setting: 7 gives L, 25 Q, 30 H, any other value M.
EccLevel EccLevelFromSetting(int32_t eccSetting);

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
    void WriteTerminatorAndPad(StreamState& state, int32_t capacity);

    int32_t lastVersion_ = 0;
    int32_t lastMask_ = 0;
};
