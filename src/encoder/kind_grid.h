// The module grid of a Micro QR or rMQR symbol under construction: each
// module's colour and whether a function pattern owns it, and the two-column
// zigzag that fills the rest with the codeword bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct KindGrid {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> dark;      // row-major, 1 dark
    std::vector<uint8_t> function;  // row-major, 1 where a function pattern owns the module

    KindGrid(int32_t w, int32_t h)
        : width(w), height(h), dark(static_cast<size_t>(w * h), 0), function(static_cast<size_t>(w * h), 0) {}

    size_t At(int32_t row, int32_t column) const { return static_cast<size_t>(row * width + column); }
    // Makes the module a function module of the colour given.
    void SetFunction(int32_t row, int32_t column, bool isDark) {
        dark[At(row, column)] = isDark ? 1 : 0;
        function[At(row, column)] = 1;
    }
    bool IsFunction(int32_t row, int32_t column) const { return function[At(row, column)] != 0; }
    int32_t DataModuleCount() const;
};

// Fills the modules no function pattern owns with bits, in the order of both
// standards: strips of two columns from the right, the first walked upward
// from the bottom row and each next one the other way, in each row the right
// column before the left. firstColumn is the right column of the first strip;
// the walk ends with the strip whose right column is 1. Modules left over
// (the remainder bits) stay light.
void PlaceBits(KindGrid& grid, int32_t firstColumn, const std::vector<uint8_t>& bits);

// The bits of each codeword, most significant first.
std::vector<uint8_t> BitsOf(const std::vector<uint8_t>& codewords);
