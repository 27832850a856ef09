#include <windows.h>

#include "platform/port_watch.h"

namespace platform {

PortWatch::~PortWatch() {
    if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
    if (readEvent_ != nullptr) CloseHandle(readEvent_);
}

bool PortWatch::Create() {
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    readEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return stopEvent_ != nullptr && readEvent_ != nullptr;
}

void PortWatch::RaiseStop() { SetEvent(stopEvent_); }

PortRead PortWatch::Read(PortHandle port, uint8_t* bytes, uint32_t capacity, uint32_t timeoutMs,
                         uint32_t* count, int32_t* systemCode) {
    *count = 0;
    *systemCode = 0;
    // Windows ends a read that timed out with success and no byte; Wine
    // with ERROR_TIMEOUT. Either is a quiet line.
    auto lost = [&] {
        DWORD code = GetLastError();
        if (code == ERROR_TIMEOUT || code == ERROR_SEM_TIMEOUT) return PortRead::kSilence;
        *systemCode = static_cast<int32_t>(code);
        return PortRead::kLost;
    };
    // A read ends with the first byte, or after the time-out with none (a
    // constant of 0 would mean no time-out at all).
    if (timeoutMs == 0) timeoutMs = 1;
    if (port != timeoutPort_ || timeoutMs != timeoutSet_) {
        COMMTIMEOUTS timeouts = {};
        timeouts.ReadTotalTimeoutConstant = timeoutMs;
        if (!SetCommTimeouts(port, &timeouts)) return lost();
        timeoutPort_ = port;
        timeoutSet_ = timeoutMs;
    }
    // What already waits is taken at once; otherwise one byte, with the time-out.
    DWORD errors = 0;
    COMSTAT status = {};
    if (!ClearCommError(port, &errors, &status)) return lost();
    DWORD wanted = status.cbInQue > 0 ? (status.cbInQue < capacity ? status.cbInQue : capacity) : 1;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = readEvent_;
    ResetEvent(readEvent_);
    DWORD done = 0;
    if (!ReadFile(port, bytes, wanted, nullptr, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) return lost();
        HANDLE waits[] = {static_cast<HANDLE>(stopEvent_), static_cast<HANDLE>(readEvent_)};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            // The read must be over before what it writes into goes away.
            CancelIoEx(port, &overlapped);
            GetOverlappedResult(port, &overlapped, &done, TRUE);
            *count = done;
            return done > 0 ? PortRead::kBytes : PortRead::kStopped;
        }
    }
    if (!GetOverlappedResult(port, &overlapped, &done, FALSE)) return lost();
    if (done == 0) return PortRead::kSilence;
    *count = done;
    return PortRead::kBytes;
}

bool PortWatch::Pause(uint32_t milliseconds) {
    return WaitForSingleObject(stopEvent_, milliseconds) == WAIT_TIMEOUT;
}

}  // namespace platform
