// Whole numbers as the tool's options and columns take them: decimal digits
// (a sign allowed), the whole text, within a range; one parser for all.
#pragma once

#include <optional>
#include <string>

// The number text spells, or nothing when it spells none or one outside low
// to high.
std::optional<long> WholeNumber(const std::string& text, long low, long high);

// WholeNumber for the option name, or false with error set to "option
// 'NAME' takes LOW to HIGH UNIT, not 'VALUE'".
bool ParseNumber(const std::string& name, const std::string& value, long low, long high,
                 const char* unit, long* number, std::string* error);
bool ParseNumber(const std::string& name, const std::string& value, int low, int high,
                 const char* unit, int* number, std::string* error);
