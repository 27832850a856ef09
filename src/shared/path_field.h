// Copying text into the library's fixed path fields. A text that does not fit
// is refused, never cut: a cut path names another file.
#pragma once

#include <cstddef>
#include <cstring>

// Clears the whole field and copies text into it. Returns false, leaving the
// field empty, when text is null or holds size characters or more.
template <std::size_t size>
bool CopyToField(char (&field)[size], const char* text) {
    std::memset(field, 0, size);
    if (text == nullptr) return false;
    std::size_t length = std::strlen(text);
    if (length >= size) return false;
    std::memcpy(field, text, length);
    return true;
}

// Clears the whole field and writes folder immediately followed by name
// (the folder already ends in its separator). Returns false, leaving the
// field empty, when the two do not fit together.
template <std::size_t size>
bool JoinToField(char (&field)[size], const char* folder, const char* name) {
    std::memset(field, 0, size);
    std::size_t folderLength = std::strlen(folder);
    std::size_t nameLength = std::strlen(name);
    if (folderLength + nameLength >= size) return false;
    std::memcpy(field, folder, folderLength);
    std::memcpy(field + folderLength, name, nameLength);
    return true;
}

// True for a null or empty text: the entry points' "not given".
inline bool IsEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }
