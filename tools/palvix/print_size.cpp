#include "print_size.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "palvix.hpp"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The unit the length was given in, to answer in the same one.
struct Unit {
    const char* name;
    double millimetres;
};

Unit UnitOf(const std::string& lengthText) {
    std::string tail;
    for (char c : lengthText)
        if (std::isalpha(static_cast<unsigned char>(c))) tail += static_cast<char>(std::tolower(c));
    if (tail == "in") return {"in", kMillimetresPerInch};
    if (tail == "cm") return {"cm", 10.0};
    return {"mm", 1.0};
}

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

bool DotsPerModuleForLength(const Options& options, int side, int margin, int* dots, std::string* error) {
    if (auto fitting = palvix::DotsPerModule(side, margin, *options.dpi, *options.lengthMm)) {
        *dots = *fitting;
        return true;
    }
    int modules = side + 2 * margin;
    Unit unit = UnitOf(options.lengthText);
    double shortest = modules * kMillimetresPerInch / *options.dpi / unit.millimetres;
    shortest = std::ceil(shortest * 100.0 - 1e-9) / 100.0;  // up, so that it fits
    *error = "the symbol and its quiet zone are " + std::to_string(modules) + " modules wide (" +
             std::to_string(side) + " and " + std::to_string(margin) + " on each side): at " +
             std::to_string(*options.dpi) + " dpi that needs at least " + Decimal(shortest) + " " +
             unit.name + ", not " + options.lengthText;
    return false;
}

std::string DescribeModuleSize(int dots, int dpi) {
    if (dpi <= 0) return std::to_string(dots) + (dots == 1 ? " pixel" : " pixels");
    return std::to_string(dots) + (dots == 1 ? " dot, " : " dots, ") +
           Decimal(dots * kMillimetresPerInch / dpi) + " mm at " + std::to_string(dpi) + " dpi";
}
