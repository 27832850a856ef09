#include "pack_parts.h"

std::string LeftOutParts(const GivenPart (&given)[3], const PartLengths& taken) {
    const uint32_t lengths[3] = {taken.text, taken.image, taken.other};
    constexpr uint32_t kLimit = kMaxPartsTotal - 1;
    std::string said;
    uint32_t before = 0;
    for (int i = 0; i < 3; ++i) {
        if (given[i].path->empty() || given[i].size == 0 || lengths[i] != 0) {
            before += lengths[i];
            continue;
        }
        if (!said.empty()) said += "\n";
        said += "the part " + std::string(given[i].option) + " " + *given[i].path + " (" +
                std::to_string(given[i].size) + " bytes) does not fit: the parts may total " +
                std::to_string(kLimit) + " bytes, and " + std::to_string(before) +
                " come before it";
    }
    return said;
}
