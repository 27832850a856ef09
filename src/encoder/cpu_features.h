// What this processor offers the encoder's fast steps, asked once.
//
// On x86 (64-bit and 32-bit, Linux and Windows alike) the steps built for
// AVX2, BMI or POPCNT are taken only where the processor has those
// instructions: the segmentation's byte maps (segmentation.h), the mask
// trials' lanes and penalty (masking.h, bit_penalty.h), the transpose
// (bit_lines.h), the codeword placement (placement.h) and the Reed-Solomon
// division (reed_solomon.h) each choose from this one reading. Elsewhere nothing here is set, and each
// step decides for its own target.
#pragma once

struct CpuFeatures {
    bool avx2 = false;
    bool bmi = false;  // BMI1
    bool bmi2 = false;
    bool popcnt = false;
    // PDEP and PEXT in a few cycles: BMI2 other than on the first two Zen
    // generations, which take hundreds of cycles for one.
    bool fastDeposit = false;
};

// This processor's features, read on the first call.
const CpuFeatures& ThisCpu();
