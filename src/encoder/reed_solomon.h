// Reed-Solomon error correction: the division of the data codewords into
// blocks and each block's error-correction codewords, over GF(256) with the
// field polynomial 0x11D and a generator with the roots 2^0 .. 2^(n-1).
//
// ComputeEcc divides with a table of the generator's multiples, several
// codewords of remainder in one register, instead of the textbook division a
// codeword at a time; each error-correction length has its table, built the
// first time it is needed and shared by every later encode on any thread.
// The plain division, a bit at a time, lives in
// tests/unit/encoder_fast_paths_test.cpp, which checks the two agree on
// random blocks of every length; bench/README.md has the figures that made
// the table worth it.
#pragma once

#include <cstdint>

#include "encoder/symbol_types.h"

// Fills the leading records of blocks (all 81 zero beforehand) with the block
// structure of the version at the level and returns the block count. The
// shorter blocks come first; the blocks follow each other without a gap in
// both codeword buffers.
int32_t BuildRsBlocks(RsBlock* blocks, int32_t version, int32_t level);

// The number of leading records whose dataCount is not zero, at most 81.
int32_t CountRsBlocks(const RsBlock* blocks);

// How the division runs: in words of the baseline target, or with the
// register in one AVX2 vector and two blocks at a time. Both give the same
// codewords.
enum class EccInstructions { kPlain, kAvx2 };

// AVX2 where this processor (x86, 64-bit or 32-bit) has it.
EccInstructions BestEccInstructions();

// Writes each block's error-correction codewords to eccCodewords at its
// eccOffset, the coefficient of the highest power first: the remainder of its
// data polynomial times x^eccCount divided by the generator. Every block has
// the same eccCount.
void ComputeEcc(const RsBlock* blocks, const uint8_t* dataCodewords, uint8_t* eccCodewords,
                EccInstructions instructions = BestEccInstructions());

// The two values ComputeEcc's division is made from: the product of the
// field, and from it the generator polynomial of each error-correction
// length, whose multiples by every feedback byte form that length's table.

// The product of two elements of GF(256).
uint8_t GfMultiply(uint8_t a, uint8_t b);

// The coefficients of the generator polynomial of degree eccCount (1 to 30):
// generator[i] is the coefficient of x^i, generator[eccCount] is 1.
void BuildGenerator(int32_t eccCount, uint8_t (&generator)[32]);
