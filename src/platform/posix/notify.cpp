#include "platform/notify.h"

namespace platform {

namespace {
constexpr uint32_t kKeyDownMessage = 0x0100;
constexpr uintptr_t kScanKeyCode = 255;
}  // namespace

void NotifyScan(PalvixWindow window) {
    if (window != nullptr) window(kKeyDownMessage, kScanKeyCode, 0);
}

}  // namespace platform
