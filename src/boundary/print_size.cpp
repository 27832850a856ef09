// The size of a module on a printer: a whole number of printer dots per
// module, so that every module of a printed symbol is as wide as every other.
#include <cmath>

#include "palvix.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int32_t kMostDotsPerInch = 100000;

}  // namespace

extern "C" int32_t PALVIX_CALL palvix_dots_per_module(int32_t side, int32_t margin, int32_t dpi,
                                                      double length_mm) {
    if (side < 1 || margin < 0 || margin > 1000 || dpi < 1 || dpi > kMostDotsPerInch ||
        !(length_mm > 0) || !std::isfinite(length_mm))
        return 0;
    // The dots the length spans; the tolerance keeps an exact length such as
    // 1 in at 203 dpi from losing its last dot to rounding.
    double dots = std::floor(length_mm * dpi / kMillimetresPerInch + 1e-9);
    double modules = static_cast<double>(side) + 2.0 * margin;
    double perModule = std::floor(dots / modules);
    return perModule > 2147483647.0 ? 2147483647 : static_cast<int32_t>(perModule);
}
