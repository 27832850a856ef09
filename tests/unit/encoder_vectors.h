// The reference vectors of the exports' bitmaps (tests/vectors/encode): each
// row an input file with its ECCLevel and Scale settings and the bitmap,
// version and mask it gives, or "fail".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"

namespace encodertest {

inline const std::string kVectorsDir = std::string(PALVIX_VECTORS_DIR) + "/encode/";

struct VectorRow {
    std::string name;
    int32_t eccSetting;
    int32_t scale;
    std::string expected;  // file name of the bitmap, or "fail"
    int32_t version;       // 0 for a fail row
    int32_t mask;
};

inline std::vector<VectorRow> ReadManifest() {
    std::vector<VectorRow> rows;
    for (const auto& fields : testfiles::ReadTsvRows(kVectorsDir + "MANIFEST.tsv", 6)) {
        auto number = [](const std::string& field) { return field == "-" ? 0 : std::stoi(field); };
        rows.push_back({fields[0], std::stoi(fields[1]), std::stoi(fields[2]), fields[3],
                        number(fields[4]), number(fields[5])});
    }
    return rows;
}

}  // namespace encodertest
