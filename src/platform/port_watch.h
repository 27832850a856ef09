// Waiting for a serial port's bytes while watching for a stop, and telling a
// quiet line from one whose device has gone away (unplugged, or the far end
// of a pseudo-terminal closed). One watch serves one thread's reads; its stop
// may be raised from any thread.
#pragma once

#include <cstdint>

#include "platform/reader_thread.h"
#include "platform/serial_port.h"

namespace platform {

enum class PortRead {
    kBytes,    // at least one byte arrived
    kSilence,  // the time passed without a byte
    kStopped,  // the stop was raised
    kLost,     // the device is gone: reading it again gives nothing
};

class PortWatch {
public:
    PortWatch() = default;
    ~PortWatch();
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // Makes the stop signal; false when the system has none to give.
    bool Create();
    // Raises the stop; it stays raised. Any thread.
    void RaiseStop();

    // Takes what waits in port's input, at most capacity bytes; when nothing
    // waits, waits for a byte at most timeoutMs. On kLost *systemCode holds
    // the system's reason (0 for a hang-up without one).
    PortRead Read(PortHandle port, uint8_t* bytes, uint32_t capacity, uint32_t timeoutMs,
                  uint32_t* count, int32_t* systemCode);
    // Waits milliseconds (kNoTimeLimit: until the stop); false when stopped.
    bool Pause(uint32_t milliseconds);

private:
#ifdef _WIN32
    void* stopEvent_ = nullptr;
    void* readEvent_ = nullptr;
    uint32_t timeoutSet_ = 0;
    PortHandle timeoutPort_ = nullptr;
#else
    int stopPipe_[2] = {-1, -1};
#endif
};

}  // namespace platform
