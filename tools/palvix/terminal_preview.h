#pragma once

#include <cstdio>
#include <string>

// Draws the symbol of a bitmap that the encoder wrote, with a quiet zone of
// four modules, two module rows per line of text (UTF-8 half blocks). The
// colours are set explicitly, dark on white, so that a phone scans it off a
// dark terminal as well as a light one. False when the file is not such a
// bitmap.
bool ShowSymbol(const std::string& bitmapPath, int scale, std::FILE* out);
