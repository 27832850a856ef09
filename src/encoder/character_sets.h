// What the bytes of an input are in the character sets the options speak of:
// Shift-JIS pairs for the Kanji mode and UTF-8 for the ECI policy.
#pragma once

#include <cstddef>
#include <cstdint>

// True when bytes lead and trail form a Shift-JIS character of the Kanji
// mode: 0x8140 to 0x9FFC or 0xE040 to 0xEBBF, with a trail byte from 0x40 to
// 0xFC other than 0x7F (ISO/IEC 18004 7.4.6).
bool IsKanjiPair(uint8_t lead, uint8_t trail);

// The 13-bit value of a Kanji pair: the pair less 0x8140 (or 0xC140 above
// 0x9FFC), its high byte times 0xC0 plus its low byte.
uint32_t KanjiValue(uint8_t lead, uint8_t trail);

// True when every byte of the input is part of a Kanji pair (and there is an
// even number of them).
bool IsAllKanji(const uint8_t* input, size_t length);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(const uint8_t* input, size_t length);

// True when the input holds a byte of 0x80 or more.
bool HasNonAscii(const uint8_t* input, size_t length);
