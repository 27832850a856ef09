// How a port handle carries its file descriptor on Linux: the descriptor plus
// one, so that descriptor 0 is not mistaken for no port.
#pragma once

#include <cstdint>

#include "platform/serial_port.h"

namespace platform {

inline int Descriptor(PortHandle port) {
    return static_cast<int>(reinterpret_cast<intptr_t>(port)) - 1;
}
inline PortHandle PortOfDescriptor(int descriptor) {
    return reinterpret_cast<PortHandle>(intptr_t{descriptor} + 1);
}

}  // namespace platform
