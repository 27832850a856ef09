// The exports' QR symbol encoder: input bytes at a level to the finished
// symbol. The same bytes always give the same symbol (segments, version and
// mask), since users compare its bitmaps byte for byte with the files they
// already hold. Its working state is fixed storage sized for the largest
// symbol, reused by every encode; it touches no file.
#pragma once

#include <cstdint>

#include "encoder/encode_status.h"
#include "encoder/level_names.h"
#include "encoder/segmentation.h"
#include "encoder/symbol_layout.h"
#include "encoder/symbol_types.h"
#include "platform/path_field_size.h"


class SymbolEncoder {
public:
    SymbolEncoder();

    // The first length bytes of input in the smallest version that holds
    // them at the level, as the finished, masked symbol in plain colours
    // (1 dark). kEmptyInput or kTooLong when length is not 1 to 7089 or no
    // version holds the data, kNoMemory when the matrices cannot be had;
    // *symbol is then left as it was.
    EncodeStatus EncodeSymbol(const uint8_t* input, int32_t length, EccLevel level, EncodedSymbol* symbol);

private:
    // The tests' one way in: tests/symbol_encoder_test_api.h.
    friend class SymbolEncoderTestApi;

    void ClearWorkingState();
    void WriteSegments(StreamState& state, const uint8_t* input, const InputSegments& segments);

    uint8_t dataCodewords[kMaxDataCodewords];
    uint8_t eccCodewords[kMaxEccCodewords];
    RsBlock rsBlocks[kMaxRsBlocks];
};
