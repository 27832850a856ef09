// text and file with qrencode's symbol options: the symbol (or the symbols of
// a structured append sequence) made with the library's options, drawn as
// the output type asks.
#pragma once

#include "options.h"
#include "symbol_drawing.h"

// How the options draw a symbol whose longer side is side modules, in a
// quiet zone of margin modules, at level: scale, colours, resolution, and the
// dots per module a --size length gives. False, with error set, when the
// length holds no whole dot per module.
bool StyleOf(const Options& options, int side, int margin, int scale, char level, DrawStyle* style,
             std::string* error);

// The quiet zone of a symbol of the kind: -m's, or without it the
// standards' 2 modules for Micro QR (ISO/IEC 18004 9.1) and rMQR (ISO/IEC
// 23941 6.3.8), and the type's default for QR Code.
int QuietZoneOf(const Options& options, PalvixKind kind);
inline constexpr int kSmallQuietZone = 2;

// Encodes the command's input with options.symbol at level ('L' to 'H'),
// scale pixels a module; returns the exit status (0 done, 1 failed).
int RunEncodeWithSymbolOptions(const Options& options, char level, int scale);
