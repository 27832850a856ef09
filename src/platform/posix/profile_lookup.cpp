// The file's layout, line by line:
//   - a line ends at CR or LF; blanks around it are ignored, and so is an
//     empty line;
//   - a line starting with '[' that holds a ']' opens a section named by the
//     text between the '[' and the last ']'; whatever follows is ignored;
//   - any other line is a key: the text before its first '=' names it and the
//     text after it is its value; a line without '=' is a key with no value.
//     ';' and '#' mark no comments: such a line is a key like any other.
// Names and values end early at a NUL byte, as the system's strings do.
#include "platform/posix/profile_lookup.h"

namespace platform {

namespace {

std::string_view CutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameName(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (AsciiLower(name[i]) != AsciiLower(wanted[i])) return false;
    }
    return true;
}

// Calls onLine with each line that holds more than blanks, trimmed.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = TrimProfileBlanks(text.substr(0, end));
        if (!line.empty() && !onLine(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The name of the section that the trimmed line opens, if it opens one.
std::optional<std::string_view> SectionName(std::string_view line) {
    if (line.front() != '[') return std::nullopt;
    size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return CutAtNul(TrimProfileBlanks(line.substr(1, close - 1)));
}

struct KeyLine {
    std::string_view name;
    std::optional<std::string_view> value;
};

KeyLine SplitKeyLine(std::string_view line) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {CutAtNul(line), std::nullopt};
    return {CutAtNul(TrimProfileBlanks(line.substr(0, equals))),
            CutAtNul(TrimProfileBlanks(line.substr(equals + 1)))};
}

}  // namespace

bool IsProfileBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

std::string_view TrimProfileBlanks(std::string_view text) {
    while (!text.empty() && IsProfileBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsProfileBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
    section = TrimProfileBlanks(section);
    key = TrimProfileBlanks(key);
    enum class Place { kBefore, kInside } place = section.empty() ? Place::kInside : Place::kBefore;
    std::optional<std::string_view> found;
    ForEachLine(text, [&](std::string_view line) {
        if (std::optional<std::string_view> name = SectionName(line)) {
            if (place == Place::kInside) return false;  // the first such section is the only one
            if (SameName(*name, section)) place = Place::kInside;
            return true;
        }
        if (place == Place::kBefore) return true;
        KeyLine entry = SplitKeyLine(line);
        if (!SameName(entry.name, key)) return true;
        found = entry.value;
        return false;
    });
    return found;
}

}  // namespace platform
