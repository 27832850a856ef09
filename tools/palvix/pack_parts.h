// What a pack leaves out. The payload holds each later part only whole, and
// only while the parts total at most kMaxPartsTotal - 1 bytes: a part that
// would pass that is dropped by the library without a word. pack and send
// pack refuse it instead, unless --allow-partial asks for the payload
// without it.
#pragma once

#include <cstdint>
#include <string>

#include "shared/payload.h"

// A part as given on the command line: its option, its file and its size.
struct GivenPart {
    const char* option;  // "--text", "--image" or "--other"
    const std::string* path;
    uint64_t size = 0;
};

// One line per given part (of at least one byte) that the payload left out,
// each with its file, its size and the limit; empty when none was.
std::string LeftOutParts(const GivenPart (&given)[3], const PartLengths& taken);
