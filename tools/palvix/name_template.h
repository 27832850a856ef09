// The file names of palvix batch: -o TEMPLATE with {n} for the record's
// number from 1, {3} for the third field (a CSV column, or the line itself
// as {1}), {name} for the CSV column of that header, and {{ }} for braces.
#pragma once

#include <string>
#include <vector>

#include "batch_input.h"

class NameTemplate {
public:
    // The template's pieces; false with error set for an unclosed brace or
    // a name no header has.
    bool Parse(const std::string& text, const std::vector<std::string>& header, std::string* error);

    // The file name of the record. A field put into a name may hold no
    // folder separator, no control character, and may not be empty, "." or
    // "..": so that the data never chooses a folder. False with error set.
    bool Expand(const Record& record, std::string* name, std::string* error) const;

private:
    struct Piece {
        std::string literal;
        int field = -1;  // -1: literal; -2: the record's number; else the field's index
    };
    std::vector<Piece> pieces_;
    std::vector<std::string> header_;
};

// The index of a column given by number (from 1) or by header name, or -1.
int ColumnIndex(const std::string& column, const std::vector<std::string>& header);
