// palvix unpack: a payload, as a scanner delivers it, split into the three
// part files by the reader's own rule.
#pragma once

#include <string>
#include <vector>

// Runs "palvix unpack" with the arguments after "unpack". Returns the exit status.
int RunUnpack(const std::vector<std::string>& arguments);
