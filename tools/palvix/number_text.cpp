#include "number_text.h"

#include <cerrno>
#include <cstdlib>

std::optional<long> WholeNumber(const std::string& text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || parsed < low || parsed > high) return std::nullopt;
    return parsed;
}

bool ParseNumber(const std::string& name, const std::string& value, long low, long high,
                 const char* unit, long* number, std::string* error) {
    auto parsed = WholeNumber(value, low, high);
    if (!parsed) {
        *error = "option '" + name + "' takes " + std::to_string(low) + " to " + std::to_string(high) +
                 " " + unit + ", not '" + value + "'";
        return false;
    }
    *number = *parsed;
    return true;
}

bool ParseNumber(const std::string& name, const std::string& value, int low, int high,
                 const char* unit, int* number, std::string* error) {
    long parsed = 0;
    if (!ParseNumber(name, value, long{low}, long{high}, unit, &parsed, error)) return false;
    *number = static_cast<int>(parsed);
    return true;
}
