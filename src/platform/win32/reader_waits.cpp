#include <windows.h>

#include "platform/reader_waits.h"

namespace platform {

namespace {

constexpr WPARAM kScanKeyCode = 255;
// How often a wait for the window looks whether the window still exists.
constexpr DWORD kWindowCheckMs = 100;

void CALLBACK OnScanHandled(HWND, UINT, ULONG_PTR handledCount, LRESULT) {
    *reinterpret_cast<long*>(handledCount) += 1;
}

// Takes the completions that have arrived (sent messages of their own) and
// drops anything posted to this thread, which has no window.
void TakeMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace

ReaderWaits::~ReaderWaits() {
    if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
    if (unloadEvent_ != nullptr) CloseHandle(unloadEvent_);
    if (readEvent_ != nullptr) CloseHandle(readEvent_);
}

bool ReaderWaits::Create() {
    static_assert(sizeof overlapped_ >= sizeof(OVERLAPPED));
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    unloadEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    readEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return stopEvent_ != nullptr && unloadEvent_ != nullptr && readEvent_ != nullptr;
}

void ReaderWaits::RaiseStop(bool unloading) {
    if (unloading) SetEvent(unloadEvent_);
    SetEvent(stopEvent_);
}

void ReaderWaits::PrepareThread() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

ReadOutcome ReaderWaits::ReadBytes(PortHandle port, uint8_t* bytes, uint32_t capacity,
                                   uint32_t* count) {
    // What already waits is read at once; otherwise one byte, with the
    // time-out. The read writes into bytes, which the caller keeps until the
    // read is over.
    DWORD errors = 0;
    COMSTAT status = {};
    DWORD wanted = 1;
    if (ClearCommError(port, &errors, &status) && status.cbInQue > 0)
        wanted = status.cbInQue < capacity ? status.cbInQue : capacity;
    auto* overlapped = reinterpret_cast<OVERLAPPED*>(overlapped_);
    *overlapped = OVERLAPPED{};
    overlapped->hEvent = readEvent_;
    ResetEvent(readEvent_);
    DWORD done = 0;
    if (!ReadFile(port, bytes, wanted, nullptr, overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) return ReadOutcome::kNoByte;
        HANDLE waits[] = {stopEvent_, readEvent_};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            // The read must be over before anything it writes into goes away.
            CancelIoEx(port, overlapped);
            GetOverlappedResult(port, overlapped, &done, TRUE);
            return ReadOutcome::kStopped;
        }
    }
    if (!GetOverlappedResult(port, overlapped, &done, FALSE) || done == 0)
        return ReadOutcome::kNoByte;
    *count = done;
    return ReadOutcome::kBytes;
}

bool ReaderWaits::Pause(uint32_t milliseconds) {
    return WaitForSingleObject(stopEvent_, milliseconds) == WAIT_TIMEOUT;
}

// Sent with a callback for its completion rather than with SendMessageA: the
// window gets the same message the same way, and the thread waits for it
// while it still sees the stop signal, so it is never stuck in a call that
// only the window can end. The callbacks only ever run on this thread, inside
// TakeMessages, and count into a field that lives as long as the thread
// reads.
// A stop (CloseRead) does not end the wait: the window may be handling the
// message right now, and the thread that CloseRead let go holds the part
// files for that handler until it returns, as the handler's own thread does
// on Linux. CloseRead does not wait for it; a later start's thread waits
// before it writes. Only an unload or the window's end gives up the wait.
bool ReaderWaits::Notify(PalvixWindow window) {
    if (window == nullptr) return true;
    if (!SendMessageCallbackA(window, WM_KEYDOWN, kScanKeyCode, 0, OnScanHandled,
                              reinterpret_cast<ULONG_PTR>(&handledCount_)))
        return true;
    ++sentCount_;
    bool stopped = false;
    while (handledCount_ < sentCount_) {
        // The stop stays raised: once seen, the wait watches the unload.
        HANDLE wake = stopped ? unloadEvent_ : stopEvent_;
        DWORD woken = MsgWaitForMultipleObjectsEx(1, &wake, kWindowCheckMs, QS_ALLINPUT,
                                                  MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) {
            if (stopped) return false;
            stopped = true;
            continue;
        }
        TakeMessages();
        // A window destroyed before it took the message never answers.
        if (woken == WAIT_TIMEOUT && !IsWindow(window)) {
            sentCount_ = handledCount_;
            break;
        }
    }
    return !stopped;
}

}  // namespace platform
