// Single-byte text in code page 1252 (the ANSI code page the library's text is
// in on Windows) made from text saved as UTF-8 or UTF-16, as the system turns
// such a settings file into the text a lookup sees.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A character the code page has no byte for reads as this one.
inline constexpr char kUnmappableCharacter = '?';

// Each ill-formed sequence reads as one unmappable character.
std::string AnsiFromUtf8(std::string_view bytes);

// An odd last byte, half a unit, is left out.
std::string AnsiFromUtf16(std::string_view bytes, bool bigEndian);

}  // namespace platform
