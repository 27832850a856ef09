// palvix send: a scanner simulator, for trying a host program's scan
// handling without a scanner.
#pragma once

#include <string>
#include <vector>

// Runs "palvix send" with the arguments after "send". Returns the exit status.
int RunSend(const std::vector<std::string>& arguments);
