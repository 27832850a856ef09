// The three ways into the encoder: a text, one file, or three files packed
// as one payload. Each chooses the bitmap's path, gathers the input bytes and
// encodes them. The exports turn the result into the bitmap's path, or ""
// when nothing was made.
#pragma once

#include "boundary/payload.h"
#include "boundary/qr_encoder.h"

// Each returns true with the bitmap written at encoder.outputPath, false when
// nothing was written: the output or an input path is refused, no input could
// be read, or the encoder gave a reason (EncodeSymbol) not to make a symbol.
bool EncodeText(QrEncoder& encoder, const char* text, const char* outPath);
bool EncodeFile(QrEncoder& encoder, const char* inPath, const char* outPath);
bool EncodeParts(QrEncoder& encoder, const char* textPath, const char* imagePath,
                 const char* otherPath, const char* outPath);

// The payload that EncodeParts would encode, built into dest (at least
// kMaxInputBytes bytes, cleared first). Returns its length, 0 when no part
// could be read.
uint32_t BuildPayload(uint8_t* dest, const char* textPath, const char* imagePath,
                      const char* otherPath, PartLengths* parts = nullptr);
