// Finding a key's value in the text of a private-profile (INI) file.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The blanks trimmed from lines, names and values: space, 0x09-0x0D and
// 0x1A (the DOS end-of-file mark).
bool IsProfileBlank(char c);

std::string_view TrimProfileBlanks(std::string_view text);

// The value of `key` in `section`, both compared without regard to ASCII
// case after trimming blanks. Only the first section of that name is
// searched, and the first line with that key decides; nullopt when there is
// no such section or key, or when that line has no '='. Lines before the
// first section header form a section whose name is empty.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key);

}  // namespace platform
