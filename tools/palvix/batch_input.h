// The records of palvix batch, read one at a time so that memory stays the
// same however long the input: one record a line, or CSV (RFC 4180: fields
// in double quotes may hold commas, line ends and "" for a quote).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct Record {
    long line = 0;    // where the record begins, from 1
    long number = 0;  // the record's number, from 1 (the CSV header is none)
    std::vector<std::string> fields;
    bool cut = false;  // a field was longer than kMaxFieldBytes and was cut there
};

// More than any symbol holds; a longer field is cut, and fails as too long.
inline constexpr std::size_t kMaxFieldBytes = 8192;

class RecordReader {
public:
    RecordReader(std::FILE* file, bool csv) : file_(file), csv_(csv), number_(csv ? -1 : 0) {}

    // The next record; false at the end of the input.
    bool Next(Record* record);

private:
    int Get();
    bool NextLine(Record* record);
    bool NextCsv(Record* record);

    std::FILE* file_;
    bool csv_;
    long line_ = 1;
    long number_;  // CSV: the header is record 0
};
