// Printing at an exact size: the whole number of printer dots per module that
// --size LENGTH and --dpi give, and the module's size as --info says it.
#pragma once

#include <string>

#include "options.h"

// The dots per module with which a symbol of side modules and its quiet zone
// of margin modules fit options.lengthMm at options.dpi. False, with error
// naming the shortest length that works, when not even one dot fits.
bool DotsPerModuleForLength(const Options& options, int side, int margin, int* dots, std::string* error);

// "5 dots, 0.63 mm at 203 dpi" (with a dpi), or "3 pixels" (without).
std::string DescribeModuleSize(int dots, int dpi);
