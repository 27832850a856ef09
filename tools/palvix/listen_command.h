// palvix listen: the scanner reader from the command line.
#pragma once

#include <string>
#include <vector>

// Runs "palvix listen" with the arguments after "listen": reads scans from
// the port until SIGINT or SIGTERM and prints one line for each. Returns the
// exit status.
int RunListen(const std::vector<std::string>& arguments);
