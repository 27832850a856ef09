#include "batch_input.h"

namespace {

// Appends c to field unless the field is full, which marks the record cut.
void Append(std::string* field, int c, Record* record) {
    if (field->size() < kMaxFieldBytes)
        field->push_back(static_cast<char>(c));
    else
        record->cut = true;
}

// A line's end without its carriage return, as Windows files have them.
void DropCarriageReturn(std::string* field) {
    if (!field->empty() && field->back() == '\r') field->pop_back();
}

}  // namespace

int RecordReader::Get() {
    int c = std::getc(file_);
    if (c == '\n') ++line_;
    return c;
}

bool RecordReader::Next(Record* record) {
    record->fields.clear();
    record->cut = false;
    record->line = line_;
    return csv_ ? NextCsv(record) : NextLine(record);
}

bool RecordReader::NextLine(Record* record) {
    record->fields.emplace_back();
    std::string& field = record->fields.back();
    int c = Get();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = Get()) Append(&field, c, record);
    DropCarriageReturn(&field);
    record->number = ++number_;
    return true;
}

bool RecordReader::NextCsv(Record* record) {
    int c = Get();
    if (c == EOF) return false;
    record->fields.emplace_back();
    bool quoted = false, wasQuoted = false;
    for (; c != EOF; c = Get()) {
        std::string& field = record->fields.back();
        if (quoted) {
            if (c != '"') {
                Append(&field, c, record);
                continue;
            }
            int next = Get();
            if (next == '"') {
                Append(&field, '"', record);
                continue;
            }
            quoted = false;
            c = next;
            if (c == EOF) break;
        }
        if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record->fields.emplace_back();
            wasQuoted = false;
        } else if (c == '\n') {
            if (!wasQuoted) DropCarriageReturn(&record->fields.back());
            break;
        } else if (!(c == '\r' && wasQuoted)) {
            Append(&field, c, record);
        }
    }
    record->number = ++number_;
    return true;
}
