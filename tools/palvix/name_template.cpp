#include "name_template.h"

#include "number_text.h"

namespace {

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 7;
}

// Why value cannot go into a file name, or nothing.
std::string UnsafeReason(const std::string& value) {
    if (value.empty()) return "is empty";
    if (value == "." || value == "..") return "is '" + value + "'";
    for (unsigned char c : value) {
        if (c == '/' || c == '\\') return "holds a folder separator";
        if (c < 0x20 || c == 0x7f) return "holds a control character";
    }
    return "";
}

}  // namespace

int ColumnIndex(const std::string& column, const std::vector<std::string>& header) {
    if (IsNumber(column)) return static_cast<int>(WholeNumber(column, 0, 999999).value_or(0)) - 1;  // from 1
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == column) return static_cast<int>(i);
    return -1;
}

bool NameTemplate::Parse(const std::string& text, const std::vector<std::string>& header, std::string* error) {
    header_ = header;
    pieces_.clear();
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '}') {
            *error = "the name template '" + text + "' has a } without its {";
            return false;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        std::size_t end = text.find('}', i);
        if (end == std::string::npos) {
            *error = "the name template '" + text + "' has a { without its }";
            return false;
        }
        std::string name = text.substr(i + 1, end - i - 1);
        int field = name == "n" ? -2 : ColumnIndex(name, header);
        if (field == -1) {
            *error = "the name template's {" + name + "} is neither n, a column number nor a " +
                     (header.empty() ? "header (give --csv for named columns)" : "column of the header");
            return false;
        }
        pieces_.push_back({literal, -1});
        literal.clear();
        pieces_.push_back({"", field});
        i = end;
    }
    pieces_.push_back({literal, -1});
    return true;
}

bool NameTemplate::Expand(const Record& record, std::string* name, std::string* error) const {
    name->clear();
    for (const Piece& piece : pieces_) {
        if (piece.field == -1) {
            *name += piece.literal;
        } else if (piece.field == -2) {
            *name += std::to_string(record.number);
        } else {
            std::size_t index = static_cast<std::size_t>(piece.field);
            std::string value = index < record.fields.size() ? record.fields[index] : "";
            std::string reason = UnsafeReason(value);
            if (!reason.empty()) {
                std::string column = index < header_.size() ? "'" + header_[index] + "'" : std::to_string(index + 1);
                *error = "a bad name: column " + column + " " + reason;
                return false;
            }
            *name += value;
        }
    }
    return true;
}
