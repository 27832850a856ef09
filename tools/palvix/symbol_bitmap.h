// The modules of a symbol read back from a bitmap that the encoder wrote.
#pragma once

#include <string>

#include "encoder/module_matrix.h"

// Fills matrix with the symbol of the bitmap at path, drawn at scale pixels
// per module: 0 light, 1 dark, row 0 at the top. False when the file is not
// such a bitmap (or scale is not positive).
bool ReadSymbolBitmap(const std::string& path, int scale, ModuleMatrix* matrix);
