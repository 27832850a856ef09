#include <windows.h>

#include "platform/notify.h"

namespace platform {

namespace {

constexpr WPARAM kScanKeyCode = 255;

// Set by the system on the reader thread once the window has handled the
// message.
void CALLBACK MarkHandled(HWND, UINT, ULONG_PTR handled, LRESULT) {
    *reinterpret_cast<bool*>(handled) = true;
}

}  // namespace

// The window receives a sent message, as from SendMessageA, and handles it
// before its posted ones; the reader thread hears of the end through the
// callback, which the system calls while the thread looks at its queue.
void NotifyScan(PalvixWindow window, const StoppableRead& stop) {
    if (window == nullptr) return;
    bool handled = false;
    if (!SendMessageCallbackA(window, WM_KEYDOWN, kScanKeyCode, 0, MarkHandled,
                              reinterpret_cast<ULONG_PTR>(&handled)))
        return;
    HANDLE stopEvent = stop.StopEvent();
    for (;;) {
        MSG message;
        while (!handled && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (handled) return;
        // Raised only to stop the thread, which then makes no further call
        // that could run the callback into this frame.
        if (MsgWaitForMultipleObjects(1, &stopEvent, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0)
            return;
    }
}

}  // namespace platform
