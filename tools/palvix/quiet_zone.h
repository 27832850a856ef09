// A copy of the bitmap for printing, with the quiet zone that the library's
// own bitmap leaves out: scanners need light modules around the symbol.
#pragma once

#include <string>

#include "encoder/module_matrix.h"

// The path of the copy: "TempQr.bmp" with a margin of 4 gives
// "TempQr-margin4.bmp" beside it.
std::string MarginCopyPath(const std::string& bitmapPath, int modules);

// The symbol inside a light border of the given number of modules.
bool WithQuietZone(const ModuleMatrix& symbol, int modules, ModuleMatrix* framed);
