// The format information (level and mask, BCH (15, 5), written twice with the
// dark module) and the version information (BCH (18, 6), two 6 x 3 blocks
// from version 7 on).
#pragma once

#include <cstdint>

#include "encoder/module_matrix.h"

// The 10-bit BCH remainder of the 5 format data bits.
uint32_t FormatBchRemainder(uint32_t dataBits);

// The 12-bit BCH remainder of the 6 version bits.
uint32_t VersionBchRemainder(uint32_t versionBits);

// The 15-bit format word of a level index and a mask 0 to 7, with the format
// mask pattern applied; bit 14 is written first.
uint32_t FormatWord(int32_t level, int32_t mask);

// The 18-bit version word of a version from 7 to 40; bit 17 is written first.
uint32_t VersionWord(int32_t version);

// Writes both copies of the format word and the dark module as function
// cells, over whatever an earlier call wrote there.
void WriteFormatInfo(ModuleMatrix& matrix, int32_t level, int32_t mask);

// Writes both version blocks from version 7 on; nothing below.
void WriteVersionInfo(ModuleMatrix& matrix, int32_t version);
