// palvix_dots_per_module: the most whole printer dots per module with which
// the symbol and its quiet zone fit a length, at the printer's resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "palvix.h"

namespace {

struct LengthCase {
    int32_t side, margin, dpi;
    double millimetres;
    int32_t dots;  // worked by hand: floor(floor(mm * dpi / 25.4) / (side + 2 * margin))
};

// 20 mm at 203 dpi spans 159 dots, 29 modules of 5 dots take 145 of them;
// one inch at 203 dpi is exactly 7 dots for each of 29 modules (203 dots).
constexpr LengthCase kLengths[] = {
    {21, 4, 203, 20.0, 5},      {21, 4, 203, 25.4, 7},     {21, 4, 203, 3.6, 0},
    {21, 4, 203, 3.6286, 1},    {21, 4, 203, 50.8, 14},    {25, 4, 203, 20.0, 4},
    {21, 4, 300, 10.0, 4},      {21, 4, 300, 25.4, 10},    {21, 4, 300, 2.4, 0},
    {21, 4, 600, 20.0, 16},     {21, 4, 600, 25.0, 20},    {177, 4, 600, 50.0, 6},
    {177, 4, 203, 20.0, 0},     {177, 4, 203, 23.15, 1},   {21, 0, 203, 20.0, 7},
    {57, 2, 300, 100.0, 19},
};

TEST(PrintSize, DotsPerModuleAtEachResolution) {
    for (const LengthCase& c : kLengths)
        EXPECT_EQ(palvix_dots_per_module(c.side, c.margin, c.dpi, c.millimetres), c.dots)
            << c.side << " modules, margin " << c.margin << ", " << c.millimetres << " mm at " << c.dpi << " dpi";
}

// Whatever the length, the symbol at the dots given fits it, and one dot more
// per module does not.
TEST(PrintSize, LargestModuleThatFits) {
    for (int32_t dpi : {203, 300, 600})
        for (double millimetres = 5.0; millimetres < 120.0; millimetres += 0.7) {
            int32_t dots = palvix_dots_per_module(33, 4, dpi, millimetres);
            double available = millimetres * dpi / 25.4;
            EXPECT_LE(41.0 * dots, available + 1e-6) << millimetres << " mm at " << dpi;
            EXPECT_GT(41.0 * (dots + 1), available) << millimetres << " mm at " << dpi;
        }
}

TEST(PrintSize, ArgumentsOutOfRangeGiveNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct {
        int32_t side, margin, dpi;
        double millimetres;
    } kBad[] = {{0, 4, 203, 20.0},   {21, -1, 203, 20.0}, {21, 4, 0, 20.0},       {21, 4, -203, 20.0},
                {21, 4, 203, 0.0},   {21, 4, 203, -5.0},  {21, 4, 203, nan},      {21, 4, 203, infinity},
                {21, 1001, 203, 1e6}, {21, 4, 100001, 20.0}};
    for (const auto& c : kBad)
        EXPECT_EQ(palvix_dots_per_module(c.side, c.margin, c.dpi, c.millimetres), 0)
            << c.side << " " << c.margin << " " << c.dpi << " " << c.millimetres;
}

}  // namespace
