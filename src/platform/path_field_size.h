// The size of every path field of the library: the output path of a symbol,
// the host and settings folders, the reader's output folder. It is the
// Windows path limit, which the system's own calls fill.
#pragma once

inline constexpr int kPathFieldSize = 260;  // 259 characters and a terminator
