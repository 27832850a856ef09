// palvix ports: the serial ports of this machine, one line each.
#pragma once

#include <string>
#include <vector>

int RunPorts(const std::vector<std::string>& arguments);
