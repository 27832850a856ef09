#include "encoder/kind_grid.h"

int32_t KindGrid::DataModuleCount() const {
    int32_t count = 0;
    for (uint8_t owned : function) count += owned ? 0 : 1;
    return count;
}

void PlaceBits(KindGrid& grid, int32_t firstColumn, const std::vector<uint8_t>& bits) {
    size_t next = 0;
    bool upward = true;
    for (int32_t right = firstColumn; right > 0; right -= 2, upward = !upward)
        for (int32_t step = 0; step < grid.height; ++step) {
            int32_t row = upward ? grid.height - 1 - step : step;
            for (int32_t column = right; column >= right - 1; --column) {
                if (grid.IsFunction(row, column)) continue;
                grid.dark[grid.At(row, column)] = next < bits.size() ? bits[next++] : 0;
            }
        }
}

std::vector<uint8_t> BitsOf(const std::vector<uint8_t>& codewords) {
    std::vector<uint8_t> bits;
    bits.reserve(codewords.size() * 8);
    for (uint8_t codeword : codewords)
        for (int32_t bit = 7; bit >= 0; --bit) bits.push_back(static_cast<uint8_t>((codeword >> bit) & 1));
    return bits;
}
