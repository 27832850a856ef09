#include "platform/notify.h"

namespace platform {

namespace {
constexpr uint32_t kKeyDownMessage = 0x0100;
constexpr uintptr_t kScanKeyCode = 255;
}  // namespace

// The handler is a plain call: the thread is never ended from outside, so
// the stop signal need not cut the wait short.
void NotifyScan(PalvixWindow window, const StoppableRead&) {
    if (window != nullptr) window(kKeyDownMessage, kScanKeyCode, 0);
}

}  // namespace platform
