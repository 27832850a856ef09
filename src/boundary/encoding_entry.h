// The three ways into the encoder: a text, one file, or three files packed
// as one payload. Each chooses the bitmap's path, gathers the input bytes and
// encodes them. The exports turn the result into the bitmap's path, or ""
// when nothing was made.
#pragma once

#include "boundary/qr_encoder.h"
#include "encoder/encode_status.h"
#include "shared/payload.h"

// Each returns kEncoded with the bitmap written at encoder.OutputPath(), or the
// reason nothing was written: kBadOutputPath, kUnreadableInput (EncodeFile),
// kEmptyInput (no byte to encode; for EncodeParts also when no part could be
// read, since a part that cannot be read is left out like an empty one), or
// the encoder's own reason (EncodeSymbol).
EncodeStatus EncodeText(QrEncoder& encoder, const char* text, const char* outPath);
EncodeStatus EncodeFile(QrEncoder& encoder, const char* inPath, const char* outPath);
EncodeStatus EncodeParts(QrEncoder& encoder, const char* textPath, const char* imagePath,
                         const char* otherPath, const char* outPath);

// The payload that EncodeParts would encode, built into dest (at least
// kMaxInputBytes bytes, cleared first). Returns its length, 0 when no part
// could be read.
uint32_t BuildPayload(uint8_t* dest, const char* textPath, const char* imagePath,
                      const char* otherPath, PartLengths* parts = nullptr);
