// The inputs that every encoder of the benchmark gets, with the level each
// is encoded at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Level { L, M, Q, H };

struct BenchInput {
    std::string name;   // as the table shows it
    std::string bytes;  // any byte values, NUL included
    Level level;
};

// Version 1 to version 40, in the order of the table.
const std::vector<BenchInput>& BenchInputs();

// The input of the given name; aborts when there is none.
const BenchInput& BenchInputNamed(const std::string& name);

// The ECCLevel setting of a level: 7 L, 15 M, 25 Q, 30 H.
int32_t EccSettingOf(Level level);
